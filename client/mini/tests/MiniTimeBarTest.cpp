// The compact time bar as a window: its one track painted in fixed colours,
// and the mouse rules that decide what its parent hears.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "LiveTestSupport.h"
#include "mini/CMiniPlayTimeBar.h"
#include "winapi/TestClock.h"

namespace {

uint32_t TodayAt(int hour, int minute = 0) {
  const time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = 0;
  tm.tm_isdst = -1;
  return static_cast<uint32_t>(std::mktime(&tm));
}

constexpr int kWidth = 700;  // ten units of 70 px
constexpr int kHeight = 43;

class MiniTimeBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLiveSkin();
    ASSERT_TRUE(owner.CreatePage(0, 0, kWidth, kHeight));
    ASSERT_TRUE(bar.CreateBar(&owner));
    bar.MoveWindow(0, 0, kWidth, kHeight);
    bar.ShowWindow(SW_SHOW);
    PumpLive();
    owner.received.clear();
  }
  void TearDown() override {
    bar.DestroyWindow();
    owner.DestroyWindow();
  }
  // A press, moves and a release through the window system.
  void Drag(int x0, int x1, int y = 30) {
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y));
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((x0 + x1) / 2, y));
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1, y));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x1, y));
    PumpLive();
  }

  CTestPage owner;
  CMiniPlayTimeBar bar;
};

}  // namespace

TEST_F(MiniTimeBarTest, PressesAtTheEdgesBelongToTheDialogAndStartNoDrag) {
  const struct {
    int x, y;
    bool drags;
  } presses[] = {
      {4, 30, false}, {6, 30, true}, {kWidth - 4, 30, false}, {kWidth - 6, 30, true}, {300, kHeight - 4, false},
      {300, kHeight - 6, true},
  };
  for (const auto& p : presses) {
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(bar.Model().Dragging(), p.drags) << p.x << "," << p.y;
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
}

// At the finest level a second is 7 px: moving the pointer right shows
// earlier times.
TEST_F(MiniTimeBarTest, ADragInsideTheRangeSeeksUnlessItEndsAtMostFiveSecondsLater) {
  bar.SetRange(TodayAt(8), TodayAt(16));
  bar.SetScaleLevel(0);
  const struct {
    int pixels;  // pointer movement to the right
    bool seeks;
  } drags[] = {{14, true}, {-14, false}, {-70, true}, {2, false}};
  // The seek rules run on the window system's tick: past the 5000 ms in
  // which reports that predate a seek are kept off the bar.
  TestClock_Enable(100000);
  for (const auto& d : drags) {
    TestClock_Advance(6000);
    bar.SetTime(TodayAt(12));
    ASSERT_EQ(bar.GetCentreTime(), TodayAt(12));
    owner.received.clear();
    Drag(350, 350 + d.pixels);
    const auto seeks = owner.Of(WM_TIMEBAR_SEEK);
    ASSERT_EQ(seeks.size(), d.seeks ? 1u : 0u) << d.pixels;
    if (d.seeks) {
      EXPECT_EQ(static_cast<uint32_t>(seeks[0].wParam), TodayAt(12) - d.pixels / 7);
      EXPECT_EQ(static_cast<LONG>(seeks[0].lParam), -1);
    }
    // The panel learns the centre while panning, not the page's scroll.
    if (std::abs(d.pixels) > 3) {
      EXPECT_FALSE(owner.Of(WM_TIMEBAR_TIME).empty()) << d.pixels;
    }
    EXPECT_TRUE(owner.Of(WM_SELECT_CELL).empty());
    // A seek of its own keeps the next reports of the old time off the bar.
    if (d.seeks) {
      bar.SetTime(TodayAt(12) + 1);
      EXPECT_EQ(bar.GetCentreTime(), TodayAt(12) - d.pixels / 7);
    }
  }
  TestClock_Disable();
}

TEST_F(MiniTimeBarTest, WithoutARangeADoubleClickMovesTheViewButSeeksNothing) {
  const uint32_t before = bar.GetCentreTime();
  bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(350 - 140, 30));
  PumpLive();
  EXPECT_EQ(bar.GetCentreTime(), before - 2 * 3600);
  EXPECT_TRUE(owner.Of(WM_TIMEBAR_SEEK).empty());
  const auto times = owner.Of(WM_TIMEBAR_TIME);
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(static_cast<uint32_t>(times.back().wParam), bar.GetCentreTime());
}

TEST_F(MiniTimeBarTest, AReportOutsideTheBoundsLeavesTheCentreAndPostsNothing) {
  bar.SetRange(TodayAt(8), TodayAt(16));
  bar.SetTime(TodayAt(9));
  PumpLive();
  owner.received.clear();
  for (uint32_t t : {bar.Model().LowerBound() - 1, bar.Model().UpperBound() + 1}) {
    bar.SetTime(t);
    EXPECT_EQ(bar.GetCentreTime(), TodayAt(9));
  }
  PumpLive();
  EXPECT_TRUE(owner.Of(WM_TIMEBAR_TIME).empty());
  bar.SetTime(TodayAt(10));
  PumpLive();
  ASSERT_EQ(owner.Of(WM_TIMEBAR_TIME).size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(owner.Of(WM_TIMEBAR_TIME)[0].wParam), TodayAt(10));
}

TEST_F(MiniTimeBarTest, TheTrackIsPaintedInItsFixedColours) {
  bar.SetRange(TodayAt(8), TodayAt(16));
  bar.SetScaleLevel(2);  // ten minutes a unit
  bar.AddSegment(TodayAt(11), TodayAt(12), 1);
  bar.AddSegment(TodayAt(12), TodayAt(13), 2);
  bar.SetActiveType(1);
  bar.SetTime(TodayAt(12, 10));
  bar.Invalidate(FALSE);
  PumpLive();
  const std::string path = ArtifactPath("mini_timebar.png");
  ASSERT_TRUE(SaveWindowPng(owner.GetSafeHwnd(), path.c_str()));
  const int x = bar.Model().CentreX();
  EXPECT_EQ(PngPixel(path, x - 105, 35), RGB(135, 178, 232));  // 11:55, the active type
  EXPECT_EQ(PngPixel(path, x + 70, 35), RGB(225, 227, 226));  // 12:20, another type
  EXPECT_EQ(PngPixel(path, x, 35), RGB(249, 94, 255));        // centre line, also across the ruler
  EXPECT_EQ(PngPixel(path, x, 5), RGB(249, 94, 255));
  EXPECT_EQ(PngPixel(path, x + 100, 19), RGB(84, 120, 154));  // ruler base line
  EXPECT_EQ(PngPixel(path, 2, 10), RGB(255, 255, 255));       // ruler, no label column
}
