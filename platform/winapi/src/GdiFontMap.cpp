// The font set of the drawing layer.
//
// The programs name Windows faces. fontconfig already maps "Arial" to
// Liberation Sans (metric-compatible); the Chinese faces get aliases to
// WenQuanYi Micro Hei here, in a configuration of our own so that nothing
// depends on the machine's settings. Other faces fall back as fontconfig
// decides, and characters a face lacks come from the fallback fonts.
#include "GdiFontMap.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "codepage/codepage.h"

namespace gdi {
namespace {

// Turns font requests, given as a LOGFONTA or as a family with an em size, into pango
// descriptions, metrics and layouts. One fontconfig configuration, extended by the aliases here,
// serves the process, while each thread that asks gets its own pango font map and context on first
// use. Metrics and layouts both go through that thread's context, so measuring and drawing agree.
// SetTextMode changes the context for the thread's later texts and should therefore come before
// the layout is made.
const char kAliases[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>微软雅黑</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>Microsoft YaHei</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>宋体</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>新宋体</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>SimSun</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>NSimSun</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>黑体</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>SimHei</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>Arial</family><prefer><family>Liberation Sans</family></prefer></alias>
</fontconfig>
)";

// One configuration for the process, released when it ends.
struct SharedFonts {
  // Stays null when fontconfig cannot load; the users below then go on without it.
  FcConfig* config = nullptr;
  SharedFonts() {
    config = FcInitLoadConfigAndFonts();
    // The aliases are added on top of the loaded system configuration, so the installed fonts
    // remain available.
    if (config) FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAliases), FcTrue);
  }
  ~SharedFonts() {
    if (config) FcConfigDestroy(config);
  }
};

// The static is built once, on the first call from whichever thread comes first. The caller
// borrows the pointer and must not destroy it.
FcConfig* SharedConfig() {
  static SharedFonts fonts;
  return fonts.config;
}

// Owns one reference each to the map and its context, dropped when the thread ends.
struct ThreadFonts {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  ThreadFonts() {
    // The FreeType kind is asked for because the configuration can be set only on a
    // fontconfig-based map.
    map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (FcConfig* c = SharedConfig()) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), c);
    context = pango_font_map_create_context(map);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    // These options are the state SetTextMode takes as its starting mode; change both together.
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, o);
    cairo_font_options_destroy(o);
    // Matches the 96 dpi GetDeviceCaps reports. Sizes set by DescribeFamily are absolute and do
    // not depend on it.
    pango_cairo_context_set_resolution(context, 96);
  }
  ~ThreadFonts() {
    g_object_unref(context);
    g_object_unref(map);
  }
};

}  // namespace

// The context belongs to the calling thread: do not unref it or pass it to another thread.
PangoContext* ThreadContext() {
  thread_local ThreadFonts fonts;
  return fonts.context;
}

// The mode is two bits, 1 for anti-aliasing and 2 for whole-pixel advances, so 3 means both. It is
// remembered per thread and lasts until the next call there; asking for the current mode costs
// nothing.
void SetTextMode(bool antialias, bool wholePixelAdvances) {
  thread_local int current = 3;  // as the context was made
  int mode = (antialias ? 1 : 0) | (wholePixelAdvances ? 2 : 0);
  if (current == mode) return;
  current = mode;
  PangoContext* c = ThreadContext();
  // The context's own options are read-only, so a copy is changed and set back.
  cairo_font_options_t* o = cairo_font_options_copy(pango_cairo_context_get_font_options(c));
  cairo_font_options_set_antialias(o, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(o, wholePixelAdvances ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(c, o);
  cairo_font_options_destroy(o);
}

// Sizes below one pixel are raised to one, and pango takes them in 1/1024 pixel: 12 becomes 12288.
// A weight of 0 or less leaves pango's default, others are held to 100..1000. An empty family
// becomes sans-serif.
PangoFontDescription* DescribeFamily(const std::string& family, double emPixels, int weight, bool italic) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family.empty() ? "sans-serif" : family.c_str());
  pango_font_description_set_absolute_size(d, std::max(1.0, emPixels) * PANGO_SCALE);
  if (weight > 0) pango_font_description_set_weight(d, PangoWeight(std::clamp(weight, 100, 1000)));
  if (italic) pango_font_description_set_style(d, PANGO_STYLE_ITALIC);
  return d;
}

// Rounding up keeps fractional glyph tops and bottoms inside the line: 11.2 counts as 12.
void FontMetrics(const PangoFontDescription* font, int& ascent, int& descent) {
  PangoFontMetrics* m = pango_context_get_metrics(ThreadContext(), font, nullptr);
  ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
  descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
  pango_font_metrics_unref(m);
}

// A negative height is the em size itself, 0 means 12 pixels, and a positive one is converted by
// measuring the face. The name is read as GBK, at most LF_FACESIZE bytes, so it need not be
// terminated.
PangoFontDescription* DescribeFont(const LOGFONTA& lf) {
  std::string face = codepage::GbkToUtf8(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)));
  int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
  double em = 12;
  if (lf.lfHeight < 0) {
    em = -double(lf.lfHeight);
  } else if (lf.lfHeight > 0) {
    // A positive height is the cell height (ascent + descent).
    PangoFontDescription* probe = DescribeFamily(face, 100, weight, lf.lfItalic != 0);
    int a = 0, d = 0;
    FontMetrics(probe, a, d);
    pango_font_description_free(probe);
    // Metrics are taken to scale with the em size. If the 100-pixel probe measures 90 + 30, a cell
    // height of 24 gives an em of 20. Without usable metrics the height itself serves.
    em = a + d > 0 ? lf.lfHeight * 100.0 / (a + d) : lf.lfHeight;
  }
  return DescribeFamily(face, em, weight, lf.lfItalic != 0);
}

// The byte length is passed, so embedded text needs no terminator. The layout copies text and
// font, and the caller may free both afterwards.
PangoLayout* NewLayout(const std::string& utf8, const PangoFontDescription* font) {
  PangoLayout* layout = pango_layout_new(ThreadContext());
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  return layout;
}

}  // namespace gdi
