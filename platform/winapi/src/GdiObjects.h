// The objects behind GDI handles and the table that hands them out.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "winapi/gdi.h"

namespace gdi {

enum class Kind { Bitmap, Pen, Brush, Font, Dc };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  int selections = 0;  // DCs that hold it; guarded by the table lock
  HGDIOBJ handle = 0;
};

// A 32-bit surface; compatible bitmaps are opaque (cairo RGB24), bitmaps that
// come from images with transparency keep their alpha (ARGB32).
struct Bitmap : Object {
  Bitmap(int w, int h, bool alpha);
  ~Bitmap() override;
  cairo_surface_t* surface = nullptr;
  int width = 0;
  int height = 0;
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  bool null = false;
  COLORREF color = 0;
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  LOGFONTA lf{};
};

// What a DC draws into: the pixels of a surface, where its logical origin
// lies on it and the part it may touch (device pixels).
struct Target {
  cairo_surface_t* surface = nullptr;
  uint32_t* pixels = nullptr;
  int stride = 0;  // in pixels
  int width = 0;
  int height = 0;
  int originX = 0;
  int originY = 0;
  RECT clip{};  // device pixels, already inside the surface
  // The parts of the clip that may be drawn: the clip less the rectangles
  // the window's clip styles leave out (children, higher siblings). They do
  // not overlap.
  std::vector<RECT> pieces;
};

struct DcState {
  std::shared_ptr<Bitmap> bitmap;
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  COLORREF textColor = 0;
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  POINT pos{0, 0};
  POINT viewport{0, 0};
  bool hasClip = false;
  RECT clip{};  // logical, when hasClip
};

// A device context. A memory DC draws into its selected bitmap; a window DC
// draws into a part of its top-level window's canvas given by the provider.
struct Dc : Object {
  Dc() : Object(Kind::Dc) {}
  ~Dc() override;
  DcState state;
  std::vector<DcState> saved;
  bool memory = true;
  // Window DCs: the canvas surface (referenced), where the window's client
  // area lies on it and the visible part of it.
  cairo_surface_t* canvas = nullptr;
  POINT canvasOrigin{0, 0};
  RECT canvasVisible{};
  std::vector<RECT> canvasExcluded;  // canvas pixels the window may not touch
  HWND hwnd = 0;
};

// Handle table.
HGDIOBJ Insert(std::shared_ptr<Object> obj);
std::shared_ptr<Object> Find(HGDIOBJ h);
template <class T>
std::shared_ptr<T> FindAs(HGDIOBJ h, Kind k) {
  auto o = Find(h);
  if (!o || o->kind != k) return nullptr;
  return std::static_pointer_cast<T>(o);
}
std::shared_ptr<Dc> FindDc(HDC h);
bool Erase(HGDIOBJ h);

std::shared_ptr<Bitmap> DefaultBitmap();
std::shared_ptr<Pen> StockPen(int index);
std::shared_ptr<Brush> StockBrush(int index);
std::shared_ptr<Font> StockFont();

// Creates a DC over a window canvas; used by the window painting code.
HDC CreateCanvasDc(HWND hwnd, cairo_surface_t* canvas, POINT origin, RECT visible,
                   std::vector<RECT> excluded = {});

// The drawing target of a DC as it stands; false when it has nothing to
// draw into or nothing of it is visible.
bool GetTarget(Dc& dc, Target& t);
// A cairo context on the target, translated to the logical origin and
// clipped. The caller destroys it.
cairo_t* CreateContext(const Target& t);
// Marks the pixels written directly as changed.
void Touched(const Target& t);

inline uint32_t ToPixel(COLORREF c) {
  return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF FromPixel(uint32_t p) {
  return RGB(BYTE((p >> 16) & 0xFF), BYTE((p >> 8) & 0xFF), BYTE(p & 0xFF));
}

// Whether the device pixel may be drawn.
bool InTarget(const Target& t, int x, int y);
// `area` (device pixels) less what the target may not touch, in pieces.
std::vector<RECT> CutToTarget(const Target& t, const RECT& area);

// Fills the device rectangle (already in device pixels) cut to the clip.
void FillDevice(const Target& t, int l, int top, int r, int b, uint32_t px);

}  // namespace gdi
