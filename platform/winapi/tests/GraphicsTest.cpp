// GDI+ drawing on memory DCs and bitmaps: ARGB fills, frames, pictures,
// strings and text bounds by path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "WhiteCanvas.h"
#include "winapi/gdiplus.h"

using namespace Gdiplus;

namespace {

// Starts GDI+ before a test and shuts it down afterwards, so the tests below can create GDI+
// objects freely. They draw through a Graphics on a memory DC or a Bitmap and read the result back
// through GDI or the bitmap itself. Where a Graphics is used it lives in an inner block, so it is
// gone before the pixels are read. The other GDI+ objects are locals of the test body and are
// destroyed before TearDown runs.
struct GdiplusSession : ::testing::Test {
  // Starting at 0 lets SetUp see that the startup call really wrote a token.
  ULONG_PTR token = 0;
  void SetUp() override {
    GdiplusStartupInput in;
    ASSERT_EQ(GdiplusStartup(&token, &in, nullptr), Ok);
    ASSERT_NE(token, 0u);
  }
  void TearDown() override { GdiplusShutdown(token); }
};

using Canvas = WhiteCanvas;

using GraphicsTest = GdiplusSession;

TEST_F(GraphicsTest, FillsAndFramesLandOnExactPixels) {
  Canvas cv(40, 40);
  {
    Graphics g(cv.dc);
    SolidBrush red(Color(255, 255, 0, 0));
    // Position and size, not two corners: columns 2 to 11 and rows 3 to 7 are filled, and 12 and 8
    // are the first ones outside.
    ASSERT_EQ(g.FillRectangle(&red, 2, 3, 10, 5), Ok);
    Pen blue(Color(0xFF0000FF), 1);
    ASSERT_EQ(g.DrawRectangle(&blue, 20, 20, 9, 9), Ok);
    // Half-transparent black over white gives grey.
    SolidBrush half(Color(128, 0, 0, 0));
    g.FillRectangle(&half, 30, 2, 4, 4);
  }
  EXPECT_EQ(GetPixel(cv.dc, 2, 3), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(cv.dc, 11, 7), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(cv.dc, 12, 7), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(cv.dc, 11, 8), RGB(255, 255, 255));
  // A frame of width w covers columns x .. x+w, as GDI+ draws it.
  for (int i = 20; i <= 29; ++i) {
    EXPECT_EQ(GetPixel(cv.dc, i, 20), RGB(0, 0, 255)) << i;
    EXPECT_EQ(GetPixel(cv.dc, 29, i), RGB(0, 0, 255)) << i;
  }
  EXPECT_EQ(GetPixel(cv.dc, 25, 25), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(cv.dc, 30, 25), RGB(255, 255, 255));
  // Alpha 128 of 255 keeps 127/255 of the white below, so each channel comes to about 127; the
  // tolerance allows for rounding.
  COLORREF grey = GetPixel(cv.dc, 31, 3);
  EXPECT_NEAR(GetRValue(grey), 127, 2);
}

TEST_F(GraphicsTest, DrawStringCentresItsTextInTheLayoutRectangle) {
  Canvas cv(200, 60);
  {
    Graphics g(cv.dc);
    g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
    g.SetSmoothingMode(SmoothingModeHighQuality);
    FontFamily arial(L"Arial");
    Font font(&arial, 12, FontStyleRegular, UnitPixel);
    StringFormat f;
    f.SetAlignment(StringAlignmentCenter);
    f.SetLineAlignment(StringAlignmentCenter);
    SolidBrush ink(Color(0xFF7B7F82));
    // The layout rectangle is given by position and size, so its centre is (20 + 80, 10 + 20) =
    // (100, 30), the point the ink is compared with. The length -1 means the text ends at its
    // zero.
    ASSERT_EQ(g.DrawString(L"Camera 12", -1, &font, RectF(20, 10, 160, 40), &f, &ink), Ok);
  }
  RECT ink = cv.InkBox();
  ASSERT_LT(ink.left, ink.right);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 2);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 3);
}

// The measured extent of a text (its outline's bounds) is the box of the
// ink it leaves when drawn in the same font at the same place.
TEST_F(GraphicsTest, PathBoundsOfATextMatchItsInk) {
  // Latin and Chinese families at several sizes, as the outline and the drawn glyphs have to agree
  // for both.
  struct Case {
    const wchar_t* family;
    const wchar_t* text;
    REAL size;
  } cases[] = {{L"Arial", L"Camera 01 - North gate", 12}, {L"Arial", L"Wall 7", 20},
               {L"微软雅黑", L"报警等级1", 14}, {L"微软雅黑", L"中文测试", 20}};
  for (const Case& c : cases) {
    FontFamily family(c.family);
    GraphicsPath path;
    // The size counts in pixels here, matching the UnitPixel font used for drawing; with another
    // unit the two boxes would differ by the scale.
    ASSERT_EQ(path.AddString(c.text, -1, &family, FontStyleRegular, c.size, PointF(10, 10), nullptr), Ok);
    RectF b;
    ASSERT_EQ(path.GetBounds(&b), Ok);
    // Every text has several characters, so its width must exceed one character size; an empty
    // path would fail here.
    EXPECT_GT(b.Width, c.size);
    Rect px;  // the same bounds in whole pixels, as the ink can be seen
    ASSERT_EQ(path.GetBounds(&px), Ok);
    Canvas cv(400, 80);
    {
      Graphics g(cv.dc);
      g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
      Font font(&family, c.size, FontStyleRegular, UnitPixel);
      SolidBrush black(Color(0xFF000000));
      g.DrawString(c.text, -1, &font, PointF(10, 10), &black);
    }
    RECT ink = cv.InkBox();
    // One pixel of tolerance covers the rounding of outline edges to whole pixels. Size and
    // position are both checked, since a box of the right size could still be shifted.
    EXPECT_NEAR(ink.right - ink.left, px.Width, 1) << "width";
    EXPECT_NEAR(ink.bottom - ink.top, px.Height, 1) << "height";
    EXPECT_NEAR(ink.left, px.X, 1);
    EXPECT_NEAR(ink.top, px.Y, 1);
    EXPECT_NEAR(ink.right, px.X + px.Width, 1);
    EXPECT_NEAR(ink.bottom, px.Y + px.Height, 1);
  }
}

TEST_F(GraphicsTest, ImagesDrawOneToOneAndScaled) {
  Bitmap pic(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) pic.SetPixel(x, y, Color(255, BYTE(x * 60), BYTE(y * 100), 7));
  pic.SetPixel(0, 0, Color(0, 0, 0, 0));  // transparent: the canvas shows through
  Canvas cv(20, 20);
  {
    Graphics g(cv.dc);
    ASSERT_EQ(g.DrawImage(&pic, 5, 6), Ok);
    // Nearest neighbour repeats source pixels unchanged; a smoothing mode would blend neighbours
    // and the exact colours below would not hold.
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    ASSERT_EQ(g.DrawImage(&pic, 10, 10, 8, 6), Ok);
  }
  EXPECT_EQ(GetPixel(cv.dc, 5, 6), RGB(255, 255, 255));
  // Drawn at (5,6), source pixel (3,2) lands on (8,8), the picture's last pixel; column 9 is
  // already outside.
  EXPECT_EQ(GetPixel(cv.dc, 8, 8), RGB(180, 200, 7));
  EXPECT_EQ(GetPixel(cv.dc, 9, 8), RGB(255, 255, 255));
  // Doubled from (10,10), the same source pixel covers columns 16 and 17 and rows 14 and 15.
  EXPECT_EQ(GetPixel(cv.dc, 16, 14), RGB(180, 200, 7));
  EXPECT_EQ(GetPixel(cv.dc, 17, 15), RGB(180, 200, 7));
  Color c;
  ASSERT_EQ(pic.GetPixel(3, 2, &c), Ok);
  // The value is ordered alpha, red, green, blue: FF, B4 = 180, C8 = 200, 07.
  EXPECT_EQ(c.GetValue(), 0xFFB4C807u);
  EXPECT_NE(pic.GetPixel(4, 0, &c), Ok);
}

TEST_F(GraphicsTest, GraphicsOnABitmapAndBackToGdi) {
  Bitmap pic(10, 10, PixelFormat32bppRGB);
  {
    Graphics g(&pic);
    g.Clear(Color(255, 10, 20, 30));
    SolidBrush b(Color(255, 200, 0, 0));
    // Columns 0 to 4 turn red and the cleared colour stays from column 5 on, so the two probes
    // below sit on either side of that edge.
    g.FillRectangle(&b, 0, 0, 5, 10);
  }
  HBITMAP h = 0;
  // The GDI bitmap belongs to the caller, which deletes it at the end of the test.
  ASSERT_EQ(pic.GetHBITMAP(Color(0, 0, 0), &h), Ok);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, h);
  EXPECT_EQ(GetPixel(dc, 4, 9), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 0), RGB(10, 20, 30));
  // The bitmap leaves the DC before the DC is deleted and before GDI+ reads it, as a bitmap handed
  // to GDI+ must not be selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  Bitmap back(h, nullptr);
  Color c;
  back.GetPixel(9, 9, &c);
  EXPECT_EQ(c.ToCOLORREF(), RGB(10, 20, 30));
  DeleteObject(h);
}

}  // namespace
