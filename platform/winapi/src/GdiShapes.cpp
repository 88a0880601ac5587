// Pixel-exact shapes and copies: lines, rectangles, fills, pixels, blits.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "GdiObjects.h"

using namespace gdi;

namespace {

// Dash patterns of one-pixel pens, in pixels on, off, on, off ...
struct Pattern {
  const int* runs;
  int count;
};
// The run counts are even, so the parity of the run index still tells on from off after a wrap; an
// odd count would swap them on each pass. In kDashDot the cycle is 9 on, 6 off, 3 on, 6 off, 24
// pixels in all.
constexpr int kDash[] = {18, 6};
constexpr int kDot[] = {3, 3};
constexpr int kDashDot[] = {9, 6, 3, 6};
constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};

Pattern PatternOf(int style) {
  switch (style) {
    case PS_DASH: return {kDash, 2};
    case PS_DOT: return {kDot, 2};
    case PS_DASHDOT: return {kDashDot, 4};
    case PS_DASHDOTDOT: return {kDashDotDot, 6};
    // Null runs mean a solid line: Plot then skips the dash bookkeeping altogether.
    default: return {nullptr, 0};
  }
}

// Draws lines of one pen; the dash position runs on from segment to segment,
// as along one figure.
class PenStroker {
 public:
  // The stroker keeps references to the target and to the pen inside the state, so both must
  // outlive it. Dashes apply to pens of width 1; a wider pen gets the empty pattern and is drawn
  // solid.
  PenStroker(const Target& t, const DcState& s)
      : t_(t), pen_(*s.pen), ink_(ToPixel(s.pen->color)), bk_(ToPixel(s.bkColor)),
        opaque_(s.bkMode == OPAQUE), pattern_(pen_.width == 1 ? PatternOf(pen_.style) : Pattern{}) {}

  // A segment from (x0, y0) to (x1, y1) in logical pixels, last pixel left out.
  void Segment(int x0, int y0, int x1, int y1) {
    // LineTo does not look at the pen style itself, so this test is what keeps a null pen from
    // drawing.
    if (pen_.style == PS_NULL) return;
    x0 += t_.originX; x1 += t_.originX;
    y0 += t_.originY; y1 += t_.originY;
    // Bresenham's line, with dy kept negative so one error term serves all directions. From (0, 0)
    // to (5, 2) err starts at 5 - 2 = 3 and the pixels are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The end is tested before plotting, so the last pixel stays out and a segment of no length
    // draws nothing.
    while (x0 != x1 || y0 != y1) {
      Plot(x0, y0);
      int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += sx; }
      if (e2 <= dx) { err += dx; y0 += sy; }
    }
  }

 private:
  // Puts one pen dab on the line. The run position advances for gap pixels too, also when nothing
  // is drawn for them, and the on/off state is read before advancing, so the pixel that completes
  // a run still belongs to it.
  void Plot(int x, int y) {
    uint32_t px = ink_;
    if (pattern_.runs) {
      bool on = (run_ % 2) == 0;
      if (++inRun_ >= pattern_.runs[run_]) {
        inRun_ = 0;
        run_ = (run_ + 1) % pattern_.count;
      }
      if (!on) {
        // With a transparent background the gap keeps what was there; otherwise it is painted in
        // the background colour.
        if (!opaque_) return;
        px = bk_;
      }
    }
    // A square dab around the point: width 3 at x = 10 covers 9 to 11, width 2 covers 9 and 10.
    // FillDevice cuts it to the clip, so lines may run outside the target.
    int w = pen_.width;
    int a = x - w / 2, b = y - w / 2;
    FillDevice(t_, a, b, a + w, b + w, px);
  }

  const Target& t_;
  // Must stay declared ahead of pattern_, whose initializer reads pen_; members are initialized in
  // declaration order.
  const Pen& pen_;
  uint32_t ink_, bk_;
  bool opaque_;
  Pattern pattern_;
  int run_ = 0;
  int inRun_ = 0;
};

// Leaves dc set even when it returns false, so callers can tell an unknown handle (dc null) from a
// valid DC with nothing to draw into.
bool Prepare(HDC hdc, std::shared_ptr<Dc>& dc, Target& t) {
  dc = FindDc(hdc);
  return dc && GetTarget(*dc, t);
}

// Device rectangle of a logical one.
RECT ToDevice(const Target& t, int l, int top, int r, int b) {
  return RECT{l + t.originX, top + t.originY, r + t.originX, b + t.originY};
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.pos;
  dc->state.pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  std::shared_ptr<Dc> dc;
  Target t;
  dc = FindDc(hdc);
  if (!dc) return FALSE;
  POINT from = dc->state.pos;
  // The position moves before the target is looked up, so a line in a DC with nothing visible
  // still sets the start of the next one.
  dc->state.pos = POINT{x, y};
  if (!GetTarget(*dc, t)) return TRUE;
  PenStroker(t, dc->state).Segment(from.x, from.y, x, y);
  Touched(t);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  std::shared_ptr<Dc> dc;
  Target t;
  dc = FindDc(hdc);
  if (!dc) return FALSE;
  if (!GetTarget(*dc, t)) return TRUE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left < 1 || bottom - top < 1) return TRUE;
  // The interior: one pixel short on the right and bottom, then the frame on
  // the outline (l, t)-(r-1, b-1) over it.
  if (!dc->state.brush->null) {
    // With Rectangle(0, 0, 10, 5) this fills columns 0 to 8 and rows 0 to 3. The frame adds column
    // 9 and row 4, so with a null pen the shape stays one pixel smaller each way.
    RECT d = ToDevice(t, left, top, right - 1, bottom - 1);
    FillDevice(t, d.left, d.top, d.right, d.bottom, ToPixel(dc->state.brush->color));
  }
  if (dc->state.pen->style != PS_NULL) {
    PenStroker s(t, dc->state);
    int r = right - 1, b = bottom - 1;
    // An outline one pixel wide or high is a single line. Its end is pushed one further because
    // Segment leaves the last pixel out: Rectangle(2, 3, 3, 7) draws (2, 3) to (2, 7), rows 3 to
    // 6. For one single pixel that segment is empty and the next line draws it.
    if (r == left || b == top) {
      s.Segment(left, top, r + (r == left ? 0 : 1), b + (b == top ? 0 : 1));
      if (r == left && b == top) s.Segment(left, top, left + 1, top);
    } else {
      // Each side leaves its end corner to the side that follows, so every corner is plotted once
      // and the dashes run on around the frame.
      s.Segment(left, top, r, top);
      s.Segment(r, top, r, b);
      s.Segment(r, b, left, b);
      s.Segment(left, b, left, top);
    }
  }
  Touched(t);
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  std::shared_ptr<Dc> dc;
  Target t;
  auto br = FindAs<Brush>(brush, Kind::Brush);
  if (!rect || !br) return 0;
  // A valid DC with nothing visible counts as success, an unknown one as failure. A null brush
  // below succeeds too, without painting.
  if (!Prepare(hdc, dc, t)) return dc ? 1 : 0;
  if (!br->null) {
    RECT d = ToDevice(t, rect->left, rect->top, rect->right, rect->bottom);
    FillDevice(t, d.left, d.top, d.right, d.bottom, ToPixel(br->color));
    Touched(t);
  }
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  std::shared_ptr<Dc> dc;
  Target t;
  auto br = FindAs<Brush>(brush, Kind::Brush);
  if (!rect || !br) return 0;
  if (!Prepare(hdc, dc, t)) return dc ? 1 : 0;
  // An empty rectangle must stop here: with a width of 0 the left strip would still cover one
  // column.
  if (br->null || rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  RECT d = ToDevice(t, rect->left, rect->top, rect->right, rect->bottom);
  uint32_t px = ToPixel(br->color);
  // Four strips one pixel thick, lying inside the rectangle because right and bottom are
  // exclusive. The corners are written twice in the same colour.
  FillDevice(t, d.left, d.top, d.right, d.top + 1, px);
  FillDevice(t, d.left, d.bottom - 1, d.right, d.bottom, px);
  FillDevice(t, d.left, d.top, d.left + 1, d.bottom, px);
  FillDevice(t, d.right - 1, d.top, d.right, d.bottom, px);
  Touched(t);
  return 1;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  std::shared_ptr<Dc> dc;
  Target t;
  if (!Prepare(hdc, dc, t)) return CLR_INVALID;
  x += t.originX;
  y += t.originY;
  // Guards the index below, and makes a clipped pixel report CLR_INVALID just like a missing
  // target.
  if (!InTarget(t, x, y)) return CLR_INVALID;
  t.pixels[size_t(y) * t.stride + x] = ToPixel(color);
  Touched(t);
  return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  std::shared_ptr<Dc> dc;
  Target t;
  if (!Prepare(hdc, dc, t)) return CLR_INVALID;
  x += t.originX;
  y += t.originY;
  if (!InTarget(t, x, y)) return CLR_INVALID;
  // FromPixel drops the alpha byte, so the result holds red, green and blue alone.
  return FromPixel(t.pixels[size_t(y) * t.stride + x]);
}

namespace {

struct Blit {
  Target& dt;
  Target& st;
  // The whole destination before cutting. Source positions are worked out from its corner, so
  // every piece reads the part that belongs to it.
  RECT d;  // destination, device pixels
  int sx0, sy0, srcWidth, srcHeight;
  const uint32_t* base;  // the source pixels (a copy when they share a surface)
};

// A plain copy into one piece of the destination; source rows outside the
// source are left alone.
void CopyPiece(const Blit& b, const RECT& cut) {
  bool opaque = cairo_image_surface_get_format(b.dt.surface) == CAIRO_FORMAT_RGB24;
  int n = int(cut.right - cut.left);
  std::vector<uint32_t> row(static_cast<size_t>(n));
  auto copyRow = [&](int dy) {
    int sy = b.sy0 + (dy - b.d.top);
    if (sy < 0 || sy >= b.st.height) return;
    int sx = b.sx0 + (cut.left - b.d.left);
    // Cuts the row to the source's width. With sx = -2, n = 10 and a source 5 wide, lo is 2 and hi
    // is 7: five pixels are copied from source column 0, and the rest of the destination row keeps
    // its content.
    int lo = std::max(0, -sx), hi = std::min(n, b.st.width - sx);
    if (lo >= hi) return;
    const uint32_t* src = b.base + size_t(sy) * b.st.stride + sx + lo;
    // The row goes through a buffer, so a sideways overlap within one row cannot overwrite pixels
    // still to be read.
    std::memcpy(row.data(), src, size_t(hi - lo) * 4);
    uint32_t* out = b.dt.pixels + size_t(dy) * b.dt.stride + cut.left + lo;
    if (opaque) {
      for (int i = 0; i < hi - lo; ++i) out[i] = row[size_t(i)] | 0xFF000000u;
    } else {
      std::memcpy(out, row.data(), size_t(hi - lo) * 4);
    }
  };
  // Rows in the order that keeps an overlapping copy on one surface right.
  bool down = !(b.base == b.st.pixels && b.dt.surface == b.st.surface && b.sy0 < b.d.top);
  // When the image moves down on its own surface, rows go bottom up. Moving it by one row top down
  // would write row 1 from row 0 and then read that changed row 1 for row 2.
  if (down) {
    for (int dy = cut.top; dy < cut.bottom; ++dy) copyRow(dy);
  } else {
    for (int dy = cut.bottom - 1; dy >= cut.top; --dy) copyRow(dy);
  }
}

// Nearest pixel, as colour-on-colour stretching does.
void StretchPiece(const Blit& b, const RECT& cut) {
  bool opaque = cairo_image_surface_get_format(b.dt.surface) == CAIRO_FORMAT_RGB24;
  int width = b.d.right - b.d.left, height = b.d.bottom - b.d.top;
  for (int dy = cut.top; dy < cut.bottom; ++dy) {
    // Scales the offset, rounding down; 64 bits keep the product from overflowing. Two source
    // pixels stretched to four give offsets 0, 0, 1, 1; four shrunk to two give 0 and 2.
    // StretchBlt has already turned away sizes of zero, which would divide by zero here.
    int sy = b.sy0 + int((int64_t(dy - b.d.top) * b.srcHeight) / height);
    if (sy < 0 || sy >= b.st.height) continue;
    uint32_t* out = b.dt.pixels + size_t(dy) * b.dt.stride;
    for (int dx = cut.left; dx < cut.right; ++dx) {
      int sx = b.sx0 + int((int64_t(dx - b.d.left) * b.srcWidth) / width);
      if (sx < 0 || sx >= b.st.width) continue;
      uint32_t p = b.base[size_t(sy) * b.st.stride + sx];
      out[dx] = opaque ? (p | 0xFF000000u) : p;
    }
  }
}

}  // namespace

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  std::shared_ptr<Dc> ddc, sdc;
  Target dt, st;
  if (!FindDc(dst)) return FALSE;
  // These two need no source, so they are handled before src is looked up and it may be null.
  if (rop == BLACKNESS || rop == WHITENESS) {
    if (!Prepare(dst, ddc, dt)) return TRUE;
    RECT d = ToDevice(dt, x, y, x + width, y + height);
    FillDevice(dt, d.left, d.top, d.right, d.bottom, rop == BLACKNESS ? 0xFF000000u : 0xFFFFFFFFu);
    Touched(dt);
    return TRUE;
  }
  if (rop != SRCCOPY || !FindDc(src)) return FALSE;
  // Zero or negative sizes draw nothing but report success; mirrored copies are not done.
  if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return TRUE;
  if (!Prepare(dst, ddc, dt) || !Prepare(src, sdc, st)) return TRUE;
  RECT d = ToDevice(dt, x, y, x + width, y + height);
  std::vector<RECT> cuts = CutToTarget(dt, d);
  if (cuts.empty()) return TRUE;
  bool plain = srcWidth == width && srcHeight == height;
  // A copy within one surface reads the source before any of it is written,
  // unless one plain piece can order its rows instead.
  std::vector<uint32_t> copy;
  const uint32_t* base = st.pixels;
  // Several pieces cannot share one safe row order, since one piece may overwrite what a later one
  // reads, and stretching has no such order. The snapshot must live until the loop below ends,
  // because the blit points into it.
  if (dt.surface == st.surface && (!plain || cuts.size() > 1)) {
    copy.assign(st.pixels, st.pixels + size_t(st.stride) * st.height);
    base = copy.data();
  }
  Blit blit{dt, st, d, srcX + st.originX, srcY + st.originY, srcWidth, srcHeight, base};
  for (const RECT& cut : cuts) plain ? CopyPiece(blit, cut) : StretchPiece(blit, cut);
  Touched(dt);
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  // Equal sizes make StretchBlt take the plain row copy.
  return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}
