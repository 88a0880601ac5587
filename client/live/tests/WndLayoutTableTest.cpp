/*
 * Checks the table that turns a layout key and a window number into a rectangle. SetArea gives the
 * space to divide, the key picks a square grid of cells in which a window may cover several, and
 * GetWindowRect returns 0 with the pixels or -1 when there is no such window. ToggleSingle
 * switches the table to one window over the whole area.
 */
#include <gtest/gtest.h>

#include "live/CWndLayoutTable.h"

namespace {

TEST(WndLayoutTableTest, EveryKeyHasItsWindowCount) {
  CWndLayoutTable table;
  // A window covering several cells lowers the count: key 8 is 4x4 with a central 2x2 block, so 16
  // - 4 + 1 = 13.
  const int counts[17] = {1, 4, 9, 6, 16, 13, 10, 8, 13, 25, 22, 17, 14, 10, 19, 17, 13};
  const unsigned sizes[17] = {1, 2, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5};
  for (uint16_t key = 0; key < 17; ++key) {
    WND_LAYOUT rec;
    ASSERT_EQ(table.GetLayout(key, rec), 1) << key;
    EXPECT_EQ(rec.windowCount, counts[key]) << key;
    EXPECT_EQ(rec.rows, sizes[key]) << key;
    EXPECT_EQ(rec.cols, sizes[key]) << key;
    EXPECT_EQ(table.GetWindowCount(key), counts[key]);
  }
  WND_LAYOUT none;
  EXPECT_EQ(table.GetLayout(17, none), 0);
  EXPECT_EQ(table.GetWindowCount(17), 0);
  EXPECT_EQ(none.windowCount, 0);
}

struct RectCase {
  uint16_t key;
  int window;
  RECT expected;
};

TEST(WndLayoutTableTest, WindowRectanglesOfA403x302Area) {
  CWndLayoutTable table;
  // A window lies one pixel inside its cells, and the last column runs to the area's edge: 401
  // pixels halve to 200, so window 1 of key 1 starts at 1 + 200 + 1 = 202 and ends at 402 - 1 =
  // 401, not 400.
  table.SetArea(0, 0, 403, 302);
  // Area (1,1)-(402,301): cells of 200x150 in key 1, 80x60 in the 5x5 keys.
  const RectCase cases[] = {
      {1, 0, {2, 2, 200, 150}},
      {1, 1, {202, 2, 401, 150}},
      {1, 3, {202, 152, 401, 300}},
      {16, 4, {2, 122, 160, 240}},     // rows 2-3, columns 0-1
      {16, 5, {162, 122, 320, 240}},   // rows 2-3, columns 2-3
      {16, 6, {322, 122, 401, 180}},   // row 2, column 4
      {8, 5, {102, 77, 300, 225}},     // the central 2x2 block of 100x75 cells
      {0, 0, {2, 2, 401, 300}},
  };
  for (const RectCase& c : cases) {
    RECT r{};
    ASSERT_EQ(table.GetWindowRect(c.key, c.window, r), 0) << c.key << "/" << c.window;
    EXPECT_EQ(r.left, c.expected.left) << c.key << "/" << c.window;
    EXPECT_EQ(r.top, c.expected.top) << c.key << "/" << c.window;
    EXPECT_EQ(r.right, c.expected.right) << c.key << "/" << c.window;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.key << "/" << c.window;
  }
}

TEST(WndLayoutTableTest, RectanglesThatCannotBeHad) {
  CWndLayoutTable table;
  table.SetArea(0, 0, 403, 302);
  RECT r{};
  EXPECT_EQ(table.GetWindowRect(1, 4, r), -1);   // beyond the count
  EXPECT_EQ(table.GetWindowRect(1, -1, r), -1);
  EXPECT_EQ(table.GetWindowRect(9, 25, r), -1);
  EXPECT_EQ(table.GetWindowRect(20, 0, r), -1);  // no such key
  table.ToggleSingle();
  EXPECT_EQ(table.GetWindowRect(9, 1, r), -1);
  ASSERT_EQ(table.GetWindowRect(20, 0, r), 0);    // the key is not consulted
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 401);
  EXPECT_EQ(r.bottom, 300);
}

TEST(WndLayoutTableTest, WindowsAreNumberedInReadingOrder) {
  CWndLayoutTable table;
  table.SetArea(0, 0, 500, 500);
  for (uint16_t key = 0; key < 17; ++key) {
    // Lies before any real corner, so window 0 passes the comparison as well.
    RECT prev{-1, -1, -1, -1};
    for (int n = 0; n < table.GetWindowCount(key); ++n) {
      RECT r{};
      ASSERT_EQ(table.GetWindowRect(key, n, r), 0);
      EXPECT_TRUE(r.top > prev.top || (r.top == prev.top && r.left > prev.left)) << key << "/" << n;
      prev = r;
    }
  }
}

}  // namespace
