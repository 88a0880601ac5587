// The road a person takes: the local platform runs, a launch link opened
// with xdg-open starts the client through its URL handler on an X server,
// the client logs in to the platform, its worker plays the cameras into the
// cells of its own window, later links are handed to it, and closing it
// ends it with its workers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KavrelSandbox.h"
#include "PlatformProcess.h"
#include "ScreenCells.h"

// The window tests' X server (Xlib comes last).
#include "XServer.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;
constexpr int kLimitMs = 30000;
// The yellow bar of a cell's test pattern is larger than this.
constexpr int kBarPixels = 3000;

std::string RunTool(const std::string& commandLine) {
  std::string out;
  FILE* pipe = popen(commandLine.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  for (size_t n = 0; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// A time as the recordings server reads it in a play URL.
std::string Utc(time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

int Sum(const std::array<int, 4>& counts) { return counts[0] + counts[1] + counts[2] + counts[3]; }

bool AtLeast(const std::array<int, 4>& counts, int least) {
  for (int n : counts) {
    if (n < least) return false;
  }
  return true;
}

class e2ePlatformRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.Start());
    setenv("DISPLAY", x_.Name().c_str(), 1);
    // xdg-open on a bare X server: no desktop's own opener.
    unsetenv("XDG_CURRENT_DESKTOP");
    unsetenv("DESKTOP_SESSION");
    box_.AddWorker();
    const pid_t install = box_.Spawn("/bin/bash", "install",
                                     {KAVREL_SOURCE_DIR "/scripts/install-url-protocol.sh",
                                      (box_.ProgramFolder() / "Kavrel").string()});
    ASSERT_EQ(box_.WaitExit(install, 60000), 0);
    ASSERT_TRUE(platform_.Start());
    // The client joins the platform's WebSocket endpoint, not one on the default port.
    setenv("KAVREL_WEBSOCKET_PORT", platform_.Value("websocket_port").c_str(), 1);
    fs::create_directories(KAVREL_ARTIFACTS);
  }
  void TearDown() override {
    unsetenv("DISPLAY");
    unsetenv("KAVREL_WEBSOCKET_PORT");
  }

  // Opens a launch link of the platform as a browser would.
  pid_t Open(const std::string& link, const std::string& name) {
    return box_.Spawn("/usr/bin/xdg-open", name, {platform_.Value("link." + link)});
  }

  // Waits until the four cells show the test pattern; the screen then.
  ScreenCells FourCellsPlaying() {
    ScreenCells screen;
    box_.WaitFor(
        [&] {
          screen = ScreenCells::Read(x_.Name());
          return AtLeast(screen.YellowPerCell(), kBarPixels);
        },
        kLimitMs);
    return screen;
  }

  // Processes started from the sandbox's program folder that still run.
  std::vector<pid_t> LeftBehind() const {
    const std::string mark = box_.ProgramFolder().string();
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string file = entry.path().filename().string();
      if (file.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream in(entry.path() / "cmdline");
      const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const pid_t pid = static_cast<pid_t>(std::stol(file));
      if (line.find(mark) != npos && KavrelSandbox::IsAlive(pid)) found.push_back(pid);
    }
    return found;
  }

  // Closes the client as a person does: a click on its close button.
  void CloseByClick() {
    Display* dpy = XOpenDisplay(x_.Name().c_str());
    ASSERT_NE(dpy, nullptr);
    const Window win = FindMapped(dpy, "平台播放器");
    int left = 0, top = 0;
    Window child = 0;
    ASSERT_TRUE(win != 0 && XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &left, &top, &child));
    XCloseDisplay(dpy);
    // The header's close button, at its place in the skin form.
    ASSERT_TRUE(Xdotool({"mousemove", "--sync", std::to_string(left + 997), std::to_string(top + 28), "click", "1"}));
  }

  XServer x_;
  KavrelSandbox box_;
  PlatformProcess platform_{box_};
};

}  // namespace

TEST_F(e2ePlatformRoadTest, FourLiveCellsMoveInTheClientsWindowUntilItIsClosed) {
  const pid_t client = Open("live4", "client");
  const ScreenCells first = FourCellsPlaying();
  ASSERT_TRUE(AtLeast(first.YellowPerCell(), kBarPixels)) << box_.WorkerLog();
  EXPECT_TRUE(ScreenShot(KAVREL_ARTIFACTS "/e2e_platform_live4_1.png"));
  // Each cell's clock moves on.
  ScreenCells later;
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        later = ScreenCells::Read(x_.Name());
        return AtLeast(first.ChangedPerCell(later), 20);
      },
      10000));
  EXPECT_TRUE(ScreenShot(KAVREL_ARTIFACTS "/e2e_platform_live4_2.png"));
  EXPECT_TRUE(box_.WaitFor([&] { return CountOf(box_.WorkerLog(), "Cmd 12") == 4; }, kLimitMs));
  EXPECT_TRUE(box_.WaitFor([&] { return platform_.Journal().find("websocket client joined") != npos; }, kLimitMs));
  ASSERT_FALSE(box_.Workers().empty());

  CloseByClick();
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}

TEST_F(e2ePlatformRoadTest, LaterLinksAreHandedToTheRunningClient) {
  const fs::path pictures = box_.Root() / "pictures";
  fs::create_directories(pictures);
  std::ofstream(box_.ProgramFolder() / "KavrelConfig.xml")
      << "<KavrelConfig><SnapConfig><PicPath>" << pictures.string() << "/</PicPath><RecPath>"
      << (box_.Root() / "clips").string() << "/</RecPath></SnapConfig></KavrelConfig>";
  const pid_t client = Open("live4", "client");
  ASSERT_TRUE(AtLeast(FourCellsPlaying().YellowPerCell(), kBarPixels)) << box_.WorkerLog();

  // Each later link starts a client that hands its request over and ends;
  // the running client carries it out.
  const auto pictureTaken = [&] {
    for (const auto& entry : fs::directory_iterator(pictures)) {
      if (entry.path().extension() != ".jpg") continue;
      return RunTool("identify -format '%m %w %h' '" + entry.path().string() + "'") == "JPEG 640 360";
    }
    return false;
  };
  const struct {
    const char* link;
    std::function<bool()> done;
  } links[] = {
      {"snapshot", pictureTaken},
      // The first cell's camera turns at the access gateway, then stops.
      {"ptz_up",
       [&] {
         return CountOf(box_.LogOf("client"), "reqtype:ptzcontrol;ptzcmd:21;ptzaction:0") == 1 &&
                platform_.Journal().find("ptz camera=cam-1 command=21 stop=0 speed=5") != npos;
       }},
      {"ptz_stop", [&] { return platform_.Journal().find("ptz camera=cam-1 command=21 stop=1") != npos; }},
  };
  for (const auto& l : links) {
    const pid_t later = Open(l.link, l.link);
    EXPECT_EQ(box_.WaitExit(later, kLimitMs), 0) << l.link;
    EXPECT_NE(box_.LogOf(l.link).find("SendReq cmdline"), npos) << l.link;
    EXPECT_EQ(box_.LogOf(l.link).find("OnCreate Begin"), npos) << l.link;
    EXPECT_TRUE(box_.WaitFor(l.done, kLimitMs)) << l.link << "\n" << platform_.Journal();
  }
  // One client served them all.
  EXPECT_EQ(CountOf(box_.LogOf("client"), "OnCreate Begin"), 1);
  EXPECT_TRUE(ScreenShot(KAVREL_ARTIFACTS "/e2e_platform_handed_over.png"));
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}

TEST_F(e2ePlatformRoadTest, APlaybackLinkPlaysTheRecordingsOfTheAskedTimeInTheClientsWindow) {
  // "...;camlist:cam-1_<begin>_<end>,cam-2_<begin>_<end>;"
  const std::string link = platform_.Value("link.playback2");
  const size_t first = link.find("cam-1_") + 6;
  const time_t begin = static_cast<time_t>(std::stoll(link.substr(first, link.find('_', first) - first)));
  const pid_t client = Open("playback2", "client");
  // Both cameras are asked for from the link's begin on.
  EXPECT_TRUE(box_.WaitFor(
      [&] { return CountOf(platform_.Journal(), "starttime=" + Utc(begin) + "&endtime=") >= 2; }, kLimitMs))
      << platform_.Journal() << box_.WorkerLog();
  // Two cells draw the recorded pattern, and it moves on.
  ScreenCells screen;
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        screen = ScreenCells::Read(x_.Name());
        return Sum(screen.YellowPerCell()) >= 2 * kBarPixels;
      },
      kLimitMs));
  EXPECT_TRUE(ScreenShot(KAVREL_ARTIFACTS "/e2e_platform_playback.png"));
  // The clocks drawn in the two cells: first read at the time asked for,
  // then running on.
  std::vector<std::optional<int64_t>> first_clocks;
  const auto twoClocks = [](const std::vector<std::optional<int64_t>>& clocks) {
    return clocks.size() == 2 && clocks[0] && clocks[1];
  };
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        first_clocks = ScreenCells::Read(x_.Name()).ClockPerCell();
        return twoClocks(first_clocks);
      },
      kLimitMs));
  for (const auto& clock : first_clocks) {
    if (!clock) continue;
    EXPECT_GE(*clock, begin * 1000ll);
    EXPECT_LT(*clock, begin * 1000ll + 2000) << "shown " << *clock - begin * 1000ll << " ms after the begin";
  }
  std::vector<std::optional<int64_t>> later_clocks;
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        later_clocks = ScreenCells::Read(x_.Name()).ClockPerCell();
        return twoClocks(first_clocks) && twoClocks(later_clocks) && *later_clocks[0] >= *first_clocks[0] + 1000 &&
               *later_clocks[1] >= *first_clocks[1] + 1000;
      },
      kLimitMs));
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
