// A rectangle as x, y, width, height, in cells, sub-grid units or pixels.
#pragma once

#include <cmath>

struct LayoutRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int Right() const { return x + width; }
  int Bottom() const { return y + height; }

  // A point on a border line belongs to neither neighbour.
  bool ContainsStrictly(int px, int py) const {
    return x < px && px < x + width && y < py && py < y + height;
  }

  // Centre distance against half the summed sizes, in floating point, so
  // that rectangles which only touch do not overlap.
  bool Overlaps(const LayoutRect& o) const {
    const double dx = std::fabs((x + width / 2.0) - (o.x + o.width / 2.0));
    const double dy = std::fabs((y + height / 2.0) - (o.y + o.height / 2.0));
    return dx < (width + o.width) / 2.0 && dy < (height + o.height) / 2.0;
  }
};

inline bool operator==(const LayoutRect& a, const LayoutRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
