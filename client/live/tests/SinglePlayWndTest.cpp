// The video window alone under a recording parent: geometry, fonts and the
// messages its gestures post.
#include <gtest/gtest.h>

#include "LiveTestSupport.h"
#include "core/ClientConfigMgr.h"
#include "core/IMainUIApp.h"
#include "live/CSinglePlayWnd.h"
#include "live/LiveMessages.h"
#include "mfc/CWinAppEx.h"
#include "winapi/TestClock.h"

namespace {

// Sends mouse and wheel messages to a lone video window and checks what reaches its parent, along
// with the overlay rectangles, the status font and the zoom modes. Each test calls Build itself
// because the geometry depends on the size. Post queues one message and pumps, so its effects have
// arrived when it returns. The test clock, the compact mode and the mini player setting belong to
// the whole process, so the tests that change them put them back.
class SinglePlayWndTest : public ::testing::Test {
 protected:
  void Build(int width, int height) {
    OpenLiveSkin();
    ASSERT_TRUE(parent.CreatePage(40, 40, width, height));
    RECT r{0, 0, width, height};
    ASSERT_TRUE(video.Create(nullptr, "SinglePlayWnd", WS_CHILD | WS_VISIBLE, r, &parent, 4097));
    PumpLive();
  }
  void TearDown() override {
    video.DestroyWindow();
    parent.DestroyWindow();
  }
  void Post(UINT message, int x, int y, WPARAM keys = 0) {
    video.PostMessage(message, keys, MakePair(x, y));
    PumpLive();
  }

  CTestPage parent;
  CSinglePlayWnd video;
};

TEST_F(SinglePlayWndTest, StatusFontSwitchesAtThreeHundredPixels) {
  // One width on each side of the limit: 299 gives 12 points, 300 gives 16.
  for (int width : {299, 300}) {
    Build(width, 200);
    EXPECT_EQ(video.StatusFontPoints(), width >= 300 ? 16 : 12) << width;
    // Destroys both windows so that Build can create them again at the next width. The fixture
    // runs it once more at the end, when they are already gone.
    TearDown();
  }
}

TEST_F(SinglePlayWndTest, OverlayGeometryOfA400x300Window) {
  Build(400, 300);
  // The buttons are 17 pixel squares. Those on the right start at 400 - 17 = 383, and the centred
  // ones at half the rest rounded up: (400 - 17) / 2 gives 192 across and (300 - 17) / 2 gives 142
  // down.
  const struct {
    int button;
    RECT rect;
    int code;
  } cases[] = {{4, {192, 0, 209, 17}, 21},     {9, {383, 218, 400, 235}, 11}, {8, {383, 243, 400, 260}, 12},
               {0, {192, 283, 209, 300}, 22},  {2, {0, 142, 17, 159}, 23},    {6, {383, 142, 400, 159}, 24}};
  video.ShowPTZButtons(1);
  for (const auto& c : cases) {
    const RECT& r = video.GetPTZRect(c.button);
    EXPECT_EQ(r.left, c.rect.left) << c.code;
    EXPECT_EQ(r.top, c.rect.top) << c.code;
    EXPECT_EQ(r.right, c.rect.right) << c.code;
    EXPECT_EQ(r.bottom, c.rect.bottom) << c.code;
    EXPECT_EQ(video.GetPTZButton(c.button)->GetCode(), c.code);
  }
  EXPECT_EQ(video.GetPTZButton(9)->GetText(), CString("+"));
  EXPECT_EQ(video.GetCloseBox().left, 379);
  EXPECT_EQ(video.GetNextBox().right, 371);
  // The cell index counts from 0, so 6 is shown as "7".
  video.ShowCellNumber(1, 6);
  ASSERT_NE(video.GetNumberLabel(), nullptr);
  EXPECT_EQ(video.GetNumberLabel()->GetText(), CString("7"));
  video.SetTitle("Camera 7", "Connecting");
  video.SetTitleFlag(1);
  video.ShowCloseIcons(1);
  // Paints at once, so that the picture saved below has the overlays in it.
  RedrawWindow(parent.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpLive();
  std::string png = ArtifactPath("video_window_overlays.png");
  ASSERT_TRUE(SaveWindowPng(parent.GetSafeHwnd(), png.c_str()));
  EXPECT_EQ(PngPixel(png, 383 + 2, 1), RGB(255, 0, 0));  // the number label over the top-right arrow
  video.ShowPTZButtons(0);
  EXPECT_FALSE(video.GetPTZButton(4)->IsWindowVisible());
}

TEST_F(SinglePlayWndTest, ReleasesInTheIconBoxesPostTheirCodes) {
  Build(400, 300);
  // With the close box starting at 379 and the next box ending at 371, x = 387 hits the first and
  // 363 the second. The release in the middle hits neither and must post nothing.
  Post(WM_LBUTTONUP, 387, 12);
  Post(WM_LBUTTONUP, 363, 12);
  Post(WM_LBUTTONUP, 200, 150);
  auto codes = parent.Of(WM_PLAYBACK_BAR_COMMAND);
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].wParam, 11u);
  EXPECT_EQ(codes[1].wParam, 15u);
}

TEST_F(SinglePlayWndTest, DragMessagesAreThrottledToOnePerTenMilliseconds) {
  Build(400, 300);
  // Time stands still from here until it is advanced, so the five moves share one moment however
  // slowly the test runs.
  TestClock_Enable(100000);
  video.SetDigitalZoomMode(1);
  Post(WM_LBUTTONDOWN, 50, 60, MK_LBUTTON);
  for (int i = 0; i < 5; ++i) Post(WM_MOUSEMOVE, 60 + i, 60, MK_LBUTTON);
  // Exactly the limit: a gap of 10 ms is already enough for the next message.
  TestClock_Advance(10);
  Post(WM_MOUSEMOVE, 70, 70, MK_LBUTTON);
  // Wheel messages carry screen coordinates, and the window sits at 40,40, so this is the point
  // 10,10 inside it. The turn goes in the high word. It gets through at the same moment as the
  // last move, so the wheel is not held back by the moves.
  video.PostMessage(WM_MOUSEWHEEL, WPARAM(120) << 16, MakePair(40 + 10, 40 + 10));
  video.PostMessage(WM_MOUSEWHEEL, WPARAM(uint16_t(-120)) << 16, MakePair(40 + 10, 40 + 10));
  PumpLive();
  // Switched off before the first ASSERT, since a failure there leaves the test and the clock
  // would stay frozen for those that follow.
  TestClock_Disable();
  auto down = parent.Of(WM_DIGITAL_ZOOM_DOWN), move = parent.Of(WM_DIGITAL_ZOOM_MOVE);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].wParam, WPARAM(MakePair(50, 60)));
  // The press also carries the size of the window, which gives the parent the scale for the point.
  EXPECT_EQ(down[0].lParam, MakePair(400, 300));
  // The first move and the one 10 ms later; the four in between are dropped.
  ASSERT_EQ(move.size(), 2u);
  EXPECT_EQ(move[1].wParam, WPARAM(MakePair(70, 70)));
  EXPECT_EQ(parent.Of(WM_DIGITAL_ZOOM_WHEEL_UP).size(), 1u);
  EXPECT_EQ(parent.Of(WM_DIGITAL_ZOOM_WHEEL_DOWN).size(), 0u);  // within 10 ms of the first
  EXPECT_EQ(parent.Of(WM_DIGITAL_ZOOM_WHEEL_UP)[0].wParam, WPARAM(MakePair(10, 10)));
}

TEST_F(SinglePlayWndTest, WheelTurnsInThreeDModeDoNothingAndModesExclude) {
  Build(400, 300);
  video.SetDigitalZoomMode(1);
  // Turning one zoom mode on turns the other off, and the last lines check it the other way round.
  video.Set3DZoomMode(1);
  EXPECT_FALSE(video.IsDigitalZoomMode());
  video.PostMessage(WM_MOUSEWHEEL, WPARAM(120) << 16, MakePair(50, 50));
  PumpLive();
  EXPECT_TRUE(parent.Of(WM_DIGITAL_ZOOM_WHEEL_UP).empty());
  video.SetDigitalZoomMode(1);
  EXPECT_FALSE(video.Is3DZoomMode());
}

TEST_F(SinglePlayWndTest, MouseMovesTellTheMainWindowAndTheCompactPlayer) {
  Build(400, 300);
  CTestPage mainWnd;
  ASSERT_TRUE(mainWnd.CreatePage(0, 500, 50, 50));
  struct App : CWinAppEx {} app;
  app.m_pMainWnd = &mainWnd;
  // The parent keeps mouse messages only with this on, so the empty result below means that none
  // were sent to it.
  parent.recordMouse = true;
  Post(WM_MOUSEMOVE, 10, 10);
  EXPECT_EQ(mainWnd.Of(WM_MAIN_MOUSE_MOVE).size(), 1u);
  EXPECT_TRUE(parent.Of(WM_MOUSEMOVE).empty());
  MINIUI_CONFIG_INFO mini;
  mini.miniUIEnable = 1;
  CClientConfigMgr::GetInstance()->SetMiniUIConfig(mini);
  Post(WM_MOUSEMOVE, 12, 10);
  Post(WM_LBUTTONDOWN, 12, 10, MK_LBUTTON);
  // The capture lasts from press to release, so a drag goes on when the pointer leaves the
  // picture.
  EXPECT_EQ(GetCapture(), video.GetSafeHwnd());
  Post(WM_LBUTTONUP, 12, 10);
  EXPECT_EQ(GetCapture(), HWND(0));
  EXPECT_EQ(parent.Of(WM_MOUSEMOVE).size(), 1u);
  // The press says where it happened, in the parent's coordinates.
  POINT at{12, 10};
  ::MapWindowPoints(video.GetSafeHwnd(), parent.GetSafeHwnd(), &at, 1);
  ASSERT_EQ(parent.Of(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(parent.Of(WM_LBUTTONDOWN)[0].lParam, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(parent.Of(WM_LBUTTONUP).size(), 1u);
  // The setting lives in a singleton and would otherwise stay on for later tests.
  mini.miniUIEnable = 0;
  CClientConfigMgr::GetInstance()->SetMiniUIConfig(mini);
  // Cleared while mainWnd still exists, so the application never points to a destroyed window.
  app.m_pMainWnd = nullptr;
  mainWnd.DestroyWindow();
}

// The compact player a request asked for runs with the setting off: its
// picture still hands the mouse to it, which is how it is dragged.
TEST_F(SinglePlayWndTest, TheCompactPlayerGetsTheMouseWithTheSettingOff) {
  Build(400, 300);
  parent.recordMouse = true;
  SetCompactMode(1);
  Post(WM_LBUTTONDOWN, 12, 10, MK_LBUTTON);
  EXPECT_EQ(GetCapture(), video.GetSafeHwnd());
  Post(WM_MOUSEMOVE, 40, 30);
  Post(WM_LBUTTONUP, 40, 30);
  EXPECT_EQ(GetCapture(), HWND(0));
  // Reset before the checks, so no failure can carry the mode into another test.
  SetCompactMode(0);
  EXPECT_EQ(parent.Of(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(parent.Of(WM_MOUSEMOVE).size(), 1u);
  EXPECT_EQ(parent.Of(WM_LBUTTONUP).size(), 1u);
}

TEST_F(SinglePlayWndTest, TheWorkerDrawingFlagTakesOnlyAWholeInteger) {
  Build(200, 150);
  int32_t on = 1;
  // One message that fits and two that differ from it in a single point: a length of 2 bytes
  // instead of 4, and a type of 12 instead of 11.
  COPYDATASTRUCT whole{11, sizeof on, &on}, shortData{11, 2, &on}, other{12, sizeof on, &on};
  video.SendMessage(WM_COPYDATA, 0, LPARAM(&other));
  EXPECT_EQ(video.IsWorkerDrawing(), 0);
  video.SendMessage(WM_COPYDATA, 0, LPARAM(&shortData));
  EXPECT_EQ(video.IsWorkerDrawing(), 0);
  // The valid message comes last, because once the flag is 1 the rejected ones could no longer be
  // told apart by it.
  video.SendMessage(WM_COPYDATA, 0, LPARAM(&whole));
  EXPECT_EQ(video.IsWorkerDrawing(), 1);
}

}  // namespace
