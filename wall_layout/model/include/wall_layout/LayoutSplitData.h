// The split of one window into sub-cells. rows gives the shape (1..5 or 11
// a regular split, 6..10 one of the uneven patterns), cols the count.
#pragma once

#include <vector>

#include "wall_layout/LayoutWndInfo.h"

struct LayoutSplitData {
  int wnd = -1;
  int rows = 1;
  int cols = 1;
  int division = 1;  // kept for the record shape; never read
  std::vector<LayoutWndInfo> cells;  // rectangles in sub-grid units, in id order
};
