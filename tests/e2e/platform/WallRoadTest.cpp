// A live cell sent to the video wall as a person does it: the local
// platform runs with its wall server and the decoder behind it, a launch
// link opened with xdg-open starts the client through its URL handler, a
// click on a live cell's to-wall button opens the wall plug-in's dialog,
// clicks choose a wall window and confirm, and the decoder pulls and shows
// the cell's camera; a second click on the button stops it.
#include <signal.h>

#include <filesystem>
#include <string>

#include "RoadFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;
constexpr int kBarPixels = 3000;
const std::string kTitle = "平台播放器";
// The send-to-wall dialog's title ("上墙").
const std::string kDialogTitle = "\xE4\xB8\x8A\xE5\xA2\x99";
// The first cell's to-wall button in the client's window: the cell's bar
// starts 57 pixels down, its buttons are 20 wide, 5 apart, from x 5; it is
// the eighth.
constexpr int kToWallX = 5 + 7 * 25 + 10;
constexpr int kToWallY = 57 + 14;
// The wall's right screen (window 111) in the dialog: where the view draws
// it (a window's fill, then the selection's blue frame and tick), and the
// confirm button.
constexpr int kScreenX = 316, kScreenY = 84, kScreenWidth = 300, kScreenHeight = 298;
constexpr uint32_t kWindowFill = 0x262626, kSelected = 0x3983F3;
constexpr int kConfirmX = 630, kConfirmY = 568;

// Windows of the plug-in come and go while the tree is read (its busy
// indicator); asking about one that went is no failure.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class e2eWallRoadTest : public RoadFixture {
 protected:
  // The plug-in's dialog is centred on the window layer's own screen size
  // (1920x1040), whatever the X screen: a screen that holds it.
  e2eWallRoadTest() : RoadFixture("1920x1080x24") {}

  void SetUp() override {
    XSetErrorHandler(IgnoreXError);
    RoadFixture::SetUp();
    // The wall plug-in beside the program, where the client loads it from.
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    fs::create_symlink(bin / "libPendrova.so", box_.ProgramFolder() / "libPendrova.so");
  }
  void TearDown() override {
    // What a failed step left (the client stays in the modal dialog when a click missed).
    for (pid_t pid : LeftBehind()) kill(pid, SIGKILL);
    RoadFixture::TearDown();
  }

  bool Journals(const std::string& line) const { return platform_.Journal().find(line) != npos; }
  // Pixels of that colour on the dialog's right screen.
  int ScreenPixels(const ScreenCells& screen, uint32_t rgb) const {
    int left = 0, top = 0, count = 0;
    if (!Origin(kDialogTitle, left, top)) return 0;
    for (int y = top + kScreenY; y < top + kScreenY + kScreenHeight; ++y) {
      for (int x = left + kScreenX; x < left + kScreenX + kScreenWidth; ++x) count += screen.Pixel(x, y) == rgb;
    }
    return count;
  }
};

}  // namespace

TEST_F(e2eWallRoadTest, ALiveCellsCameraGoesToTheWallDecoderAndStopsThere) {
  const pid_t client = Open("live4", "client");
  ASSERT_TRUE(WaitScreen([](const ScreenCells& screen) {
    for (int n : screen.YellowPerCell())
      if (n < kBarPixels) return false;
    return true;
  })) << box_.WorkerLog();

  // The first cell's to-wall button (bar code 23) opens the dialog, which
  // reads the wall from the wall server the platform named and draws it.
  ASSERT_TRUE(ClickIn(kTitle, kToWallX, kToWallY));
  int dialogX = 0, dialogY = 0;
  ASSERT_TRUE(box_.WaitFor([&] { return Origin(kDialogTitle, dialogX, dialogY); }, kLimitMs));
  ASSERT_TRUE(box_.WaitFor([&] { return Journals("wall GET /api/tvwall/data"); }, kLimitMs)) << platform_.Journal();
  ASSERT_TRUE(WaitScreen(
      [&](const ScreenCells& screen) { return ScreenPixels(screen, kWindowFill) > kScreenWidth * kScreenHeight / 2; }));
  // A click on the wall's right screen (window 111) selects it; then the confirm button.
  ASSERT_TRUE(ClickIn(kDialogTitle, kScreenX + kScreenWidth / 2, kScreenY + kScreenHeight / 2));
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& screen) { return ScreenPixels(screen, kSelected) > 500; }));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_wall_dialog.png")));
  ASSERT_TRUE(ClickIn(kDialogTitle, kConfirmX, kConfirmY));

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
  EXPECT_TRUE(box_.WaitFor([&] { return !Origin(kDialogTitle, dialogX, dialogY); }, kLimitMs));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_wall_sent.png")));

  // The button is on now; a second click (bar code 24) stops the camera on the wall.
  ASSERT_TRUE(ClickIn(kTitle, kToWallX, kToWallY));
  EXPECT_TRUE(box_.WaitFor(
      [&] { return Journals("wall DELETE /api/tvwall/11/wnd/111/realplay") && Journals("wall decoder channel 2 stops"); },
      kLimitMs))
      << platform_.Journal();
  EXPECT_EQ(CountOf(platform_.Journal(), "wall decoder channel 2 shows"), 1);

  // Other processes still reach the client's window after the plug-in's
  // dialog ran: the close ends it and its workers.
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
