// GDI text on memory DCs: placement, wrapping, extents and font lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "WhiteCanvas.h"
#include "codepage/codepage.h"
#include "winapi/gdi.h"

namespace {

// Draws text on white memory DCs and judges it by the box of its ink, by the measuring calls and
// by comparing whole canvases. Glyph shapes depend on the font, so placement is checked with
// tolerances, while results of the measuring calls must agree exactly with one another. A font is
// selected before anything is measured or drawn, and it is replaced in the DC before it is
// deleted.
constexpr COLORREF kWhite = RGB(255, 255, 255);

using Canvas = WhiteCanvas;

// Chinese face names and texts pass through here, as the narrow text calls are given GBK bytes.
// ASCII text comes out unchanged.
std::string Gbk(const char* utf8) { return codepage::Utf8ToGbk(utf8); }

TEST(GdiText, ChineseTextCentredInARectangleKeepsItsInkInside) {
  Canvas cv(240, 80);
  // The size is in tenths of a point: 120 is 12 points, which is 16 pixels at 96 dots per inch.
  HFONT font = CreatePointFont(120, Gbk("微软雅黑").c_str());
  HGDIOBJ old = SelectObject(cv.dc, font);
  SetBkMode(cv.dc, TRANSPARENT);
  SetTextColor(cv.dc, RGB(0, 0, 0));
  RECT r{40, 10, 200, 70};
  std::string text = Gbk("中文测试");
  DrawText(cv.dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT ink = cv.InkBox();
  ASSERT_LT(ink.left, ink.right) << "no ink";
  EXPECT_GE(ink.left, r.left);
  EXPECT_LE(ink.right, r.right);
  EXPECT_GE(ink.top, r.top);
  EXPECT_LE(ink.bottom, r.bottom);
  // Centred: the margins left and right, top and bottom, agree within a few pixels.
  EXPECT_NEAR(ink.left - r.left, r.right - ink.right, 3);
  EXPECT_NEAR(ink.top - r.top, r.bottom - ink.bottom, 4);
  // Four 16-pixel glyphs.
  EXPECT_GT(ink.right - ink.left, 50);
  SelectObject(cv.dc, old);
  DeleteObject(font);
}

TEST(GdiText, WordBreakWrapsWithinTheWidthAndCalcRectMeasures) {
  Canvas cv(120, 200);
  HFONT font = CreatePointFont(100, "Arial");
  SelectObject(cv.dc, font);
  SetBkMode(cv.dc, TRANSPARENT);
  const char* text = "the quick brown fox jumps over the lazy dog";
  RECT one{0, 0, 1000, 0};
  // DT_CALCRECT sets the rectangle and draws nothing, so the ink box taken later comes from the
  // wrapped drawing alone. The height found here is that of one line and serves as the measure for
  // the wrapped text.
  DrawText(cv.dc, text, -1, &one, DT_CALCRECT | DT_SINGLELINE);
  RECT wrapped{10, 10, 110, 10};
  int h = DrawText(cv.dc, text, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GE(h, 3 * (one.bottom - one.top));
  EXPECT_LE(wrapped.right, 110);
  RECT box{10, 10, 110, 190};
  // Drawing must return the height that measuring returned, or callers that size a box first would
  // cut the text.
  EXPECT_EQ(DrawText(cv.dc, text, -1, &box, DT_WORDBREAK), h);
  RECT ink = cv.InkBox();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 110);
  EXPECT_LE(ink.bottom, 10 + h);
  SIZE sz{};
  ASSERT_TRUE(GetTextExtentPoint32(cv.dc, text, int(strlen(text)), &sz));
  // The single-line measure and the plain extent of the same text must agree in both directions.
  EXPECT_EQ(sz.cx, one.right - one.left);
  EXPECT_EQ(sz.cy, one.bottom - one.top);
  SelectObject(cv.dc, GetStockObject(DEFAULT_GUI_FONT));
  DeleteObject(font);
}

TEST(GdiText, FacesResolveToTheInstalledFamilies) {
  struct Case {
    const char* asked;
    const char* installed;
    const char* text;
  } cases[] = {{"微软雅黑", "WenQuanYi Micro Hei", "报警等级1"}, {"Arial", "Liberation Sans", "Camera 01"}};
  for (const Case& c : cases) {
    Canvas a(160, 40), b(160, 40);
    std::string text = Gbk(c.text);
    // The same text is drawn at the same place on both canvases, on the first in the face asked
    // for and on the second in the installed family.
    for (auto [cv, face] : {std::pair{&a, c.asked}, std::pair{&b, c.installed}}) {
      // A negative height asks for a character height of 16 pixels, without the internal leading.
      HFONT f = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, Gbk(face).c_str());
      SelectObject(cv->dc, f);
      TextOut(cv->dc, 4, 4, text.c_str(), int(text.size()));
      SelectObject(cv->dc, GetStockObject(DEFAULT_GUI_FONT));
      DeleteObject(f);
    }
    // Two empty canvases would also be equal, so the first one must hold ink before the comparison
    // means anything.
    EXPECT_LT(a.InkBox().left, a.InkBox().right) << c.asked;
    EXPECT_TRUE(a.Same(b)) << c.asked << " is not drawn in " << c.installed;
  }
}

TEST(GdiText, PointFontsAndOpaqueBackground) {
  HFONT f = CreatePointFont(120, "Arial");
  LOGFONT lf{};
  ASSERT_EQ(GetObject(f, sizeof lf, &lf), int(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -16);
  Canvas cv(100, 40);
  SelectObject(cv.dc, f);
  SetBkColor(cv.dc, RGB(0, 0, 255));
  SIZE sz{};
  GetTextExtentPoint32(cv.dc, "Ab", 2, &sz);
  // The background mode is left at its default, opaque, so the text box from (10,5), as wide and
  // high as the measured extent, is filled too. The column right after it stays white.
  TextOut(cv.dc, 10, 5, "Ab", 2);
  // The whole text box takes the background colour, ink aside.
  EXPECT_EQ(GetPixel(cv.dc, 10, 5), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(cv.dc, 10 + sz.cx - 1, 5 + sz.cy - 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(cv.dc, 10 + sz.cx, 5), kWhite);
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(cv.dc, &tm));
  EXPECT_EQ(tm.tmHeight, sz.cy);
  SelectObject(cv.dc, GetStockObject(DEFAULT_GUI_FONT));
  DeleteObject(f);
}

}  // namespace
