// A live cell sent to the video wall as a person does it: the local
// platform runs with its wall server and the decoder behind it, a launch
// link opened with xdg-open starts the client through its URL handler, a
// click on a live cell's to-wall button opens the wall plug-in's dialog,
// clicks choose a wall window and confirm, and the decoder pulls and shows
// the cell's camera; a second click on the button stops it.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "KavrelSandbox.h"
#include "PlatformProcess.h"
#include "ScreenCells.h"

// The window tests' X server (Xlib comes last).
#include "XServer.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;
constexpr int kLimitMs = 30000;
constexpr int kBarPixels = 3000;
// The first cell's to-wall button in the client's window: the cell's bar
// starts 57 pixels down, its buttons are 20 wide, 5 apart, from x 5.
constexpr int kToWallX = 5 + 7 * 25 + 10;
constexpr int kToWallY = 57 + 14;
// The wall's right screen (window 111) in the dialog: where the view draws
// it (a window's fill, then the selection's blue frame and tick).
constexpr int kScreenX = 316, kScreenY = 84, kScreenWidth = 300, kScreenHeight = 298;
constexpr unsigned long kWindowFill = 0x262626, kSelected = 0x3983F3;
// The send-to-wall dialog's title ("上墙").
constexpr char kDialogTitle[] = "\xE4\xB8\x8A\xE5\xA2\x99";

// Windows come and go while the tree is read; asking about one that went is no failure.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The top-left corner of the mapped window with that title, on the screen.
bool OriginOf(const std::string& display, const std::string& title, int& x, int& y) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  const Window found = FindMapped(dpy, title);
  Window child = 0;
  const bool ok = found != 0 && XTranslateCoordinates(dpy, found, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  XCloseDisplay(dpy);
  XSetErrorHandler(previous);
  return ok;
}

// How many pixels of the screen's rectangle have that colour (0xRRGGBB).
int PixelsOf(const std::string& display, int x, int y, int width, int height, unsigned long rgb) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return 0;
  int count = 0;
  if (XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, width, height, AllPlanes, ZPixmap)) {
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        if ((XGetPixel(image, column, row) & 0xFFFFFF) == rgb) ++count;
    XDestroyImage(image);
  }
  XCloseDisplay(dpy);
  return count;
}

bool ClickAt(int x, int y) {
  return Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
}

class e2eWallRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.Start());
    ASSERT_TRUE(PrepareForLinks(box_, x_.Name()));
    // The wall plug-in beside the program, where the client loads it from.
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    fs::create_symlink(bin / "libPendrova.so", box_.ProgramFolder() / "libPendrova.so");
    ASSERT_TRUE(platform_.Start());
    setenv("KAVREL_WEBSOCKET_PORT", platform_.Value("websocket_port").c_str(), 1);
    fs::create_directories(KAVREL_ARTIFACTS);
  }
  void TearDown() override {
    // What a failed step left (the client stays in the modal dialog when a click missed).
    for (pid_t pid : ProgramProcesses(box_)) kill(pid, SIGKILL);
    unsetenv("DISPLAY");
    unsetenv("KAVREL_WEBSOCKET_PORT");
  }

  bool Journals(const std::string& line) const { return platform_.Journal().find(line) != npos; }

  // The dialog is as large as the Xvfb screens of the other tests; it is
  // centred on the window layer's own screen size.
  XServer x_{"1920x1080x24"};
  KavrelSandbox box_;
  PlatformProcess platform_{box_};
};

}  // namespace

TEST_F(e2eWallRoadTest, ALiveCellsCameraGoesToTheWallDecoderAndStopsThere) {
  const pid_t client = box_.Spawn("/usr/bin/xdg-open", "client", {platform_.Value("link.live4")});
  ASSERT_TRUE(box_.WaitFor(
      [&] {
        for (int n : ScreenCells::Read(x_.Name()).YellowPerCell())
          if (n < kBarPixels) return false;
        return true;
      },
      kLimitMs))
      << box_.WorkerLog();
  int left = 0, top = 0;
  ASSERT_TRUE(OriginOf(x_.Name(), "平台播放器", left, top));

  // The first cell's to-wall button, eighth on its bar.
  ASSERT_TRUE(ClickAt(left + kToWallX, top + kToWallY));
  int dialogX = 0, dialogY = 0;
  ASSERT_TRUE(box_.WaitFor([&] { return OriginOf(x_.Name(), kDialogTitle, dialogX, dialogY); }, kLimitMs));
  // The dialog read the wall from the wall server the platform named and
  // drew its screens.
  const auto screenPixels = [&](unsigned long rgb) {
    return PixelsOf(x_.Name(), dialogX + kScreenX, dialogY + kScreenY, kScreenWidth, kScreenHeight, rgb);
  };
  ASSERT_TRUE(box_.WaitFor([&] { return Journals("wall GET /api/tvwall/data"); }, kLimitMs)) << platform_.Journal();
  ASSERT_TRUE(box_.WaitFor([&] { return screenPixels(kWindowFill) > kScreenWidth * kScreenHeight / 2; }, kLimitMs));
  // A click on the wall's right screen (window 111) selects it; then the confirm button.
  ASSERT_TRUE(ClickAt(dialogX + kScreenX + kScreenWidth / 2, dialogY + kScreenY + kScreenHeight / 2));
  EXPECT_TRUE(box_.WaitFor([&] { return screenPixels(kSelected) > 500; }, kLimitMs));
  EXPECT_TRUE(ScreenShot(KAVREL_ARTIFACTS "/e2e_wall_dialog.png"));
  ASSERT_TRUE(ClickAt(dialogX + 630, dialogY + 568));

  // The wall server hands the camera to window 111's decode channel; the
  // decoder pulls it from the media server and decodes a picture.
  const std::string stream = "rtsp://127.0.0.1:" + platform_.Value("media_port") + "/wall/cam-1";
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        return Journals("wall PUT /api/tvwall/11/wnd/111/realplay index_code=cam-1") &&
               Journals("wall decoder channel 2 shows " + stream) && Journals("wall decoder channel 2 picture 640x360");
      },
      kLimitMs))
      << platform_.Journal();
  EXPECT_TRUE(box_.WaitFor([&] { return !OriginOf(x_.Name(), kDialogTitle, dialogX, dialogY); }, kLimitMs));
  EXPECT_TRUE(ScreenShot(KAVREL_ARTIFACTS "/e2e_wall_sent.png"));

  // The button is on now; a second click stops the camera on the wall.
  ASSERT_TRUE(ClickAt(left + kToWallX, top + kToWallY));
  EXPECT_TRUE(box_.WaitFor(
      [&] { return Journals("wall DELETE /api/tvwall/11/wnd/111/realplay") && Journals("wall decoder channel 2 stops"); },
      kLimitMs))
      << platform_.Journal();
  EXPECT_EQ(CountOf(platform_.Journal(), "wall decoder channel 2 shows"), 1);
  // Other processes still reach the client's window after the plug-in's
  // dialog ran: the close ends it and its workers.
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return ProgramProcesses(box_).empty(); }, kLimitMs));
}
