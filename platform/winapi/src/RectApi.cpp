// Rectangle helpers.
#include <algorithm>

#include "winapi/winuser.h"

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

// Null counts as empty, and so does a rectangle with its edges reversed or equal.
BOOL IsRectEmpty(const RECT* rect) {
  return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

// Left and top belong to the rectangle, right and bottom do not: {0, 0, 10, 10} holds (9, 9) but
// not (10, 10).
BOOL PtInRect(const RECT* rect, POINT pt) {
  return rect != nullptr && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom
             ? TRUE
             : FALSE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

// Each side moves, so the width changes by twice dx. Negative values shrink, and may leave the
// rectangle empty.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Worked out in a local first, so out may be the same rectangle as a or b, as
  // EnumDisplayMonitors uses it.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // Rectangles that only share an edge do not intersect: {0, 0, 10, 10} and {10, 0, 20, 10} give
  // left = right = 10.
  if (IsRectEmpty(&r)) {
    SetRectEmpty(out);
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  // An empty rectangle adds nothing, wherever it lies; otherwise {0, 0, 0, 0} would stretch every
  // union to the origin.
  if (IsRectEmpty(a)) {
    *out = *b;
  } else if (IsRectEmpty(b)) {
    *out = *a;
  } else {
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return IsRectEmpty(out) ? FALSE : TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  // Edges are compared one by one, so two empty rectangles at different places are unequal, and a
  // null is equal to nothing, not even another null.
  return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
                 a->bottom == b->bottom
             ? TRUE
             : FALSE;
}

BOOL CopyRect(LPRECT out, const RECT* in) {
  if (out == nullptr || in == nullptr) return FALSE;
  *out = *in;
  return TRUE;
}
