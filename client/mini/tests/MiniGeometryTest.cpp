// Grabbing edges, resizing with the minimum size, and the area the resize
// outline covers.
#include <gtest/gtest.h>

#include <vector>

#include "mini/MiniGeometry.h"
#include "winapi/MonitorSet.h"
#include "winapi/winuser.h"

namespace {

// RECT is a plain C struct without operator==, so the fields are compared one by one.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The grip reaches to both sides of an edge: x = 597 is 3 px inside the right edge at 600 and
// grabs it, while 106 is 6 px from the left edge at 100 and grabs nothing. Corners need both axes
// within reach.
TEST(MiniGeometryTest, APressWithinFivePixelsOfAnEdgeGrabsItAndPicksItsCursor) {
  const RECT w{100, 100, 600, 475};
  struct Case {
    POINT at;
    bool left, top, right, bottom;
    LPCSTR cursor;
  } cases[] = {
      {{105, 300}, true, false, false, false, IDC_SIZEWE},   // 5 px inside the left edge
      {{106, 300}, false, false, false, false, nullptr},     // 6 px inside: a move
      {{95, 300}, true, false, false, false, IDC_SIZEWE},    // 5 px outside
      {{597, 300}, false, false, true, false, IDC_SIZEWE},
      {{300, 104}, false, true, false, false, IDC_SIZENS},
      {{300, 480}, false, false, false, true, IDC_SIZENS},
      {{103, 102}, true, true, false, false, IDC_SIZENWSE},  // top-left corner
      {{600, 475}, false, false, true, true, IDC_SIZENWSE},
      {{599, 101}, false, true, true, false, IDC_SIZENESW},
      {{101, 474}, true, false, false, true, IDC_SIZENESW},
  };
  for (const Case& c : cases) {
    const MINI_EDGE_FLAGS e = EdgesAt(c.at, w);
    EXPECT_EQ(e.left, c.left) << c.at.x << "," << c.at.y;
    EXPECT_EQ(e.top, c.top) << c.at.x << "," << c.at.y;
    EXPECT_EQ(e.right, c.right) << c.at.x << "," << c.at.y;
    EXPECT_EQ(e.bottom, c.bottom) << c.at.x << "," << c.at.y;
    // Compares pointers, not text, which suits the IDC_ values and the nullptr expected when no
    // edge is grabbed.
    EXPECT_EQ(SizeCursorOf(e), c.cursor) << c.at.x << "," << c.at.y;
  }
}

// The edge opposite the dragged one must not move, even at the minimum. Dragging the bottom by
// -200 would leave 475 - 200 - 100 = 175, under 300, so it stops at 100 + 300 = 400. In the corner
// cases each axis is limited on its own.
TEST(MiniGeometryTest, EachEdgeAndCornerFollowsTheCursorDownToTheMinimumSize) {
  const RECT s{100, 100, 600, 475};  // 500 x 375; minimum 400 x 300
  auto edges = [](bool l, bool t, bool r, bool b) {
    MINI_EDGE_FLAGS e;
    e.left = l;
    e.top = t;
    e.right = r;
    e.bottom = b;
    return e;
  };
  struct Case {
    MINI_EDGE_FLAGS e;
    int dx, dy;
    RECT want;
  } cases[] = {
      {edges(true, false, false, false), -50, 0, {50, 100, 600, 475}},
      {edges(true, false, false, false), 150, 0, {200, 100, 600, 475}},    // stops at 400 wide
      {edges(false, false, true, false), 80, 0, {100, 100, 680, 475}},
      {edges(false, false, true, false), -300, 0, {100, 100, 500, 475}},   // stops at MinWid
      {edges(false, true, false, false), 0, -25, {100, 75, 600, 475}},
      {edges(false, true, false, false), 0, 200, {100, 175, 600, 475}},    // stops at 300 high
      {edges(false, false, false, true), 0, 40, {100, 100, 600, 515}},
      {edges(false, false, false, true), 0, -200, {100, 100, 600, 400}},
      {edges(true, true, false, false), -10, -20, {90, 80, 600, 475}},
      {edges(false, false, true, true), -500, -500, {100, 100, 500, 400}},
      {edges(true, false, false, true), 20, 30, {120, 100, 600, 505}},
  };
  for (const Case& c : cases) {
    RECT out{};
    EXPECT_EQ(CalcResizeRect(s, c.e, c.dx, c.dy, 400, 300, out), 1);
    EXPECT_TRUE(Same(out, c.want)) << c.dx << "," << c.dy << " -> " << out.left << "," << out.top << ","
                                   << out.right << "," << out.bottom;
  }
  // With no edge grabbed the movement of 40, 40 is ignored: the result is 0 and the rectangle
  // comes back unchanged.
  RECT out{};
  EXPECT_EQ(CalcResizeRect(s, MINI_EDGE_FLAGS(), 40, 40, 400, 300, out), 0);
  EXPECT_TRUE(Same(out, s));
}

// The sixth monitor reaches to 9000, 6000, so the outline would show it if it were counted. Of the
// first five, the second and fifth give left -1280, the fifth top -900, the third right 3840 and
// the fourth bottom 2160.
TEST(MiniGeometryTest, TheOutlineCoversTheFirstFiveMonitorsAlsoLeftOfAndAboveThePrimary) {
  const RECT monitors[] = {{0, 0, 1920, 1080},      {-1280, 0, 0, 1024},      {1920, -200, 3840, 880},
                           {0, 1080, 1920, 2160},   {-1280, -900, 0, 0},      {3840, 0, 9000, 6000}};
  ASSERT_TRUE(SetMonitorSet(monitors, nullptr, 6));
  const std::vector<RECT> table = MiniMonitorTable();
  ASSERT_EQ(table.size(), 5u);  // the sixth is left out
  for (size_t i = 0; i < table.size(); ++i) EXPECT_TRUE(Same(table[i], monitors[i])) << i;
  EXPECT_TRUE(Same(OutlineArea(table), RECT{-1280, -900, 3840, 2160}));
  // A single monitor must come back exactly as it is, with nothing left over from the larger set
  // before.
  const RECT one{0, 0, 1920, 1080};
  ASSERT_TRUE(SetMonitorSet(&one, nullptr, 1));
  EXPECT_TRUE(Same(OutlineArea(MiniMonitorTable()), one));
}
