// A split as the owner describes it (layout records, split queries).
#pragma once

#include <cstdint>
#include <vector>

struct LayoutSplitInfo {
  int32_t wnd = -1;       // window to split
  int32_t rows = 1;       // 1..5 or 11 regular, 6..10 a pattern
  int32_t cols = 1;       // 1..5
  int32_t division = 1;   // the caller's own code; not read, returned as 1
  std::vector<int32_t> subIds;  // ignored on input, appended on output
};
