// The test-support library against real peers: the sandbox's folders and
// settings on the file system, xdotool's steps as the tool reads them, and a
// private Xvfb whose pointer xdotool moves and whose screen reads back the
// same through Xlib and through a screenshot file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Screenshots.h"
#include "TestSandbox.h"
#include "XdoTool.h"
// Xlib comes last (its macros).
#include "XServer.h"

namespace fs = std::filesystem;

namespace {

// The permission bits must be exactly rwx for the owner: 0750 fails, and so does a path that is
// missing or is a file.
bool OwnerOnly(const fs::path& folder) {
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0777) == 0700;
}

// An unset variable reads as an empty string, because std::string must not be built from a null
// pointer.
std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

TEST(TestSandbox, TheProcessSandboxNamesPrivateFoldersToTheWindowLayerAndTheNamedObjects) {
  const fs::path& root = ProcessSandbox();
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(&ProcessSandbox(), &root) << "one sandbox for the whole process";
  EXPECT_EQ(Setting("KAVREL_OBJECTS_DIR"), (root / "objects").string());
  EXPECT_EQ(Setting("KAVREL_WINAPI_DIR"), (root / "windows").string());
  EXPECT_TRUE(OwnerOnly(root / "objects"));
  EXPECT_TRUE(OwnerOnly(root / "windows"));
}

TEST(TestSandbox, LogsRegistryAndXdgFoldersMoveIntoTheFoldersGiven) {
  TempFolder folder;
  ASSERT_TRUE(fs::is_directory(folder.Path()));
  SandboxLogs(folder.Path() / "logs");
  SandboxRegistry(folder.Path() / "registry");
  SandboxXdgFolders(folder.Path());
  const struct {
    const char* setting;
    const char* place;
    bool folder;
  } cases[] = {
      {"MIRREL_LOG_DIR", "logs", true},      {"KAVREL_REGISTRY", "registry", false},
      {"XDG_STATE_HOME", "state", true},     {"XDG_DATA_HOME", "data", true},
      {"XDG_CONFIG_HOME", "config", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Setting(c.setting), (folder.Path() / c.place).string()) << c.setting;
    // The registry row checks the setting alone and asks for no folder at that place.
    if (c.folder) {
      EXPECT_TRUE(OwnerOnly(folder.Path() / c.place)) << c.setting;
    }
  }
}

TEST(TestSandbox, ATempFolderGoesWithItsObject) {
  // Declared outside the inner block so that the path outlives the TempFolder whose destructor is
  // under test.
  fs::path kept;
  {
    TempFolder folder("kavrel-sandbox-test");
    kept = folder.Path();
    ASSERT_TRUE(fs::is_directory(kept));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(kept.filename().string().rfind("kavrel-sandbox-test-", 0), 0u) << kept;
    // Nested folders make the removal prove itself recursive; removing a single empty folder would
    // not be enough.
    fs::create_directories(kept / "a" / "b");
  }
  EXPECT_FALSE(fs::exists(kept));
}

// Needs no display. Whole vectors are compared, so the borders between arguments count: "10", "20"
// is not the same as "10 20".
TEST(XdoSteps, EachStepIsTheCommandLineXdotoolReads) {
  const struct {
    XdoArgs built, expected;
  } cases[] = {
      {xdo::MoveTo(10, 20), {"mousemove", "--sync", "10", "20"}},
      {xdo::Click(), {"click", "1"}},
      {xdo::Click("1", 2), {"click", "--repeat", "2", "--delay", "80", "1"}},
      {xdo::ClickAt(5, 6, "3"), {"mousemove", "--sync", "5", "6", "click", "3"}},
      {xdo::Down(), {"mousedown", "1"}},
      {xdo::Up("3"), {"mouseup", "3"}},
      {xdo::Drag(1, 2, 7, 8, {{4, 5}}),
       {"mousemove", "--sync", "1", "2", "mousedown", "1", "mousemove", "--sync", "4", "5", "mousemove", "--sync", "7",
        "8", "mouseup", "1"}},
      {xdo::Key({"End", "Return"}), {"key", "End", "Return"}},
      {xdo::Key({"End"}, 100), {"key", "--delay", "100", "End"}},
      {xdo::Type("640"), {"type", "640"}},
      {xdo::Type("q", 20), {"type", "--delay", "20", "q"}},
      {xdo::Sleep(0.3), {"sleep", "0.3"}},
      {xdo::Then(xdo::Key({"BackSpace"}), xdo::Type("25"), xdo::Click()),
       {"key", "BackSpace", "type", "25", "click", "1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

// Gives each test its own server and one open connection. TearDown closes the connection before
// the fixture's destructor reaches x_, so the client leaves while the server object still exists.
class XServerX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here, like a failed ASSERT below, keeps the test body from running, but TearDown
    // still runs.
    if (!XServer::Installed() || !XdotoolInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(x_.Start());
    // xdotool is given no display argument; the child processes inherit this variable, so it has
    // to be set before the first of them starts.
    setenv("DISPLAY", x_.Name().c_str(), 1);
    // A client stays connected, as the program under test does: the server
    // starts afresh, its pointer in the middle, when its last client leaves.
    dpy_ = XOpenDisplay(x_.Name().c_str());
    ASSERT_NE(dpy_, nullptr);
  }
  void TearDown() override {
    // Null when SetUp stopped before the connection was opened.
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
    unsetenv("DISPLAY");
  }

  XServer x_{"640x480x24"};
  Display* dpy_ = nullptr;
};

TEST_F(XServerX11Test, XdotoolMovesThePointerOfThePrivateDisplay) {
  EXPECT_EQ(x_.Name().rfind(':', 0), 0u) << x_.Name();
  // The point differs from the middle of the screen, 320,240, where the pointer starts, so the
  // synced move can end.
  ASSERT_TRUE(Xdotool(xdo::MoveTo(123, 45)));
  Window root = 0, child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  ASSERT_TRUE(XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &x, &y, &wx, &wy, &mask));
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
}

TEST_F(XServerX11Test, AScreenshotFileShowsWhatTheScreenShows) {
  const std::string png = ArtifactPath("test_support_screen.png");
  ASSERT_TRUE(ScreenShot(png));
  const ScreenImage screen = ReadScreen(x_.Name());
  ASSERT_EQ(screen.width, 640);
  ASSERT_EQ(screen.height, 480);
  // The last point, 639,479, is the final valid pixel of a 640x480 screen, as coordinates count
  // from 0.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {320, 240}, {639, 479}}) {
    const uint32_t rgb = ScreenPixel(x_.Name(), x, y);
    EXPECT_EQ(screen.At(x, y), rgb) << x << "," << y;
    const COLORREF inFile = PngPixel(png, x, y);
    // rgb holds red in bits 16 to 23, while a COLORREF holds it in the lowest byte. 0x123456 is
    // split into 0x12, 0x34 and 0x56, which RGB packs as 0x563412.
    EXPECT_EQ(inFile, RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)) << x << "," << y;
  }
  // Two pixels by one row at three bytes each make 6.
  EXPECT_EQ(PngRgb(png, 320, 240, 2, 1).size(), 6u);
}

TEST_F(XServerX11Test, AnXdotoolRunWhilePumpingEndsWithTheToolsResult) {
  int pumps = 0;
  // Stands in for a message loop. done() is asked before the clock, so a tool that has already
  // ended counts as a success even at the limit, and the steady clock keeps the limit free of
  // changes to the system time.
  const XdoPump pump = [&](const std::function<bool()>& done, uint32_t limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      ++pumps;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  };
  EXPECT_TRUE(XdotoolWhilePumping(xdo::Sleep(0.2), pump));
  EXPECT_GT(pumps, 0) << "the thread was served while the tool ran";
  // xdotool exits with an error on a command it does not know, so the pump ends normally and the
  // exit status makes the result false.
  EXPECT_FALSE(XdotoolWhilePumping({"no-such-command"}, pump));
  const pid_t started = StartXdotool(xdo::Sleep(0.1));
  // Must stop the test on -1, since XdotoolEnded takes a negative id as ended and the next check
  // would then pass without any process.
  ASSERT_GT(started, 0);
  EXPECT_TRUE(pump([&] { return XdotoolEnded(started); }, 20000));
}

}  // namespace
