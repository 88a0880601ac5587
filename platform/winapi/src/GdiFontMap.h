// Fonts for GDI and GDI+ text: the fontconfig set with the faces the
// programs name, and pango layouts in them.
#pragma once

#include <pango/pangocairo.h>

#include <string>

#include "winapi/gdi.h"

namespace gdi {

// The calling thread's pango context (pango font maps are not shared
// between threads). Hinted metrics, grey anti-aliasing.
PangoContext* ThreadContext();

// How the thread's next texts are laid out and drawn: grey anti-aliased or
// hard-edged glyphs; advances rounded to whole pixels (GDI) or kept exact
// (GDI+, whose strings and text outlines then agree).
void SetTextMode(bool antialias, bool wholePixelAdvances);

// A description for a GDI font; the caller frees it.
PangoFontDescription* DescribeFont(const LOGFONTA& lf);
// A description for a family (UTF-8) at an em size in pixels.
PangoFontDescription* DescribeFamily(const std::string& family, double emPixels, int weight, bool italic);

// A new layout of UTF-8 text in a font; the caller unrefs it.
PangoLayout* NewLayout(const std::string& utf8, const PangoFontDescription* font);

// Ascent and descent in pixels (rounded up) of a font.
void FontMetrics(const PangoFontDescription* font, int& ascent, int& descent);

}  // namespace gdi
