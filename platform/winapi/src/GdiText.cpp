// GDI text: TextOut, ExtTextOut, DrawText, extents and metrics.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "GdiFontMap.h"
#include "GdiObjects.h"
#include "codepage/codepage.h"

using namespace gdi;

namespace {

// A negative length means the text ends at its NUL; otherwise it counts bytes, not characters.
// Null text gives an empty view.
std::string_view Bytes(LPCSTR text, int length) {
  if (!text) return {};
  return length < 0 ? std::string_view(text) : std::string_view(text, size_t(length));
}

// A layout of GBK text in the DC's font, with underline and strike-out.
struct TextLayout {
  PangoLayout* layout = nullptr;
  TextLayout(const Dc& dc, std::string_view gbk) {
    SetTextMode(true, true);
    // The description belongs to this constructor and is freed once the layout is made.
    PangoFontDescription* fd = DescribeFont(dc.state.font->lf);
    layout = NewLayout(codepage::GbkToUtf8(gbk), fd);
    pango_font_description_free(fd);
    const LOGFONTA& lf = dc.state.font->lf;
    if (lf.lfUnderline || lf.lfStrikeOut) {
      PangoAttrList* attrs = pango_attr_list_new();
      if (lf.lfUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      if (lf.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
      // The layout takes its own reference to the list, so ours is dropped right after; the list
      // in turn owns the attributes inserted into it.
      pango_layout_set_attributes(layout, attrs);
      pango_attr_list_unref(attrs);
    }
  }
  ~TextLayout() { g_object_unref(layout); }
  // The destructor releases the one reference held, so a copy would release it twice.
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;
  SIZE Size() const {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    return SIZE{w, h};
  }
};

void SetColor(cairo_t* cr, COLORREF c) {
  // Cairo takes channels from 0 to 1, hence the division by 255.
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Draws a layout with its top-left corner at (x, y), optionally clipped to a
// logical rectangle and with the background behind it.
void Show(const Target& t, const DcState& s, PangoLayout* layout, int x, int y, const RECT* clip,
          const RECT* background) {
  cairo_t* cr = CreateContext(t);
  // Keeps the edges of the clip and the background on whole pixels instead of blending them.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Set before the background is painted, so it cuts both the background and the text.
  if (clip) {
    cairo_rectangle(cr, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
    cairo_clip(cr);
  }
  if (background) {
    SetColor(cr, s.bkColor);
    cairo_rectangle(cr, background->left, background->top, background->right - background->left,
                    background->bottom - background->top);
    cairo_fill(cr);
  }
  // The layout was made without this cairo context, so it has to take over its transformation and
  // font options. The second call makes it drop any lines laid out under the old settings.
  pango_cairo_update_context(cr, pango_layout_get_context(layout));
  pango_layout_context_changed(layout);
  SetColor(cr, s.textColor);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_destroy(cr);
  cairo_surface_mark_dirty_rectangle(t.surface, t.clip.left, t.clip.top, t.clip.right - t.clip.left,
                                     t.clip.bottom - t.clip.top);
}

// Removes the '&' prefix marks of a menu-style text ("&&" stands for '&').
// GBK trail bytes never take the value of '&', so bytes can be scanned as they are.
std::string StripPrefix(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      // The byte after a mark is copied without being tested, which is how "A&&B" becomes "A&B"
      // while "&File" becomes "File". A lone mark at the end is dropped.
      if (i + 1 < s.size()) out += s[++i];
      continue;
    }
    out += s[i];
  }
  return out;
}

}  // namespace

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
  // A negative length becomes 0 here, so unlike in DrawTextA it does not mean NUL-terminated text:
  // nothing is drawn.
  return ExtTextOutA(hdc, x, y, 0, nullptr, text, length < 0 ? 0 : UINT(length), nullptr);
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const int*) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  Target t;
  if (!GetTarget(*dc, t)) return TRUE;
  // The opaque rectangle alone is how a solid fill is often done.
  if ((options & ETO_OPAQUE) && rect) {
    cairo_t* cr = CreateContext(t);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (options & ETO_CLIPPED) {
      cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
      cairo_clip(cr);
    }
    SetColor(cr, dc->state.bkColor);
    cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    cairo_fill(cr);
    cairo_destroy(cr);
    Touched(t);
  }
  if (!text || length == 0) return TRUE;
  TextLayout tl(*dc, std::string_view(text, length));
  SIZE sz = tl.Size();
  RECT box{x, y, x + sz.cx, y + sz.cy};
  // Without a rectangle this is null even when ETO_CLIPPED is set, and Show then leaves the DC's
  // own clip as the limit.
  const RECT* clip = (options & ETO_CLIPPED) ? rect : nullptr;
  // The box behind the text follows the background mode, not ETO_OPAQUE, so both backgrounds may
  // be painted in one call.
  Show(t, dc->state, tl.layout, x, y, clip, dc->state.bkMode == OPAQUE ? &box : nullptr);
  return TRUE;
}

int DrawTextA(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format) {
  auto dc = FindDc(hdc);
  if (!dc || !rect) return 0;
  std::string gbk(Bytes(text, length));
  if (!(format & DT_NOPREFIX)) gbk = StripPrefix(gbk);
  // On a single line both break characters become blanks, since Pango would start a new line at
  // them. Otherwise the carriage returns go and the line feeds are left to break the lines.
  if (format & DT_SINGLELINE) {
    std::replace(gbk.begin(), gbk.end(), '\r', ' ');
    std::replace(gbk.begin(), gbk.end(), '\n', ' ');
  } else {
    gbk.erase(std::remove(gbk.begin(), gbk.end(), '\r'), gbk.end());
  }
  TextLayout tl(*dc, gbk);
  int width = rect->right - rect->left;
  bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
  if (wrap) {
    // Pango measures in units of 1/PANGO_SCALE pixel and takes a negative width as no limit at
    // all, so a rectangle of no or negative width is raised to 1.
    pango_layout_set_width(tl.layout, std::max(width, 1) * PANGO_SCALE);
    pango_layout_set_wrap(tl.layout, (format & DT_EDITCONTROL) ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
  } else if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    pango_layout_set_width(tl.layout, std::max(width, 1) * PANGO_SCALE);
    pango_layout_set_ellipsize(tl.layout, (format & DT_PATH_ELLIPSIS) ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
  }
  PangoAlignment align = (format & DT_CENTER) ? PANGO_ALIGN_CENTER
                         : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
  pango_layout_set_alignment(tl.layout, align);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(tl.layout, nullptr, &logical);
  int textW = logical.width, textH = logical.height;
  // Measuring returns before the target is looked up, so it also works on a DC with nothing
  // visible. Left and top stay; right and bottom are moved to fit the text.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + textW;
    rect->bottom = rect->top + textH;
    return textH;
  }
  // Where the layout box goes: a wrapped layout is as wide as the rectangle
  // and aligns its own lines; an unwrapped one is placed by its width.
  int x = rect->left;
  // A negative width means none was set above, so the text is placed by hand. In a rectangle from
  // 0 to 100, text 40 wide starts at 30 when centred and at 60 when right-aligned.
  if (!wrap && pango_layout_get_width(tl.layout) < 0) {
    if (format & DT_CENTER) x = rect->left + (width - textW) / 2;
    else if (format & DT_RIGHT) x = rect->right - textW;
  }
  int y = rect->top;
  // Vertical placement applies to single lines alone. With top 10, bottom 50 and a text height of
  // 16, centring gives y = 10 + (40 - 16) / 2 = 22.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - textH) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - textH;
  }
  Target t;
  if (!GetTarget(*dc, t)) return textH;
  // logical.x is the shift that alignment gave the lines inside the layout, so the background sits
  // behind the text and not at the layout's left edge.
  RECT box{x + logical.x, y, x + logical.x + textW, y + textH};
  Show(t, dc->state, tl.layout, x, y, (format & DT_NOCLIP) ? nullptr : rect,
       dc->state.bkMode == OPAQUE ? &box : nullptr);
  // The distance from the rectangle's top to the bottom of the text, so a vertical shift counts:
  // 12 + 16 = 28 in the example above.
  return (y - rect->top) + textH;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size) {
  auto dc = FindDc(hdc);
  // Negative lengths are refused, so Bytes does not get to look for a NUL here.
  if (!dc || !size || length < 0) return FALSE;
  TextLayout tl(*dc, Bytes(text, length));
  *size = tl.Size();
  if (length == 0) {
    // An empty text still has the font's height.
    int a = 0, d = 0;
    // The layout's own description is already freed, so the font is described again to get its
    // ascent and descent.
    PangoFontDescription* fd = DescribeFont(dc->state.font->lf);
    FontMetrics(fd, a, d);
    pango_font_description_free(fd);
    *size = SIZE{0, a + d};
  }
  return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
  auto dc = FindDc(hdc);
  if (!dc || !tm) return FALSE;
  SetTextMode(true, true);
  PangoFontDescription* fd = DescribeFont(dc->state.font->lf);
  // Measures the font itself, so no drawing target is needed; the null language stands for the
  // default one.
  PangoFontMetrics* m = pango_context_get_metrics(ThreadContext(), fd, nullptr);
  // Fields that are not set below read as zero.
  std::memset(tm, 0, sizeof *tm);
  // Both parts are rounded up before they are added, so the height is exactly their sum in whole
  // pixels.
  tm->tmAscent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
  tm->tmDescent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  double em = pango_font_description_get_size(fd) / double(PANGO_SCALE);
  // The part of the height beyond the em size, held at zero for fonts whose em is larger. An
  // ascent of 14 and a descent of 4 with an em of 16 give 18 - 16 = 2.
  tm->tmInternalLeading = std::max(0, tm->tmHeight - int(em + 0.5));
  tm->tmAveCharWidth = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m));
  tm->tmMaxCharWidth = std::max<LONG>(tm->tmAveCharWidth, int(em + 0.5));
  // A weight of 0 in the font means no preference and is reported as normal.
  tm->tmWeight = dc->state.font->lf.lfWeight == 0 ? FW_NORMAL : dc->state.font->lf.lfWeight;
  pango_font_metrics_unref(m);
  pango_font_description_free(fd);
  return TRUE;
}
