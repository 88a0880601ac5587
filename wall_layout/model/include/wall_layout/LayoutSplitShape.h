// The shapes a window can be split into: which sub-cells a (rows, cols)
// pair makes, in sub-grid units, and where a sub-cell lands in pixels.
//
// rows 1..5 and 11 split regularly into cols x rows; 6..10 are the uneven
// patterns (6 and 7: a top band of 3 or 4 tall cells over a bottom band of
// cols cells; 8, 9, 10: one big cell in the top-left corner and unit cells
// around it). All pixel sizes come from integer divisions, so a shape may
// leave a few pixels at the right or bottom edge uncovered.
#pragma once

#include <vector>

#include "wall_layout/LayoutRect.h"
#include "wall_layout/LayoutWndInfo.h"

class LayoutSplitShape {
 public:
  // Whether (rows, cols) names a shape whose sub-cells stay inside the
  // window: 0 < rows < 12 and 0 < cols < 6, and for the patterns with a big
  // corner cell, a sub-grid at least as wide as that cell.
  static bool IsValid(int rows, int cols);

  // Sub-cells of window wnd in id order (wnd * 1000 + 1000 + k), each a new
  // record with its rectangle in sub-grid units. Empty for an invalid shape.
  static std::vector<LayoutWndInfo> BuildCells(int wnd, int rows, int cols);

  // Width and height of the sub-grid in units.
  static int GridWidth(int rows, int cols);
  static int GridHeight(int rows);

  // Pixel rectangle of a sub-cell (rectangle in units) inside the window's
  // pixel rectangle.
  static LayoutRect CellPixels(int rows, int cols, const LayoutWndInfo& cell, const LayoutRect& window);

  static int FirstSubId(int wnd) { return wnd * 1000 + 1000; }
  static int ParentOf(int id) { return id >= 1000 ? id / 1000 - 1 : -1; }
};
