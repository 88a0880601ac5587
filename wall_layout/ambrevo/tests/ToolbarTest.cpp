// Play toolbars of grid windows: made by window states, placed by width on
// hover, and their buttons and speed slider reported to the owner.
#include "AmbrevoTestSupport.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"

namespace {

class ToolbarTest : public ::testing::Test {
 protected:
  // Each test picks its own grid, so the layout is made here and not in SetUp.
  void Make(int width, int height, int rows, int cols) {
    h = MakeLayout(owner, width, height, rows, cols);
    ASSERT_NE(h, nullptr);
    layout = Api().Layout_GetLayoutWnd(h);
    owner.Clear();
  }
  void TearDown() override { Api().Layout_DestroyHandle(&h); }
  // The toolbar in the band of the window at that client point.
  HWND Toolbar(int x = -1, int y = -1) const {
    // With a negative x the first toolbar found is returned. Otherwise only the horizontal range
    // is compared, in screen coordinates, so of two toolbars in the same column the first found is
    // returned.
    for (HWND t = FindWindowExA(layout, 0, "CToolbar", nullptr); t; t = FindWindowExA(layout, t, "CToolbar", nullptr)) {
      RECT r;
      GetWindowRect(t, &r);
      POINT p{x, y};
      ClientToScreen(layout, &p);
      if (x < 0 || (r.left <= p.x && p.x < r.right)) return t;
    }
    return 0;
  }
  void Hover(int x, int y) {
    POINT p{x, y};
    ClientToScreen(layout, &p);
    SetCursorPos(p.x, p.y);
    // The hover message is sent directly, which spares the wait for the hover time. The cursor is
    // placed first so that it agrees with the message.
    SendMessageA(layout, WM_MOUSEHOVER, 0, MAKELPARAM(x, y));
    PumpMessages();
  }

  Owner owner;
  LayoutHandle h = nullptr;
  HWND layout = 0;
};

TEST_F(ToolbarTest, ButtonsAndTheSliderReachTheOwnerWithTheWindowId) {
  Make(400, 400, 2, 2);
  ASSERT_TRUE(Api().Layout_SetWndState(h, 3, 0x400, -1));
  PumpMessages();
  // The state alone creates the toolbar; hovering only makes it visible.
  ASSERT_NE(Toolbar(), 0u);
  Hover(300, 300);
  EXPECT_TRUE(IsWindowVisible(Toolbar()));
  SaveArtifact(owner.hwnd(), "ambrevo_toolbar.png");
  CSkinTestDriver driver(Toolbar());
  owner.Clear();
  ASSERT_TRUE(driver.Click("btnStop"));
  ASSERT_TRUE(driver.MoveSlider("Speedbar", 0));
  std::vector<std::tuple<UINT, int, int>> got;
  for (const Note& n : owner.notes) {
    // Relies on the toolbar messages having consecutive ids from pause to speed; other notes are
    // left out.
    if (n.msg >= WM_LAYOUT_TB_PAUSE && n.msg <= WM_LAYOUT_TB_SPEED) got.emplace_back(n.msg, n.first, n.second);
  }
  EXPECT_EQ(got, (std::vector<std::tuple<UINT, int, int>>{{WM_LAYOUT_TB_STOP, 3, 0}, {WM_LAYOUT_TB_SPEED, 3, 0}}));
  int speed = 0;
  ASSERT_TRUE(Api().Layout_GetPlaySpeed(h, 3, &speed));
  // Slider position 0 is the slowest step, stored as -8 and shown as 1/8. Negative speeds thus
  // stand for fractions.
  EXPECT_EQ(speed, -8);
  EXPECT_EQ(SkinCtrl_GetText(driver.Control("stSpeed"), 65001), "1/8");
  EXPECT_EQ(SkinCtrl_GetCheck(driver.Control("ckPlay")), 1);
  // The play box: the state after the click decides pause or play.
  owner.Clear();
  // The box is checked at this point, so the first click clears it and reports play, and the
  // second checks it again and reports pause.
  ASSERT_TRUE(driver.Click("ckPlay"));
  ASSERT_TRUE(driver.Click("ckPlay"));
  std::vector<UINT> plays;
  for (const Note& n : owner.notes) {
    if (n.msg == WM_LAYOUT_TB_PLAY || n.msg == WM_LAYOUT_TB_PAUSE) plays.push_back(n.msg);
  }
  EXPECT_EQ(plays, (std::vector<UINT>{WM_LAYOUT_TB_PLAY, WM_LAYOUT_TB_PAUSE}));
}

TEST_F(ToolbarTest, SpeedsOnlyFromTheTableAndOnlyOnPlaybackToolbars) {
  Make(400, 400, 4, 4);
  Api().Layout_SetWndState(h, 5, 0x400, -1);
  Api().Layout_SetWndState(h, 6, 0x200, -1);
  PumpMessages();
  EXPECT_TRUE(Api().Layout_SetPlaySpeed(h, 5, 2));
  // Windows 5 and 6 both have toolbars, so the point is needed: x = 150 falls in window 5.
  CSkinTestDriver driver(Toolbar(150, 150));
  EXPECT_EQ(SkinCtrl_GetText(driver.Control("stSpeed"), 65001), "2X");
  // Speed 2 sits at slider position 4. Speed 3 is no step of the table and is refused below.
  EXPECT_EQ(SkinSlider_GetPos(driver.Control("Speedbar")), 4);
  EXPECT_FALSE(Api().Layout_SetPlaySpeed(h, 5, 3));
  EXPECT_FALSE(Api().Layout_SetPlaySpeed(h, 6, 2));  // a live toolbar
  EXPECT_FALSE(Api().Layout_SetPlaySpeed(h, 7, 2));  // no toolbar
  EXPECT_TRUE(Api().Layout_SetPlayState(h, 5, false));
  EXPECT_FALSE(Api().Layout_SetPlayState(h, 6, false));
  // A disabled window loses its toolbar.
  Api().Layout_SetWndState(h, 5, 0x402, -1);
  PumpMessages();
  EXPECT_FALSE(Api().Layout_SetPlaySpeed(h, 5, 2));
}

TEST_F(ToolbarTest, TheSpeedControlsFollowTheWindowWidth) {
  struct Case {
    int cols;  // of a 300-pixel row: windows of 300 / cols, bands 2 pixels narrower
    bool speedbar;
    int frameWidth;
  };
  // The bands are 98, 148 and 298 pixels wide. The narrowest loses the slider and its speed frame
  // shrinks to 25; the play box stays in all three.
  const Case cases[] = {{3, false, 25}, {2, true, 88}, {1, true, 120}};
  Make(300, 100, 1, 3);
  for (const Case& c : cases) {
    Api().Layout_SetGrid(h, 1, c.cols);
    Api().Layout_SetWndState(h, 0, 0x400, -1);
    PumpMessages();
    // This point lies in window 0 for every column count used here.
    Hover(20, 50);
    ASSERT_NE(Toolbar(), 0u);
    ASSERT_TRUE(IsWindowVisible(Toolbar())) << c.cols;
    CSkinTestDriver driver(Toolbar());
    EXPECT_TRUE(SkinCtrl_IsVisible(driver.Control("ckPlay")));
    EXPECT_EQ(SkinCtrl_IsVisible(driver.Control("Speedbar")), c.speedbar) << c.cols;
    EXPECT_EQ(SkinCtrl_GetPosition(driver.Control("fmSpeed")).width, c.frameWidth) << c.cols;
    // Takes window 0 out of the playback state before the grid changes, so the next case starts
    // afresh.
    Api().Layout_SetWndState(h, 0, 1, -1);
    PumpMessages();
  }
}

TEST_F(ToolbarTest, AWindowLowerThanTheBandGetsAToolbarButNeverShowsIt) {
  Make(300, 29, 1, 1);
  Api().Layout_SetWndState(h, 0, 0x400, -1);
  PumpMessages();
  // The toolbar exists, so the check after the hover shows that it is held back by the height of
  // 29 and not simply absent.
  ASSERT_NE(Toolbar(), 0u);
  Hover(20, 10);
  EXPECT_FALSE(IsWindowVisible(Toolbar()));
}

}  // namespace
