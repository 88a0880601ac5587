// What the GDI+ classes share inside the layer.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

#include "winapi/gdiplus.h"

namespace Gdiplus::detail {

struct Access {
  static cairo_surface_t* Surface(const Image& i) { return static_cast<cairo_surface_t*>(i.surface_); }
  static void SetSurface(Image& i, cairo_surface_t* s) {
    i.surface_ = s;
    i.status_ = s ? Ok : (i.status_ == Ok ? GenericError : i.status_);
  }
  static void SetStatus(Image& i, Status s) { i.status_ = s; }
  static cairo_t* Context(const Graphics& g) { return static_cast<cairo_t*>(g.cr_); }
  static cairo_t* Context(const GraphicsPath& p) { return static_cast<cairo_t*>(p.context_); }
  static const Pen& Of(const Pen& p) { return p; }
  static Color PenColor(const Pen& p) { return p.color_; }
  static REAL PenWidth(const Pen& p) { return p.width_; }
  static DashStyle PenDash(const Pen& p) { return p.dash_; }
  static const char* FamilyUtf8(const FontFamily& f) { return f.utf8_ ? f.utf8_ : ""; }
  static const FontFamily& FamilyOf(const Font& f) { return f.family_; }
  static const StringFormat& Format(const StringFormat& f) { return f; }
  static INT Flags(const StringFormat& f) { return f.flags_; }
  static StringAlignment Align(const StringFormat& f) { return f.align_; }
  static StringAlignment LineAlign(const StringFormat& f) { return f.lineAlign_; }
  static StringTrimming Trimming(const StringFormat& f) { return f.trimming_; }
  static TextRenderingHint TextHint(const Graphics& g) { return g.textHint_; }
};

// Brushes draw with one colour here: solid brushes are the only kind.
bool BrushColor(const Brush* brush, Color& out);

// The em size of a font in pixels.
double EmPixels(const Font& font);

// A pango description for a family, style and em size in pixels; the caller frees it.
PangoFontDescription* Describe(const FontFamily& family, INT style, double emPixels);

// A layout of wide text placed for a format: in a rectangle (width or
// height 0 means unbounded) or at a point. Gives the top-left corner.
PangoLayout* PlaceText(const wchar_t* text, INT length, PangoFontDescription* font, const StringFormat* format,
                       const RectF& box, bool atPoint, double& x, double& y);

// UTF-8 from wide text of that length (-1: up to the terminator).
std::string WideToUtf8Text(const wchar_t* text, INT length);

}  // namespace Gdiplus::detail
