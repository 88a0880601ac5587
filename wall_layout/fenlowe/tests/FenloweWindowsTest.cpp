// The earlier library's play toolbar and framed window: fixed button texts,
// clicks reported by the toolbar's window, toolbars only where they fit,
// and a frame that grows to the size its model asks for.
#include <algorithm>
#include <vector>

#include "FenloweApi.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"

namespace {

// Both numbers lie in the range the owner's window procedure logs, so a test can find them among
// the recorded messages.
constexpr UINT kFrameClose = 0x401;
constexpr UINT kFrameButton = 0x442;

HWND ToolbarOf(HWND layout) { return FindWindowExA(layout, 0, "CToolbar", nullptr); }

// Passing the last toolbar found makes the search go on behind it in the order of the children,
// until none is left.
int CountToolbars(HWND layout) {
  int n = 0;
  for (HWND t = ToolbarOf(layout); t; t = FindWindowExA(layout, t, "CToolbar", nullptr)) ++n;
  return n;
}

// The outer size, with title and borders, unlike the size GetWndPos reports for a framed layout.
SIZE SizeOf(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

using FenloweToolbarTest = FenloweTest;

TEST_F(FenloweToolbarTest, ButtonsCarryFixedTextsAndReportTheirWindowPacked) {
  ASSERT_TRUE(a.SetWndState(h, 3, 0x400, -1));  // playback in window 3 (600..800, 0..200)
  PumpMessages();
  const HWND toolbar = ToolbarOf(wnd);
  ASSERT_NE(toolbar, 0u);
  POINT p{700, 150};
  // The pointer is really moved to the spot the message names, which takes screen coordinates,
  // while the message carries client ones. Sending the hover message directly saves waiting for
  // the hover time.
  ClientToScreen(wnd, &p);
  SetCursorPos(p.x, p.y);
  SendMessageA(wnd, WM_MOUSEHOVER, 0, MAKELPARAM(700, 150));
  PumpMessages();
  EXPECT_TRUE(IsWindowVisible(toolbar));
  SaveArtifact(owner, "fenlowe_toolbar.png");

  CSkinTestDriver driver(toolbar);
  EXPECT_EQ(SkinCtrl_GetTooltip(driver.Control("btnStop"), 65001), "停止");
  // Text and check go together: checked shows 暂停 (pause), unchecked shows 播放 (play), whether
  // SetPlayState or a click changed the box.
  EXPECT_EQ(SkinCtrl_GetTooltip(driver.Control("ckPlay"), 65001), "暂停");
  EXPECT_EQ(SkinCtrl_GetCheck(driver.Control("ckPlay")), 1);
  ASSERT_TRUE(a.SetPlayState(h, 3, false));
  EXPECT_EQ(SkinCtrl_GetTooltip(driver.Control("ckPlay"), 65001), "播放");
  EXPECT_EQ(SkinCtrl_GetCheck(driver.Control("ckPlay")), 0);

  seen.clear();
  ASSERT_TRUE(driver.Click("btnStop"));
  ASSERT_TRUE(driver.MoveSlider("Speedbar", 5));
  ASSERT_TRUE(driver.Click("ckPlay"));  // unchecked -> checked: pause
  // Other notifications may arrive in between, so the log is narrowed to the toolbar's own range.
  // What remains is compared in order.
  std::vector<std::pair<UINT, LPARAM>> got;
  for (const Seen& s : seen) {
    if (s.msg >= WM_LAYOUT_TB_PAUSE && s.msg <= WM_LAYOUT_TB_SPEED) got.emplace_back(s.msg, s.lParam);
  }
  // The high word holds the window, 3, and the low word is 0. The speed message has the same
  // payload as the others and does not carry the new speed, so an owner has to ask for it with
  // GetPlaySpeed.
  EXPECT_EQ(got, (std::vector<std::pair<UINT, LPARAM>>{
                     {WM_LAYOUT_TB_STOP, 0x00030000}, {WM_LAYOUT_TB_SPEED, 0x00030000}, {WM_LAYOUT_TB_PAUSE, 0x00030000}}));
  int speed = 0;
  ASSERT_TRUE(a.GetPlaySpeed(h, 3, &speed));
  // Slider position 5 reads back as speed 4; the two scales are not the same.
  EXPECT_EQ(speed, 4);
  EXPECT_EQ(SkinCtrl_GetTooltip(driver.Control("ckPlay"), 65001), "暂停");
}

TEST_F(FenloweToolbarTest, ASpeedChangeLeavesThePlayBoxAlone) {
  ASSERT_TRUE(a.SetWndState(h, 3, 0x400, -1));
  PumpMessages();
  CSkinTestDriver driver(ToolbarOf(wnd));
  // Paused first, because a box that is already checked would not show whether the speed change
  // had switched it back to playing.
  ASSERT_TRUE(a.SetPlayState(h, 3, false));
  ASSERT_TRUE(driver.MoveSlider("Speedbar", 1));
  EXPECT_EQ(SkinCtrl_GetCheck(driver.Control("ckPlay")), 0);
  EXPECT_EQ(SkinCtrl_GetTooltip(driver.Control("ckPlay"), 65001), "播放");
}

TEST_F(FenloweToolbarTest, AToolbarIsMadeOnlyForAWindowOfAtLeast30By30) {
  struct Case {
    int width, height;  // of the layout, 2 x 2 windows
    bool toolbar;
  };
  // With 2 x 2 windows a side of 58 gives windows of 29 pixels and 60 gives 30, so each pair
  // stands on both sides of the limit, once for the height and once for the width. Just window 0
  // gets the playback state, so at most one toolbar is expected.
  for (const Case& c : {Case{400, 58, false}, Case{400, 60, true}, Case{58, 400, false}, Case{60, 400, true}}) {
    RECT r{0, 0, c.width, c.height};
    LayoutHandle small = a.CreateHandle(owner, false, &r);
    ASSERT_NE(small, nullptr);
    a.SetGrid(small, 2, 2);
    ASSERT_TRUE(a.SetWndState(small, 0, 0x400, -1));
    PumpMessages();
    EXPECT_EQ(CountToolbars(a.GetHwnd(small)), c.toolbar ? 1 : 0) << c.width << "x" << c.height;
    a.DestroyHandle(&small);
  }
}

// Adds a second, framed layout beside the plain one of the base class; both report to the same
// owner, so their messages share one log.
class FenloweFramedTest : public FenloweTest {
 protected:
  void SetUp() override {
    // The base comes first because it creates the owner that the framed layout needs.
    FenloweTest::SetUp();
    RECT r{0, 0, 50, 50};
    framed = a.CreateHandle(owner, true, &r);
    ASSERT_NE(framed, nullptr);
    frame = a.GetHwnd(framed);
    ShowWindow(frame, SW_SHOW);
    PumpMessages();
    // Drops what creating and showing the frame sent, so the tests start with an empty log.
    seen.clear();
  }
  void TearDown() override {
    // The framed layout goes before the base destroys the owner window.
    a.DestroyHandle(&framed);
    FenloweTest::TearDown();
  }
  LayoutHandle framed = nullptr;
  HWND frame = 0;
};

TEST_F(FenloweFramedTest, TheFrameHasNoMinimumAndGrowsToTheSizeTheModelAsksFor) {
  EXPECT_EQ(SizeOf(frame).cx, 50);  // no area of its own is kept
  EXPECT_EQ(SizeOf(frame).cy, 50);
  ASSERT_TRUE(a.SetWndPos(framed, 10, 10, 400, 400));
  // The frame adds 8 pixels to the width and 36 to the height, so an area of 400 x 400 needs 408 x
  // 436.
  EXPECT_EQ(SizeOf(frame).cx, 408);
  EXPECT_EQ(SizeOf(frame).cy, 436);
  int x = 0, y = 0, w = 0, hh = 0;
  ASSERT_TRUE(a.GetWndPos(framed, &x, &y, &w, &hh));
  EXPECT_EQ(std::vector<int>({w, hh}), std::vector<int>({400, 400}));
  // 400 does not divide by 3: cells of 133 pixels make 3 * 133 = 399, and the frame follows to 407
  // x 435.
  ASSERT_TRUE(a.SetGrid(framed, 3, 3));
  PumpMessages();
  EXPECT_EQ(SizeOf(frame).cx, 407);
  EXPECT_EQ(SizeOf(frame).cy, 435);
  ASSERT_TRUE(a.GetWndPos(framed, &x, &y, &w, &hh));
  EXPECT_EQ(std::vector<int>({w, hh}), std::vector<int>({399, 399}));
  int id = -1, cell = -1;
  // 398 is the last pixel of the 399. It falls in column and row 398 / 133 = 2, which is window 2
  // * 3 + 2 = 8, so no strip is left over at the edge.
  ASSERT_TRUE(a.GetWndByPos(framed, 398, 398, &id, &cell));
  EXPECT_EQ(id, 8);
  SaveArtifact(frame, "fenlowe_framed.png");
}

TEST_F(FenloweFramedTest, OnlyTheCloseBoxNotifies) {
  ASSERT_TRUE(a.SetWndPos(framed, 10, 10, 400, 400));  // the close box off the title's middle
  CSkinTestDriver driver(frame);
  ASSERT_TRUE(driver.Click("fmTitle"));
  ASSERT_TRUE(driver.Click("btnClose"));
  const std::vector<UINT> msgs = Messages();
  EXPECT_EQ(std::count(msgs.begin(), msgs.end(), kFrameButton), 0);
  // The whole log is compared, so the click on the title must have sent nothing at all.
  EXPECT_EQ(msgs, std::vector<UINT>{kFrameClose});
}

}  // namespace
