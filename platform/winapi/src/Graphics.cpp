// GDI+ graphics: shapes, pictures and strings on a DC or a bitmap.
#include <cmath>

#include "GdiFontMap.h"
#include "GdiObjects.h"
#include "GraphicsAccess.h"

namespace Gdiplus {

using detail::Access;

namespace {

// Cairo takes channels from 0 to 1 with the colour not multiplied by alpha, so each byte is
// divided on its own: 51 becomes 0.2.
void SetSource(cairo_t* cr, const Color& c) {
  cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
}

bool Smooth(SmoothingMode m) {
  return m == SmoothingModeAntiAlias || m == SmoothingModeHighQuality || m == SmoothingModeAntiAlias8x4;
}

}  // namespace

// An unknown DC is an error and gets no context; the drawing methods then return status_. A known
// DC without a target still gets a context, so that calls on it succeed.
Graphics::Graphics(HDC hdc) {
  auto dc = gdi::FindDc(hdc);
  gdi::Target t;
  if (!dc) {
    status_ = InvalidParameter;
    return;
  }
  if (!gdi::GetTarget(*dc, t)) {
    // Nothing visible: drawing succeeds and changes nothing.
    Begin(nullptr, 0, 0, nullptr, 0);
    return;
  }
  // The clip pieces are in the coordinates of the surface, not of the DC, which is why Begin
  // applies them before it moves the origin.
  Begin(t.surface, t.originX, t.originY, t.pieces.data(), t.pieces.size());
}

Graphics::Graphics(Image* image) {
  cairo_surface_t* s = image ? Access::Surface(*image) : nullptr;
  if (!s) {
    status_ = InvalidParameter;
    return;
  }
  Begin(s, 0, 0, nullptr, 0);
}

// Creates the cairo context that the drawing methods share. A null surface selects a dummy one
// that shows nothing, and a count of 0 means that the whole surface may be drawn on.
void Graphics::Begin(void* surface, int originX, int originY, const RECT* clips, size_t count) {
  cairo_surface_t* s = static_cast<cairo_surface_t*>(surface);
  if (!s) {
    s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cr_ = cairo_create(s);
    // The context holds its own reference to the surface, so this one can be dropped at once.
    cairo_surface_destroy(s);
    // Clipping to an empty rectangle discards all later drawing, even on the single pixel of the
    // dummy surface.
    cairo_rectangle(static_cast<cairo_t*>(cr_), 0, 0, 0, 0);
    cairo_clip(static_cast<cairo_t*>(cr_));
    return;
  }
  cairo_t* cr = cairo_create(s);
  // The rectangles are collected into one path and clipped once, which allows their union. A clip
  // for each in turn would leave only their intersection.
  if (count > 0) {
    for (size_t i = 0; i < count; ++i) {
      cairo_rectangle(cr, clips[i].left, clips[i].top, clips[i].right - clips[i].left, clips[i].bottom - clips[i].top);
    }
    cairo_clip(cr);
  }
  // Must follow the clip: from here on, user coordinates are logical ones, and the clip rectangles
  // would be shifted by the origin.
  cairo_translate(cr, originX, originY);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cr_ = cr;
}

Graphics::~Graphics() {
  if (!cr_) return;
  cairo_t* cr = static_cast<cairo_t*>(cr_);
  // Finishes pending drawing, so that code reading the surface's pixels directly sees it. It has
  // to come before the destroy, which may release the surface.
  cairo_surface_flush(cairo_get_target(cr));
  cairo_destroy(cr);
}

// Takes effect on the context at once and stays until the next change. The other setters below
// only store a value that is read at drawing time.
Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  if (mode == SmoothingModeInvalid) return InvalidParameter;
  smoothing_ = mode;
  if (cr_) cairo_set_antialias(static_cast<cairo_t*>(cr_), Smooth(mode) ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  return Ok;
}

Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
  textHint_ = hint;
  return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  interpolation_ = mode;
  return Ok;
}

Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode) {
  pixelOffset_ = mode;
  return Ok;
}

Status Graphics::Clear(const Color& color) {
  if (!cr_) return status_;
  cairo_t* cr = static_cast<cairo_t*>(cr_);
  cairo_save(cr);
  // SOURCE replaces the pixels, alpha included. With the default operator, clearing to a fully
  // transparent colour would change nothing. The save and restore keep this operator from reaching
  // later drawing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetSource(cr, color);
  cairo_paint(cr);
  cairo_restore(cr);
  return Ok;
}

namespace {

// Pixel centres lie on whole numbers unless the offset mode says half.
double Offset(PixelOffsetMode m) { return (m == PixelOffsetModeHalf || m == PixelOffsetModeHighQuality) ? 0 : 0.5; }

// Strokes the path that the caller has already built in the context, and uses it up. Widths below
// 1 are raised to 1, so thin pens remain visible.
void StrokeWith(cairo_t* cr, const Pen& pen) {
  REAL w = std::max(Access::PenWidth(pen), 1.0f);
  cairo_set_line_width(cr, w);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // Lengths of dashes and gaps alternate, in multiples of the pen width: a dashed pen of width 2
  // draws 6 units and skips 2.
  static const double kDash[] = {3, 1}, kDot[] = {1, 1}, kDashDot[] = {3, 1, 1, 1},
                      kDashDotDot[] = {3, 1, 1, 1, 1, 1};
  const double* pattern = nullptr;
  int n = 0;
  switch (Access::PenDash(pen)) {
    case DashStyleDash: pattern = kDash; n = 2; break;
    case DashStyleDot: pattern = kDot; n = 2; break;
    case DashStyleDashDot: pattern = kDashDot; n = 4; break;
    case DashStyleDashDotDot: pattern = kDashDotDot; n = 6; break;
    default: break;
  }
  if (pattern) {
    double scaled[6];
    for (int i = 0; i < n; ++i) scaled[i] = pattern[i] * w;
    cairo_set_dash(cr, scaled, n, 0);
  } else {
    // The dash pattern stays in the context between calls, so a solid pen has to clear what an
    // earlier one left.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  SetSource(cr, Access::PenColor(pen));
  cairo_stroke(cr);
}

}  // namespace

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  if (!pen) return InvalidParameter;
  if (!cr_) return status_;
  cairo_t* cr = static_cast<cairo_t*>(cr_);
  // With an offset of 0.5, a vertical line of width 1 at x = 10 is centred on 10.5 and fills
  // exactly pixel column 10, instead of straddling columns 9 and 10.
  double o = Offset(pixelOffset_);
  cairo_move_to(cr, x1 + o, y1 + o);
  cairo_line_to(cr, x2 + o, y2 + o);
  StrokeWith(cr, *pen);
  return Ok;
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
  return DrawLine(pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2));
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height) {
  if (!pen || width < 0 || height < 0) return InvalidParameter;
  if (!cr_) return status_;
  cairo_t* cr = static_cast<cairo_t*>(cr_);
  double o = Offset(pixelOffset_);
  // The outline reaches one pixel further than a fill of the same size: x = 0 and width 10 put the
  // vertical edges of a 1-wide pen in columns 0 and 10, while the fill ends at column 9.
  cairo_rectangle(cr, x + o, y + o, width, height);
  StrokeWith(cr, *pen);
  return Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height) {
  return DrawRectangle(pen, REAL(x), REAL(y), REAL(width), REAL(height));
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
  Color c;
  // BrushColor also fails for a null brush, so this one test covers a missing brush and one that
  // is not solid.
  if (!detail::BrushColor(brush, c) || width < 0 || height < 0) return InvalidParameter;
  if (!cr_) return status_;
  cairo_t* cr = static_cast<cairo_t*>(cr_);
  // Hard-edged fills cover the pixels x .. x+w-1; smoothed ones have their
  // edges on pixel centres, so the border pixels come out half covered.
  double o = Smooth(smoothing_) ? Offset(pixelOffset_) : 0;
  cairo_rectangle(cr, x + o, y + o, width, height);
  SetSource(cr, c);
  cairo_fill(cr);
  return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
  return FillRectangle(brush, REAL(x), REAL(y), REAL(width), REAL(height));
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path) {
  Color c;
  if (!detail::BrushColor(brush, c) || !path) return InvalidParameter;
  if (!cr_) return status_;
  cairo_t* cr = static_cast<cairo_t*>(cr_);
  // The path lives in its own context, so it is copied over as user coordinates and then follows
  // this context's origin. The GraphicsPath is left unchanged and can be filled again.
  cairo_path_t* p = cairo_copy_path(Access::Context(*path));
  cairo_new_path(cr);
  cairo_append_path(cr, p);
  cairo_path_destroy(p);
  SetSource(cr, c);
  cairo_fill(cr);
  return Ok;
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit,
                           const void*) {
  cairo_surface_t* s = image ? Access::Surface(*image) : nullptr;
  if (!s || srcWidth <= 0 || srcHeight <= 0) return InvalidParameter;
  // An empty destination is not an error: nothing is drawn and the current status is returned.
  if (!cr_ || dest.Width == 0 || dest.Height == 0) return status_;
  cairo_t* cr = static_cast<cairo_t*>(cr_);
  cairo_save(cr);
  // The clip is what bounds the image, because the paint below has no limits of its own and the
  // padded source extends without end.
  cairo_rectangle(cr, dest.X, dest.Y, dest.Width, dest.Height);
  cairo_clip(cr);
  cairo_translate(cr, dest.X, dest.Y);
  // Maps source pixels to the destination from its top-left corner. Drawing 32 source pixels from
  // srcX = 16 into a width of 64 scales by 2, so source column 16 starts at dest.X and column 47
  // ends at dest.X + 64.
  cairo_scale(cr, double(dest.Width) / srcWidth, double(dest.Height) / srcHeight);
  cairo_set_source_surface(cr, s, -srcX, -srcY);
  // Without scaling, each source pixel meets one target pixel, so the nearest filter copies
  // exactly and smoothing could only blur.
  bool same = dest.Width == srcWidth && dest.Height == srcHeight;
  cairo_pattern_set_filter(cairo_get_source(cr),
                           (same || interpolation_ == InterpolationModeNearestNeighbor) ? CAIRO_FILTER_NEAREST
                                                                                        : CAIRO_FILTER_GOOD);
  // When scaling, the filter also samples beyond the image's edge. Repeating the edge pixels keeps
  // the borders from fading into transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
  return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
  // Checked here because the size is read from the image before the full overload can do its own
  // check.
  if (!image || !Access::Surface(*image)) return InvalidParameter;
  return DrawImage(image, Rect(x, y, width, height), 0, 0, INT(image->GetWidth()), INT(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  if (!image || !Access::Surface(*image)) return InvalidParameter;
  return DrawImage(image, x, y, INT(image->GetWidth()), INT(image->GetHeight()));
}

// Coordinates are rounded to whole pixels, halves away from zero: 2.5 becomes 3 and -2.5 becomes
// -3.
Status Graphics::DrawImage(Image* image, REAL x, REAL y) { return DrawImage(image, INT(std::lround(x)), INT(std::lround(y))); }

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height) {
  return DrawImage(image, INT(std::lround(x)), INT(std::lround(y)), INT(std::lround(width)), INT(std::lround(height)));
}

Status Graphics::DrawString(const wchar_t* text, INT length, const Font* font, const RectF& layoutRect,
                            const StringFormat* format, const Brush* brush) {
  Color c;
  if (!text || !font || font->GetLastStatus() != Ok || !detail::BrushColor(brush, c)) return InvalidParameter;
  if (!cr_) return status_;
  cairo_t* cr = static_cast<cairo_t*>(cr_);
  PangoFontDescription* fd = detail::Describe(Access::FamilyOf(*font), font->GetStyle(), detail::EmPixels(*font));
  // The first argument is false only for the two single-bit hints; every other hint passes true.
  gdi::SetTextMode(textHint_ != TextRenderingHintSingleBitPerPixel &&
                       textHint_ != TextRenderingHintSingleBitPerPixelGridFit,
                   false);
  double x = 0, y = 0;
  // Only a box without width and height counts as a point. If one side is positive, the other is
  // merely unbounded.
  bool atPoint = layoutRect.Width <= 0 && layoutRect.Height <= 0;
  PangoLayout* layout = detail::PlaceText(text, length, fd, format, layoutRect, atPoint, x, y);
  pango_font_description_free(fd);
  if (font->GetStyle() & (FontStyleUnderline | FontStyleStrikeout)) {
    // The list takes over each inserted attribute, and the layout keeps its own reference to the
    // list, so the unref leaves nothing to free later.
    PangoAttrList* attrs = pango_attr_list_new();
    if (font->GetStyle() & FontStyleUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font->GetStyle() & FontStyleStrikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  cairo_save(cr);
  // Clipping needs both sides to be positive, since a side of 0 means unbounded and clipping to it
  // would hide the text.
  bool clip = !(format && (format->GetFormatFlags() & StringFormatFlagsNoClip));
  if (clip && layoutRect.Width > 0 && layoutRect.Height > 0) {
    cairo_rectangle(cr, layoutRect.X, layoutRect.Y, layoutRect.Width, layoutRect.Height);
    cairo_clip(cr);
  }
  // The layout was made apart from this context, so it takes over the context's transformation and
  // font options and is told to lay itself out again.
  pango_cairo_update_context(cr, pango_layout_get_context(layout));
  pango_layout_context_changed(layout);
  SetSource(cr, c);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
  return Ok;
}

Status Graphics::DrawString(const wchar_t* text, INT length, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush) {
  // Zero width and height make the full overload treat the origin as a point: no wrapping and no
  // clipping, with alignment around it.
  return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), format, brush);
}

Status Graphics::DrawString(const wchar_t* text, INT length, const Font* font, const PointF& origin, const Brush* brush) {
  return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, brush);
}

}  // namespace Gdiplus
