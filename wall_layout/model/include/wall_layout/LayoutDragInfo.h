// A finished mouse gesture in layout-window pixels: press point and release
// point. Equal points make a click.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "wall_layout/LayoutRect.h"

struct LayoutDragInfo {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;

  bool IsClick() const { return x0 == x1 && y0 == y1; }
  LayoutRect Rect() const {
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
  }
};
