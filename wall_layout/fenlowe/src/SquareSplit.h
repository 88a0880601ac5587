// The split rule of the earlier library: a window becomes a square grid of
// n x n sub-cells, n from 1 (no split) to 4.
#pragma once

#include "wall_layout/CLayoutData.h"

class SquareSplit {
 public:
  static constexpr int kMaxN = 4;
  // Notifications carry a sub-cell id in 16 bits; the sub-cells of window
  // 65 (66000 on) would arrive cut, so such windows are not split at all.
  static constexpr int kLastSplittableWnd = 64;

  static bool IsAllowed(int wnd, int n);
  static bool Apply(CLayoutData& model, int wnd, int n);
};
