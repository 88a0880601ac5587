#include "WalkSupport.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>

#include "winapi/registry.h"

// The window tests' X server (Xlib comes last).
#include "XServer.h"

namespace fs = std::filesystem;

namespace walk {

struct Walk::Servers {
  explicit Servers(const std::string& screen) : first(screen), second(screen) {}
  XServer first, second;
};

namespace {

Walk* current = nullptr;
bool failedToStart = false;

bool SecondDisplayAsked() {
  const char* value = std::getenv("KAVREL_WALK_SECOND_DISPLAY");
  return value != nullptr && std::string(value) == "1";
}

}  // namespace

Walk::Walk() = default;

Walk::~Walk() { Stop(); }

Walk& Walk::Get() { return *current; }

void Walk::Begin(const Options& options) {
  if (current != nullptr || failedToStart) return;
  current = new Walk();
  if (!current->Start(options)) {
    failedToStart = true;
    ADD_FAILURE() << "the walk did not start: see the failures above";
  }
}

void Walk::End() {
  delete current;
  current = nullptr;
}

bool Walk::Start(const Options& options) {
  options_ = options;
  x_ = std::make_unique<Servers>(options.screen);
  if (!x_->first.Start()) {
    ADD_FAILURE() << "no X server";
    return false;
  }
  display_ = x_->first.Name();
  setenv("DISPLAY", display_.c_str(), 1);
  fs::create_directories(Pictures());
  fs::create_directories(Clips());
  std::ofstream(box_.ProgramFolder() / "KavrelConfig.xml")
      << "<KavrelConfig><SnapConfig><PicPath>" << Pictures().string() << "/</PicPath><RecPath>" << Clips().string()
      << "/</RecPath></SnapConfig></KavrelConfig>";
  // The wall plug-in beside the program, where the client loads it from.
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  fs::create_symlink(bin / "libPendrova.so", box_.ProgramFolder() / "libPendrova.so");
  // Windows of the client come and go while the screen's tree is read;
  // asking about one that went is no failure.
  XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  // The download and analysis tools the playback page starts: a stand-in
  // that notes each start in a file (named as the client finds a program
  // in a protocol's command).
  const fs::path tool = box_.Root() / "CompanionTool.exe";
  std::ofstream(tool) << "#!/bin/sh\necho \"started $*\" >> '" << ToolLog().string() << "'\n";
  fs::permissions(tool, fs::perms::owner_all);
  for (const char* key : {"ZAVROSK\\shell\\open\\command", "Gaverlin\\shell\\open\\command"}) {
    HKEY handle = 0;
    const std::string command = "\"" + tool.string() + "\"";
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) ==
        ERROR_SUCCESS) {
      RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                     static_cast<DWORD>(command.size() + 1));
      RegCloseKey(handle);
    }
  }
  StartPlatformRoad(box_, platform_);
  if (::testing::Test::HasFatalFailure()) return false;
  // The client reads the web-form links' passwords with the platform's
  // launch key, as an installation has its own.
  setenv("KAVREL_LAUNCH_KEY_FILE", platform_.Value("launch_key_file").c_str(), 1);
  if (SecondDisplayAsked() && !StartSecondDisplay()) return false;
  setenv("DISPLAY", display_.c_str(), 1);
  return Reopen();
}

// The second client plays the platform's four live cameras on its own
// display while the walk runs on the first.
bool Walk::StartSecondDisplay() {
  if (!x_->second.Start()) {
    ADD_FAILURE() << "no second X server";
    return false;
  }
  const std::string second = x_->second.Name();
  setenv("DISPLAY", second.c_str(), 1);
  second_ = Open("live4", "second");
  ScreenCells shown;
  const bool playing = box_.WaitFor(
      [&] {
        shown = ScreenCells::Read(second);
        return FourPlaying(shown);
      },
      kLimitMs);
  setenv("DISPLAY", display_.c_str(), 1);
  if (!playing) {
    ADD_FAILURE() << "the second display's client does not play its four cells: " << Sum(shown.YellowPerCell())
                  << " pattern pixels\n"
                  << box_.LogOf("second");
    return false;
  }
  return true;
}

bool Walk::Reopen() {
  client_ = Open(options_.link, "client");
  int x = 0, y = 0;
  if (!box_.WaitFor([&] { return Origin(x, y); }, kLimitMs)) {
    ADD_FAILURE() << "no window titled " << options_.title << " from the link " << options_.link
                  << "; the screen's windows:\n"
                  << RunTool("xwininfo -root -children") << "\n"
                  << box_.LogOf("client");
    return false;
  }
  return true;
}

pid_t Walk::Open(const std::string& link, const std::string& name) {
  return box_.Spawn("/usr/bin/xdg-open", name, {platform_.Value("link." + link)});
}

void Walk::Stop() {
  if (!x_) return;
  // The second display's client first, closed by a click on its close
  // button there, then the walk's own.
  if (second_ > 0 && KavrelSandbox::IsAlive(second_)) {
    const std::string second = x_->second.Name();
    int left = 0, top = 0;
    setenv("DISPLAY", second.c_str(), 1);
    if (WindowOrigin(second, kTitle, left, top)) Xdotool(xdo::ClickAt(left + kCloseButton.x, top + kCloseButton.y));
    EXPECT_EQ(box_.WaitExit(second_, kLimitMs), 0) << "the second display's client did not end by its close button";
    setenv("DISPLAY", display_.c_str(), 1);
  }
  if (client_ > 0 && KavrelSandbox::IsAlive(client_)) {
    if (options_.title == kTitle) {
      Click(kCloseButton);
      const int code = box_.WaitExit(client_, 10000);
      EXPECT_TRUE(code == 0 || code == -1) << "the client ended with " << code << " at its close button";
      if (code == -1) {
        // A case may have left a page in full screen over the close button
        // (a fault it reported): out of it with Esc and the page's full
        // screen check, as a person would, and the close button again.
        Key({"Escape"});
        ClickScreen(1900, 1070);
        Click(kCloseButton);
        EXPECT_EQ(box_.WaitExit(client_, kLimitMs), 0) << "the client did not end by its close button";
      }
    } else {
      // A window without a close button of its own ends as the desktop
      // ends it.
      for (pid_t pid : box_.LeftBehind()) kill(pid, SIGTERM);
      box_.WaitExit(client_, 5000);
    }
  }
  const bool ended = box_.WaitFor([&] { return box_.LeftBehind().empty(); }, kLimitMs);
  if (options_.title == kTitle) EXPECT_TRUE(ended) << "processes left running after the client's close";
  for (pid_t pid : box_.LeftBehind()) kill(pid, SIGKILL);
  EndPlatformRoad();
  KeepLogsOfAFailure();
  unsetenv("KAVREL_LAUNCH_KEY_FILE");
  unsetenv("DISPLAY");
  x_.reset();
}

// A walk that failed leaves the client's, the worker's and the platform's
// logs beside its pictures, since its sandbox goes with it.
void Walk::KeepLogsOfAFailure() {
  const auto* unit = ::testing::UnitTest::GetInstance();
  if (unit->failed_test_count() == 0 && !unit->ad_hoc_test_result().Failed()) return;
  const auto* suite = unit->current_test_suite();
  const fs::path folder = ArtifactPath(std::string("walk_logs_") + (suite != nullptr ? suite->name() : "walk") + "_" +
                                        std::to_string(getpid()));
  std::error_code error;
  fs::create_directories(folder, error);
  for (const fs::path& log : {box_.Root() / "logs" / "client.log", box_.Root() / "logs" / "Vellicor.log",
                              platform_.Folder() / "platform.log"})
    fs::copy_file(log, folder / log.filename(), fs::copy_options::overwrite_existing, error);
}

// The window of the screen that stands there: the first top-level window
// shown larger than a pop-up.
bool FirstLargeWindow(const std::string& display, int& x, int& y) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  bool found = false;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable && a.width > 200 && a.height > 150) {
        x = a.x;
        y = a.y;
        found = true;
      }
    }
  }
  if (children) XFree(children);
  XCloseDisplay(dpy);
  return found;
}

bool Walk::OriginOf(const std::string& title, int& x, int& y) const {
  const std::string& named = title.empty() ? options_.title : title;
  if (named.empty()) return FirstLargeWindow(display_, x, y);
  return WindowOrigin(display_, named, x, y);
}

bool Walk::Origin(int& x, int& y) const { return OriginOf(options_.title, x, y); }

bool Walk::Mapped(const std::string& title) const {
  int x = 0, y = 0;
  return OriginOf(title, x, y);
}

bool Walk::DialogShown(const ScreenCells& s, int width, int height) const {
  const Place corner = InDialog(width, height, {0, 0});
  const int n = Count(s, {corner.x + 4, corner.y + 4, corner.x + width - 40, corner.y + 8},
                      [](uint32_t rgb) { return Near(rgb, kTitleBlue, 8); });
  return n * 10 >= (width - 44) * 4 * 6;
}

bool Walk::WaitDialog(int width, int height, bool shown, int limitMs) const {
  return WaitScreen([&](const ScreenCells& s) { return DialogShown(s, width, height) == shown; }, nullptr, limitMs);
}

bool Walk::WaitMapped(const std::string& title, bool mapped, int limitMs) const {
  return box_.WaitFor([&] { return Mapped(title) == mapped; }, limitMs);
}

bool Walk::Xdo(const XdoArgs& args) { return Xdotool(args); }

// A move to where the pointer stands would wait for ever: the pointer
// steps aside first.
bool Walk::MoveToScreen(int x, int y) {
  if (x == pointerX_ && y == pointerY_ && !Xdo(xdo::MoveTo(x + 1, y + 1))) return false;
  pointerX_ = x;
  pointerY_ = y;
  return Xdo(xdo::MoveTo(x, y));
}

bool Walk::ClickScreen(int x, int y, const std::string& button) {
  return MoveToScreen(x, y) && Xdo(xdo::Click(button));
}

bool Walk::MoveTo(Place p, const std::string& title) {
  int left = 0, top = 0;
  return OriginOf(title, left, top) && MoveToScreen(left + p.x, top + p.y);
}

bool Walk::Click(Place p, const std::string& button, const std::string& title) {
  return MoveTo(p, title) && Xdo(xdo::Click(button));
}

bool Walk::DoubleClick(Place p, const std::string& title) { return MoveTo(p, title) && Xdo(xdo::Click("1", 2)); }

// Pressed, moved in steps as a hand moves, released.
bool Walk::Drag(Place from, Place to, const std::string& title) {
  int left = 0, top = 0;
  if (!OriginOf(title, left, top) || !MoveTo(from, title)) return false;
  std::vector<std::pair<int, int>> through;
  for (int step = 1; step < 4; ++step) {
    through.emplace_back(left + from.x + (to.x - from.x) * step / 4, top + from.y + (to.y - from.y) * step / 4);
  }
  pointerX_ = left + to.x;
  pointerY_ = top + to.y;
  XdoArgs steps = xdo::Down();
  for (const auto& [x, y] : through) steps = xdo::Then(std::move(steps), xdo::MoveTo(x, y), xdo::Sleep(0.05));
  return Xdo(xdo::Then(std::move(steps), xdo::MoveTo(pointerX_, pointerY_), xdo::Sleep(0.05), xdo::Up()));
}

bool Walk::Key(const std::vector<std::string>& keys) { return Xdo(xdo::Key(keys, 60)); }

bool Walk::Type(const std::string& text) { return Xdo(xdo::Type(text, 60)); }

uint32_t Walk::At(const ScreenCells& s, Place p) const {
  int left = 0, top = 0;
  return Origin(left, top) ? s.Pixel(left + p.x, top + p.y) : 0;
}

int Walk::Count(const ScreenCells& s, const Area& a, const std::function<bool(uint32_t)>& test) const {
  int left = 0, top = 0, n = 0;
  if (!Origin(left, top)) return 0;
  for (int y = top + a.top; y < top + a.bottom; ++y) {
    for (int x = left + a.left; x < left + a.right; ++x) n += test(s.Pixel(x, y)) ? 1 : 0;
  }
  return n;
}

bool Walk::WaitScreen(const std::function<bool(const ScreenCells&)>& done, ScreenCells* last, int limitMs) const {
  ScreenCells screen;
  const bool held = box_.WaitFor(
      [&] {
        screen = Screen();
        return done(screen);
      },
      limitMs);
  if (last != nullptr) *last = screen;
  return held;
}

void Walk::Shot(const std::string& name) const {
  EXPECT_TRUE(ScreenShot(ArtifactPath("walk_" + name + ".png"))) << name;
}

std::string Walk::JournalSince(size_t mark) const {
  const std::string all = platform_.Journal();
  return mark < all.size() ? all.substr(mark) : std::string();
}

std::string Walk::WorkerSince(size_t mark) const {
  const std::string all = box_.WorkerLog();
  return mark < all.size() ? all.substr(mark) : std::string();
}

std::vector<fs::path> Walk::FilesIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension)) {
      files.push_back(entry.path());
    }
  }
  return files;
}

void WalkCase::SetUp() {
  if (current == nullptr || failedToStart) GTEST_FAIL() << "the walk did not start";
  if (!current->Running()) {
    ASSERT_TRUE(current->Reopen()) << "the client ended in an earlier case and did not open again";
  }
}

// A failed case leaves the screen as it stood at its end.
void WalkCase::TearDown() {
  if (!HasFailure() || current == nullptr || failedToStart) return;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return;
  const std::string name = std::string("failed_") + test->test_suite_name() + "_" + test->name();
  current->Shot(name);
  // And the windows standing there, each with its place.
  std::ofstream(ArtifactPath("walk_" + name + ".windows")) << RunTool("xwininfo -root -tree");
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

bool Yellow(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) < 80; }

bool Dark(uint32_t rgb) { return (rgb >> 16 & 0xFF) < 120 && (rgb >> 8 & 0xFF) < 120 && (rgb & 0xFF) < 120; }

int Sum(const std::array<int, 4>& counts) { return counts[0] + counts[1] + counts[2] + counts[3]; }

bool FourPlaying(const ScreenCells& s) {
  // One row of pictures, or one picture over the grid, is cut through its
  // bars by the yellow area's middle lines and fills four quarters too.
  if (!s.QuartersApart()) return false;
  for (int n : s.YellowPerCell()) {
    if (n < kBarPixels) return false;
  }
  return true;
}

}  // namespace walk
