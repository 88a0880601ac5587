// GDI+ paths: text outlines and rectangles, and the box around them.
#include <cmath>

#include "GdiFontMap.h"
#include "GraphicsAccess.h"

namespace Gdiplus {

GraphicsPath::GraphicsPath() {
  // Paths need a context but no pixels. The surface is unbounded: text
  // outlines leave out glyphs that lie outside their surface.
  cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
  context_ = cairo_create(s);
  // The context keeps the recording surface alive until the destructor destroys the context.
  cairo_surface_destroy(s);
}

GraphicsPath::~GraphicsPath() { cairo_destroy(static_cast<cairo_t*>(context_)); }

// Adds the glyph outlines to what the path already holds; shapes gather until Reset. The em size
// is taken as pixels, with no conversion of units.
Status GraphicsPath::AddString(const wchar_t* text, INT length, const FontFamily* family, INT style, REAL emSize,
                               const RectF& layoutRect, const StringFormat* format) {
  if (!text || !family || emSize <= 0) return InvalidParameter;
  cairo_t* cr = static_cast<cairo_t*>(context_);
  gdi::SetTextMode(true, false);
  PangoFontDescription* fd = detail::Describe(*family, style, emSize);
  double x = 0, y = 0;
  PangoLayout* layout = detail::PlaceText(text, length, fd, format, layoutRect, false, x, y);
  pango_font_description_free(fd);
  pango_cairo_update_context(cr, pango_layout_get_context(layout));
  pango_layout_context_changed(layout);
  // The layout's outlines are placed with their top-left corner at the current point, so the move
  // has to come first.
  cairo_move_to(cr, x, y);
  pango_cairo_layout_path(cr, layout);
  g_object_unref(layout);
  return Ok;
}

Status GraphicsPath::AddString(const wchar_t* text, INT length, const FontFamily* family, INT style, REAL emSize,
                               const PointF& origin, const StringFormat* format) {
  // The box has no size, so centre and far place the line about origin.X, while y stays at
  // origin.Y.
  return AddString(text, length, family, style, emSize, RectF(origin.X, origin.Y, 0, 0), format);
}

Status GraphicsPath::AddRectangle(const RectF& r) {
  cairo_rectangle(static_cast<cairo_t*>(context_), r.X, r.Y, r.Width, r.Height);
  return Ok;
}

Status GraphicsPath::Reset() {
  cairo_new_path(static_cast<cairo_t*>(context_));
  return Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* pen) const {
  // A null result pointer is reported first; a matrix or a pen then gives NotImplemented, and the
  // bounds are not written.
  if (!bounds || matrix || pen) return bounds ? NotImplemented : InvalidParameter;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Measures the area a fill would cover, without any pen width. An empty path gives zeros.
  cairo_fill_extents(static_cast<cairo_t*>(context_), &x1, &y1, &x2, &y2);
  *bounds = RectF(REAL(x1), REAL(y1), REAL(x2 - x1), REAL(y2 - y1));
  return Ok;
}

Status GraphicsPath::GetBounds(Rect* bounds, const Matrix* matrix, const Pen* pen) const {
  if (!bounds) return InvalidParameter;
  RectF f;
  Status s = GetBounds(&f, matrix, pen);
  if (s != Ok) return s;
  // Rounds outwards so that the whole-number box contains the exact one: X = 1.2 and width 3.5 end
  // at 4.7, giving a left edge of 1, a right edge of 5 and a width of 4.
  int l = int(std::floor(f.X)), t = int(std::floor(f.Y));
  *bounds = Rect(l, t, int(std::ceil(f.X + f.Width)) - l, int(std::ceil(f.Y + f.Height)) - t);
  return Ok;
}

}  // namespace Gdiplus
