/*
 * Checks how LayoutSplitShape turns a pair of row and column counts into window cells, first in
 * whole grid units and then in pixels. A parameterized table compares BuildCells with hand-written
 * cell lists, and the plain tests cover the accepted range, the rounding of CellPixels and the
 * mapping of a sub-cell id back to its parent. The pixel tests take their cells from BuildCells,
 * so an error in the unit geometry shows up there as well. The tests share no state and may run in
 * any order.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "wall_layout/LayoutSplitShape.h"

namespace {

using Units = std::tuple<int, int, int, int>;  // x, y, width, height

// One expected layout. The order of `cells` matters: position k is the cell whose id ends in k,
// and the values are grid units, not pixels.
struct ShapeCase {
  int rows;
  int cols;
  std::vector<Units> cells;
};

// Names the case by its shape, so test names stay the same from build to build.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.rows << "x" << c.cols; }

// GoogleTest accepts only letters, digits and underscores here, hence "Rows6Cols4" and not "6x4".
// Names must also be unique, so a shape may appear in the table only once.
std::string ShapeName(const ::testing::TestParamInfo<ShapeCase>& info) {
  return "Rows" + std::to_string(info.param.rows) + "Cols" + std::to_string(info.param.cols);
}

// Keeps the geometry alone, so a whole layout can be compared in one assertion; id, bindId and
// state are checked apart from it.
std::vector<Units> UnitsOf(const std::vector<LayoutWndInfo>& cells) {
  std::vector<Units> out;
  for (const LayoutWndInfo& c : cells) out.emplace_back(c.x, c.y, c.width, c.height);
  return out;
}

class ShapeTable : public ::testing::TestWithParam<ShapeCase> {};

// Parent 4 gives ids from 5000, that is (4 + 1) * 1000 plus the position.
TEST_P(ShapeTable, BuildsTheCellsInIdOrder) {
  const ShapeCase& c = GetParam();
  const std::vector<LayoutWndInfo> cells = LayoutSplitShape::BuildCells(4, c.rows, c.cols);
  EXPECT_EQ(UnitsOf(cells), c.cells);
  for (size_t k = 0; k < cells.size(); ++k) {
    EXPECT_EQ(cells[k].id, 5000 + static_cast<int>(k));
    EXPECT_EQ(cells[k].bindId, -1);
    EXPECT_EQ(cells[k].state, 1);
  }
}

// Rows 6 and 7 are patterns: a top band of three or four 2x4 cells above a band of `cols` cells,
// whose width is the integer quotient (6 / 4 = 1 for 6x4, 8 / 3 = 2 for 7x3). Rows 8, 9 and 10
// start with a big corner cell, followed by the unit cells to its right and then those below. The
// other rows here are regular grids.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTable,
    ::testing::Values(
        ShapeCase{1, 3, {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}}},
        ShapeCase{2, 2, {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}}},
        ShapeCase{3, 2, {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}, {0, 2, 1, 1}, {1, 2, 1, 1}}},
        ShapeCase{11, 1, {{0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}, {0, 3, 1, 1}, {0, 4, 1, 1}, {0, 5, 1, 1},
                          {0, 6, 1, 1}, {0, 7, 1, 1}, {0, 8, 1, 1}, {0, 9, 1, 1}, {0, 10, 1, 1}}},
        ShapeCase{6, 1, {{0, 0, 2, 4}, {2, 0, 2, 4}, {4, 0, 2, 4}, {0, 4, 6, 2}}},
        ShapeCase{6, 2, {{0, 0, 2, 4}, {2, 0, 2, 4}, {4, 0, 2, 4}, {0, 4, 3, 2}, {3, 4, 3, 2}}},
        ShapeCase{6, 3, {{0, 0, 2, 4}, {2, 0, 2, 4}, {4, 0, 2, 4}, {0, 4, 2, 2}, {2, 4, 2, 2}, {4, 4, 2, 2}}},
        ShapeCase{6, 4, {{0, 0, 2, 4}, {2, 0, 2, 4}, {4, 0, 2, 4},
                         {0, 4, 1, 2}, {1, 4, 1, 2}, {2, 4, 1, 2}, {3, 4, 1, 2}}},
        ShapeCase{7, 1, {{0, 0, 2, 4}, {2, 0, 2, 4}, {4, 0, 2, 4}, {6, 0, 2, 4}, {0, 4, 8, 2}}},
        ShapeCase{7, 2, {{0, 0, 2, 4}, {2, 0, 2, 4}, {4, 0, 2, 4}, {6, 0, 2, 4}, {0, 4, 4, 2}, {4, 4, 4, 2}}},
        ShapeCase{7, 3, {{0, 0, 2, 4}, {2, 0, 2, 4}, {4, 0, 2, 4}, {6, 0, 2, 4},
                         {0, 4, 2, 2}, {2, 4, 2, 2}, {4, 4, 2, 2}}},
        ShapeCase{7, 4, {{0, 0, 2, 4}, {2, 0, 2, 4}, {4, 0, 2, 4}, {6, 0, 2, 4},
                         {0, 4, 2, 2}, {2, 4, 2, 2}, {4, 4, 2, 2}, {6, 4, 2, 2}}},
        ShapeCase{8, 3, {{0, 0, 2, 2}, {2, 0, 1, 1}, {2, 1, 1, 1}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1}}},
        ShapeCase{9, 4, {{0, 0, 3, 3}, {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1},
                         {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}}},
        ShapeCase{10, 4, {{0, 0, 2, 2}, {2, 0, 1, 1}, {3, 0, 1, 1}, {2, 1, 1, 1}, {3, 1, 1, 1},
                          {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1}, {3, 2, 1, 1},
                          {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1}}},
        ShapeCase{8, 2, {{0, 0, 2, 2}, {0, 2, 1, 1}, {1, 2, 1, 1}}},
        ShapeCase{9, 3, {{0, 0, 3, 3}, {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}}}),
    ShapeName);

TEST(LayoutSplitShape, BoundsOfRowsAndCols) {
  struct Bound {
    int rows, cols;
    bool valid;
  };
  const Bound bounds[] = {
      {1, 1, true},  {5, 5, true},  {11, 5, true}, {0, 1, false}, {12, 1, false}, {1, 0, false},
      {1, 6, false}, {-1, 2, false}, {6, 5, true}, {7, 5, true},
      // a big corner cell wider than the sub-grid would leave the window
      {8, 1, false}, {8, 2, true},  {10, 1, false}, {10, 2, true}, {9, 2, false}, {9, 3, true}};
  // Both functions must agree: a refused shape yields no cells, and an accepted one yields at
  // least one.
  for (const Bound& b : bounds) {
    EXPECT_EQ(LayoutSplitShape::IsValid(b.rows, b.cols), b.valid) << b.rows << " x " << b.cols;
    EXPECT_EQ(LayoutSplitShape::BuildCells(0, b.rows, b.cols).empty(), !b.valid) << b.rows << " x " << b.cols;
  }
}

TEST(LayoutSplitShape, PatternPixelsMultiplyBeforeHalving) {
  // Window 301 x 300 at (10, 20): a third of the width is 100, of the height 100.
  const LayoutRect window{10, 20, 301, 300};
  const std::vector<LayoutWndInfo> cells = LayoutSplitShape::BuildCells(0, 6, 4);
  // Stops the test here if the count is off, since the indexes up to 6 are read below.
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(LayoutSplitShape::CellPixels(6, 4, cells[0], window), (LayoutRect{10, 20, 100, 200}));
  EXPECT_EQ(LayoutSplitShape::CellPixels(6, 4, cells[2], window), (LayoutRect{210, 20, 100, 200}));
  // Bottom band of four 1-unit cells of a 6-unit sub-grid: the right third
  // of the width stays uncovered.
  EXPECT_EQ(LayoutSplitShape::CellPixels(6, 4, cells[3], window), (LayoutRect{10, 220, 50, 100}));
  // Unit 3 starts at 10 + 3 * 100 / 2 = 160, and the cell is 1 * 100 / 2 = 50 wide.
  EXPECT_EQ(LayoutSplitShape::CellPixels(6, 4, cells[6], window), (LayoutRect{160, 220, 50, 100}));

  // Pattern 7 on a window 402 wide: quarter 100, half units of 50.
  const LayoutRect wide{0, 0, 402, 99};
  const std::vector<LayoutWndInfo> seven = LayoutSplitShape::BuildCells(0, 7, 3);
  // The height shows the order of the arithmetic: a third of 99 is 33, and 4 * 33 / 2 = 66, while
  // halving first would give 4 * 16 = 64.
  EXPECT_EQ(LayoutSplitShape::CellPixels(7, 3, seven[3], wide), (LayoutRect{300, 0, 100, 66}));
  EXPECT_EQ(LayoutSplitShape::CellPixels(7, 3, seven[6], wide), (LayoutRect{200, 66, 100, 33}));
}

TEST(LayoutSplitShape, RegularAndCornerPixelsUseWholeUnits) {
  const LayoutRect window{100, 0, 203, 302};
  const std::vector<LayoutWndInfo> cells = LayoutSplitShape::BuildCells(0, 2, 2);
  // Units are 203 / 2 = 101 and 302 / 2 = 151, so the last cell starts at 100 + 101 = 201 and the
  // odd pixel of the width stays uncovered.
  EXPECT_EQ(LayoutSplitShape::CellPixels(2, 2, cells[3], window), (LayoutRect{201, 151, 101, 151}));
  const std::vector<LayoutWndInfo> corner = LayoutSplitShape::BuildCells(0, 8, 3);
  // Three columns and three rows give units of 67 by 100; the corner spans two of each, 134 by
  // 200, and the last cell starts at 100 + 134 = 234.
  EXPECT_EQ(LayoutSplitShape::CellPixels(8, 3, corner[0], window), (LayoutRect{100, 0, 134, 200}));
  EXPECT_EQ(LayoutSplitShape::CellPixels(8, 3, corner[5], window), (LayoutRect{234, 200, 67, 100}));
}

// The expected values follow id / 1000 - 1: 3005 gives 2, and ids below 1000 have no parent and
// give -1.
TEST(LayoutSplitShape, ParentOfSubCellIds) {
  EXPECT_EQ(LayoutSplitShape::ParentOf(3005), 2);
  EXPECT_EQ(LayoutSplitShape::ParentOf(4003), 3);
  EXPECT_EQ(LayoutSplitShape::ParentOf(1000), 0);
  EXPECT_EQ(LayoutSplitShape::ParentOf(999), -1);
  EXPECT_EQ(LayoutSplitShape::ParentOf(500), -1);
}

}  // namespace
