// One window layout of the play grid: a square grid of 1x1 to 5x5 cells in
// which neighbouring grid cells carrying the same window number form one
// merged, rectangular window.
#pragma once

#include <cstdint>

struct WND_LAYOUT {
  uint32_t rows = 1;
  uint32_t cols = 1;
  int32_t cell[25];
  int32_t windowCount = 0;

  WND_LAYOUT() {
    for (int32_t& c : cell) c = -1;
  }
};
