// GDI+ start-up, pens, fonts, string formats and text placement.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "GdiFontMap.h"
#include "GdiObjects.h"
#include "GraphicsAccess.h"
#include "codepage/codepage.h"

namespace Gdiplus {

namespace {
// Counts from 1, so the first token differs from 0; atomic, so that concurrent start-ups get
// different values.
std::atomic<ULONG_PTR> g_nextToken{1};
}

// Accepts interface version 1 only, and writes the token only on success. Shutdown ignores the
// token, as nothing is set up here that it would have to release.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void*) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  *token = g_nextToken++;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

Pen::Pen(const Brush* brush, REAL width) : width_(width) {
  Color c;
  // When the brush is not a solid one, c is left as it was, and the pen gets the default value of
  // Color.
  detail::BrushColor(brush, c);
  color_ = c;
}

// ---- Font families and fonts.

FontFamily::FontFamily() = default;

FontFamily::FontFamily(const wchar_t* name, const void*) {
  if (!name || !*name) {
    status_ = InvalidParameter;
    return;
  }
  // Longer names are cut to 31 characters. The UTF-8 form is made from the cut copy, so both forms
  // name the same family.
  std::wcsncpy(name_, name, 31);
  std::string u = codepage::FromWide(std::wstring_view(name_), codepage::CP_UTF8);
  utf8_ = new char[u.size() + 1];
  std::memcpy(utf8_, u.c_str(), u.size() + 1);
}

FontFamily::~FontFamily() { delete[] utf8_; }

// Goes through the assignment, which deletes utf8_ first; the pointer must therefore start out
// null.
FontFamily::FontFamily(const FontFamily& other) { *this = other; }

FontFamily& FontFamily::operator=(const FontFamily& other) {
  // Without this test, assigning an object to itself would free the very buffer that is copied
  // below.
  if (this == &other) return *this;
  delete[] utf8_;
  utf8_ = nullptr;
  std::memcpy(name_, other.name_, sizeof name_);
  status_ = other.status_;
  if (other.utf8_) {
    size_t n = std::strlen(other.utf8_) + 1;
    utf8_ = new char[n];
    std::memcpy(utf8_, other.utf8_, n);
  }
  return *this;
}

Status FontFamily::GetFamilyName(wchar_t name[32], uint16_t) const {
  if (!name) return InvalidParameter;
  std::memcpy(name, name_, sizeof name_);
  return status_;
}

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : size_(emSize), style_(style), unit_(unit) {
  if (!family || family->GetLastStatus() != Ok || emSize <= 0) {
    status_ = InvalidParameter;
    return;
  }
  // The family is copied, so the caller's object need not outlive the font. After a failure,
  // family_ keeps its default.
  family_ = *family;
}

Font::Font(const wchar_t* familyName, REAL emSize, INT style, Unit unit, const void*)
    : family_(familyName), size_(emSize), style_(style), unit_(unit) {
  if (family_.GetLastStatus() != Ok || emSize <= 0) status_ = InvalidParameter;
}

// Fills the font from a GDI description. The size is taken from the pango description that GDI
// text uses too, so that both kinds of text come out equally large.
void Font::FromLogFont(const LOGFONTA& lf) {
  // A face name may fill all LF_FACESIZE bytes without a terminator, hence the bounded length. Its
  // bytes are read as GBK.
  std::wstring face = codepage::ToWide(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)),
                                       codepage::CP_GBK);
  family_ = FontFamily(face.empty() ? L"sans-serif" : face.c_str());
  PangoFontDescription* d = gdi::DescribeFont(lf);
  // Pango stores sizes as integers in units of 1/PANGO_SCALE, which is 1/1024: 16384 stands for 16
  // pixels.
  size_ = REAL(pango_font_description_get_size(d)) / PANGO_SCALE;
  pango_font_description_free(d);
  unit_ = UnitPixel;
  // Weight is reduced to bold or not: FW_BOLD (700) and above count as bold, 600 does not.
  style_ = (lf.lfWeight >= FW_BOLD ? FontStyleBold : 0) | (lf.lfItalic ? FontStyleItalic : 0) |
           (lf.lfUnderline ? FontStyleUnderline : 0) | (lf.lfStrikeOut ? FontStyleStrikeout : 0);
}

Font::Font(HDC hdc, HFONT font) {
  auto f = gdi::FindAs<gdi::Font>(font, gdi::Kind::Font);
  if (!f) {
    status_ = InvalidParameter;
    return;
  }
  (void)hdc;
  FromLogFont(f->lf);
}

Font::Font(HDC hdc) {
  auto dc = gdi::FindDc(hdc);
  if (!dc) {
    status_ = InvalidParameter;
    return;
  }
  // Takes the font selected in the DC at this moment; selecting another one later does not affect
  // this object.
  FromLogFont(dc->state.font->lf);
}

Status Font::GetFamily(FontFamily* family) const {
  if (!family) return InvalidParameter;
  *family = family_;
  return status_;
}

const StringFormat* StringFormat::GenericDefault() {
  // One shared object, created on first use and kept for the life of the process; callers must not
  // delete it.
  static const StringFormat f;
  return &f;
}

const StringFormat* StringFormat::GenericTypographic() {
  static const StringFormat f(StringFormatFlagsNoClip | StringFormatFlagsLineLimit);
  return &f;
}

namespace detail {

// The cast gives null both for a null brush and for one of another class, and out is then left
// untouched.
bool BrushColor(const Brush* brush, Color& out) {
  auto* solid = dynamic_cast<const SolidBrush*>(brush);
  if (!solid) return false;
  return solid->GetColor(&out) == Ok;
}

// Converts at a fixed 96 pixels per inch: 12 points give 12 * 96 / 72 = 16 pixels, and 300
// document units give 96. Units not listed are taken as pixels already.
double EmPixels(const Font& font) {
  double s = font.GetSize();
  switch (font.GetUnit()) {
    case UnitPoint: return s * 96.0 / 72.0;
    case UnitInch: return s * 96.0;
    case UnitDocument: return s * 96.0 / 300.0;
    case UnitMillimeter: return s * 96.0 / 25.4;
    default: return s;
  }
}

PangoFontDescription* Describe(const FontFamily& family, INT style, double emPixels) {
  return gdi::DescribeFamily(Access::FamilyUtf8(family), emPixels,
                             (style & FontStyleBold) ? FW_BOLD : FW_NORMAL, (style & FontStyleItalic) != 0);
}

std::string WideToUtf8Text(const wchar_t* text, INT length) {
  if (!text) return {};
  size_t n = length < 0 ? std::wcslen(text) : size_t(length);
  return codepage::FromWide(std::wstring_view(text, n), codepage::CP_UTF8);
}

// Builds the layout, lets pango wrap or shorten it where the box has a width, then works out the
// top-left corner from its measured size. The caller owns the layout and must unref it; the font
// description remains the caller's.
PangoLayout* PlaceText(const wchar_t* text, INT length, PangoFontDescription* font, const StringFormat* format,
                       const RectF& box, bool atPoint, double& x, double& y) {
  const StringFormat& f = format ? *format : *StringFormat::GenericDefault();
  PangoLayout* layout = gdi::NewLayout(WideToUtf8Text(text, length), font);
  bool noWrap = (Access::Flags(f) & StringFormatFlagsNoWrap) != 0;
  bool ellipsis = Access::Trimming(f) >= StringTrimmingEllipsisCharacter;
  bool bounded = !atPoint && box.Width > 0;
  if (bounded) {
    pango_layout_set_width(layout, int(box.Width * PANGO_SCALE));
    if (noWrap) {
      pango_layout_set_ellipsize(layout, ellipsis ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
      // Pango needs the width only to know where to put the ellipsis. Without one, -1 removes it
      // again, so the line stays whole and is aligned by its own width below.
      if (!ellipsis) pango_layout_set_width(layout, -1);
    } else {
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      // Wrapped text is shortened only if the box limits the height; the ellipsis then falls in
      // the last line that fits.
      if (ellipsis && box.Height > 0) {
        pango_layout_set_height(layout, int(box.Height * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      }
    }
  }
  StringAlignment a = Access::Align(f), la = Access::LineAlign(f);
  int w = 0, h = 0;
  // With a width set, pango aligns each line inside it and x stays at the box's left edge.
  // Shifting x as well would align the text twice.
  if (pango_layout_get_width(layout) >= 0) {
    pango_layout_set_alignment(layout, a == StringAlignmentCenter ? PANGO_ALIGN_CENTER
                                       : a == StringAlignmentFar ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  }
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  w = logical.width;
  h = logical.height;
  double tw = double(w) / PANGO_SCALE, th = double(h) / PANGO_SCALE;
  x = box.X;
  y = box.Y;
  if (pango_layout_get_width(layout) < 0) {
    // An unbounded line is placed by its own width: around the point, or in the box.
    double span = atPoint ? 0 : box.Width;
    // In a box at X = 10 with width 100, text 40 wide starts at 40 when centred and at 70 when
    // far. At a point the span is 0, so centred text starts at 10 - 20 = -10, half of it on either
    // side.
    if (a == StringAlignmentCenter) x = box.X + (span - tw) / 2;
    else if (a == StringAlignmentFar) x = box.X + span - tw;
  }
  double vspan = atPoint ? 0 : box.Height;
  // A box of height 0 has no lower edge to align to, so y stays at its top. At a point, the text
  // is aligned about the point itself.
  if (atPoint || box.Height > 0) {
    if (la == StringAlignmentCenter) y = box.Y + (vspan - th) / 2;
    else if (la == StringAlignmentFar) y = box.Y + vspan - th;
  }
  return layout;
}

}  // namespace detail

}  // namespace Gdiplus
