// StretchDIBits and the pixels behind a DC: the ways a decoder's frames reach a window.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GdiObjects.h"
#include "winapi/DcPixels.h"

using gdi::Dc;
using gdi::Target;

namespace {

// One source row as 32-bit pixels, whatever the DIB's depth.
const uint32_t* SourceRow(const uint8_t* bits, size_t rowBytes, int height, bool bottomUp, int bpp, int sy,
                          std::vector<uint32_t>& scratch) {
  // `sy` counts rows from the top of the picture. A bottom-up DIB stores its last row first, so
  // with height 4, `sy` 0 reads stored row 3.
  const uint8_t* row = bits + rowBytes * size_t(bottomUp ? height - 1 - sy : sy);
  // A 32-bit row is used in place, so `scratch` may be empty for that depth.
  if (bpp == 32) return reinterpret_cast<const uint32_t*>(row);
  // `scratch` is one DIB row wide. The three bytes land in the low 24 bits in stored order and the
  // top byte stays 0; the caller sets it.
  for (size_t i = 0; i < scratch.size(); ++i) {
    const uint8_t* p = row + i * 3;
    scratch[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
  }
  // The next 24-bit row overwrites this buffer, so the result must be used before the next call.
  return scratch.data();
}

}  // namespace

// Nearest-neighbour copy, walking the visible destination pixels and looking up the source pixel
// for each. Unsupported arguments or an unknown DC give 0; a valid call with nothing visible still
// reports `srcHeight`.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (info == nullptr || bits == nullptr || usage != DIB_RGB_COLORS || rop != SRCCOPY) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int bpp = h.biBitCount;
  // The lower bound on `biHeight` also keeps the negation below from overflowing.
  if (h.biCompression != BI_RGB || (bpp != 24 && bpp != 32) || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biWidth > 16384 || h.biHeight > 16384 || h.biHeight < -16384) {
    return 0;
  }
  int dibW = h.biWidth, dibH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  bool bottomUp = h.biHeight > 0;
  // The source part must lie inside the DIB; a negative size mirrors nothing here.
  if (srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0 || srcX < 0 || srcY < 0 ||
      srcX + srcWidth > dibW || srcY + srcHeight > dibH) {
    return 0;
  }
  auto dc = gdi::FindDc(hdc);
  if (!dc) return 0;
  Target t;
  if (!gdi::GetTarget(*dc, t)) return srcHeight;
  RECT d{x + t.originX, y + t.originY, x + width + t.originX, y + height + t.originY};
  RECT cut{std::max(d.left, t.clip.left), std::max(d.top, t.clip.top), std::min(d.right, t.clip.right),
           std::min(d.bottom, t.clip.bottom)};
  if (cut.right <= cut.left || cut.bottom <= cut.top) return srcHeight;
  // DIB rows are padded to four bytes: a 24-bit row of 5 pixels has 15 bytes and takes 16.
  size_t rowBytes = (size_t(dibW) * size_t(bpp / 8) + 3) & ~size_t(3);
  const auto* base = static_cast<const uint8_t*>(bits);
  std::vector<uint32_t> scratch(bpp == 24 ? size_t(dibW) : 0);
  // Source column of every destination column, computed once.
  std::vector<int> columns(size_t(cut.right - cut.left));
  // The offset is taken from `d.left`, not from the clipped edge, so clipping does not shift the
  // picture. With 320 source columns over 640, destination offset 101 reads column 50.
  for (int dx = cut.left; dx < cut.right; ++dx) {
    columns[size_t(dx - cut.left)] = srcX + int((int64_t(dx - d.left) * srcWidth) / width);
  }
  // Equal widths make the columns consecutive, so the first one is enough to find the rest. Rows
  // may still be scaled.
  bool identity = srcWidth == width;
  for (int dy = cut.top; dy < cut.bottom; ++dy) {
    int sy = srcY + int((int64_t(dy - d.top) * srcHeight) / height);
    const uint32_t* src = SourceRow(base, rowBytes, dibH, bottomUp, bpp, sy, scratch);
    uint32_t* out = t.pixels + size_t(dy) * t.stride + cut.left;
    if (identity) {
      const uint32_t* from = src + columns[0];
      // The top byte is forced to 0xFF because the source's fourth byte need not hold an opaque
      // alpha.
      for (size_t i = 0; i < columns.size(); ++i) out[i] = from[i] | 0xFF000000u;
    } else {
      for (size_t i = 0; i < columns.size(); ++i) out[i] = src[columns[i]] | 0xFF000000u;
    }
  }
  // The pixels were written behind cairo's back, so it must be told before it uses the surface
  // again.
  gdi::Touched(t);
  return srcHeight;
}

namespace winapi {

namespace {

// The area in the target's pixels when all of it lies in one drawable piece.
bool WholeInTarget(const gdi::Target& t, const RECT& area, RECT& out) {
  // In 64 bits: an area at the ends of the int range does not wrap round.
  const int64_t left = int64_t(area.left) + t.originX, top = int64_t(area.top) + t.originY;
  const int64_t right = int64_t(area.right) + t.originX, bottom = int64_t(area.bottom) + t.originY;
  // The range test has to precede the narrowing to LONG, and empty or inverted areas are refused
  // with it.
  if (right <= left || bottom <= top || left < INT32_MIN || top < INT32_MIN || right > INT32_MAX ||
      bottom > INT32_MAX) {
    return false;
  }
  out = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
  // One piece must hold the whole area: the caller gets a plain pointer and stride and cannot step
  // around a gap. An area spanning two pieces is refused even if they cover it together.
  return std::any_of(t.pieces.begin(), t.pieces.end(), [&](const RECT& p) {
    return out.left >= p.left && out.top >= p.top && out.right <= p.right && out.bottom <= p.bottom;
  });
}

}  // namespace

// Gives direct access to the pixels of `area`, with the stride in bytes. On false the outputs are
// untouched. No reference is kept for the caller, so the DC and its surface must stay alive until
// drawing ends with EndDcPixels.
bool BeginDcPixels(HDC hdc, const RECT& area, uint8_t** bits, int* stride) {
  auto dc = gdi::FindDc(hdc);
  Target t;
  RECT d{};
  if (!dc || bits == nullptr || stride == nullptr || !gdi::GetTarget(*dc, t) || !WholeInTarget(t, area, d)) return false;
  *bits = reinterpret_cast<uint8_t*>(t.pixels + size_t(d.top) * size_t(t.stride) + size_t(d.left));
  *stride = t.stride * 4;
  return true;
}

// The rectangle is worked out afresh from the DC's present state, so origin, clip and selected
// bitmap must be the same as at BeginDcPixels.
void EndDcPixels(HDC hdc, const RECT& area) {
  auto dc = gdi::FindDc(hdc);
  Target t;
  RECT d{};
  if (!dc || !gdi::GetTarget(*dc, t) || !WholeInTarget(t, area, d)) return;
  cairo_surface_mark_dirty_rectangle(t.surface, d.left, d.top, d.right - d.left, d.bottom - d.top);
}

}  // namespace winapi
