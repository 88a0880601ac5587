// A whole layout as the owner describes it: grid, merge groups, splits and
// joint windows.
#pragma once

#include <cstdint>
#include <vector>

#include "wall_layout/LayoutJointInfo.h"
#include "wall_layout/LayoutSplitInfo.h"

struct LayoutInfo {
  int32_t rows = 0;
  int32_t cols = 0;
  std::vector<std::vector<int32_t>> merges;  // each a list of cell ids to merge
  std::vector<LayoutSplitInfo> splits;
  std::vector<LayoutJointInfo> joints;
};
