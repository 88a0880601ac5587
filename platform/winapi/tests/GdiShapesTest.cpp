// Pixel probes of GDI shapes, fills and copies on memory DCs.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "WhiteCanvas.h"
#include "winapi/gdi.h"

namespace {

// Draws shapes, fills, lines and copies on memory DCs that start out white, then checks where the
// colour landed. A test either probes single pixels with GetPixel or compares the pixel set from
// Ink with one it works out itself. Edges matter most here: probes sit on the last pixel that must
// be painted and on the first that must not. The canvases are local to a test, so no drawing
// carries over to the next one. Pens and brushes have to leave the DC before DeleteObject, which
// is why stock or old objects are selected first.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

using Canvas = WhiteCanvas;

std::set<std::pair<int, int>> Outline(int l, int t, int r, int b, int width) {
  // The pixels a frame of that pen width covers around the path (l,t)-(r-1,b-1).
  std::set<std::pair<int, int>> s;
  // The pen covers the offsets lo up to but not including hi. Width 1 gives 0..1, the path pixel
  // alone; width 2 gives -1..1, so the extra pixel of an even width lies to the left of and above
  // the path.
  int lo = -(width / 2), hi = lo + width;
  for (int x = l + lo; x < r - 1 + hi; ++x)
    for (int y = t + lo; y < b - 1 + hi; ++y) {
      // The path's right column is r-1 because r is exclusive. For 5..9 and width 2 the left band
      // is columns 4 and 5, the right band 7 and 8, and column 6 stays free.
      bool onV = (x >= l + lo && x < l + hi) || (x >= r - 1 + lo && x < r - 1 + hi);
      bool onH = (y >= t + lo && y < t + hi) || (y >= b - 1 + lo && y < b - 1 + hi);
      if (onV || onH) s.insert({x, y});
    }
  return s;
}

// The null brush leaves the interior untouched, so the ink is the frame alone and can be compared
// as a whole set. That catches stray pixels as well as missing ones.
TEST(GdiShapes, FramesLandOnExactPixels) {
  struct Case {
    int width;
    RECT r;
  } cases[] = {{1, {10, 10, 20, 15}}, {1, {1, 1, 201, 151}}, {2, {1, 1, 202, 152}}, {2, {5, 6, 9, 30}}};
  for (const Case& c : cases) {
    Canvas cv(220, 170);
    HPEN pen = CreatePen(PS_SOLID, c.width, kRed);
    HGDIOBJ oldPen = SelectObject(cv.dc, pen);
    HGDIOBJ oldBrush = SelectObject(cv.dc, GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(Rectangle(cv.dc, c.r.left, c.r.top, c.r.right, c.r.bottom));
    // Both old objects go back before the delete, since DeleteObject refuses a pen that is still
    // selected.
    SelectObject(cv.dc, oldPen);
    SelectObject(cv.dc, oldBrush);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(cv.Ink(), Outline(c.r.left, c.r.top, c.r.right, c.r.bottom, c.width)) << "width " << c.width;
    // The corner given to Rectangle is red for both widths, because the offsets 0 and -1..0 both
    // include the path pixel itself.
    EXPECT_EQ(GetPixel(cv.dc, c.r.left, c.r.top), kRed);
  }
}

TEST(GdiShapes, TwoPixelFocusFrameFillsTheGapsAroundACell) {
  // A cell at (2,2)-(200,150) framed as the play grid frames its focus cell:
  // the 2-pixel pen covers exactly the two gap pixels on every side.
  Canvas cv(210, 160);
  HPEN pen = CreatePen(PS_SOLID, 2, kRed);
  HGDIOBJ oldPen = SelectObject(cv.dc, pen);
  SelectObject(cv.dc, GetStockObject(NULL_BRUSH));
  // The path runs through columns 1 and 201 and rows 1 and 151, as the right and bottom arguments
  // are exclusive. With offsets -1 and 0 the pen then covers columns 0, 1, 200 and 201, and the
  // cell's own columns 2 to 199 stay white.
  Rectangle(cv.dc, 2 - 1, 2 - 1, 200 + 2, 150 + 2);
  for (int x : {0, 1, 200, 201}) EXPECT_EQ(GetPixel(cv.dc, x, 75), kRed) << x;
  for (int x : {2, 199, 202}) EXPECT_EQ(GetPixel(cv.dc, x, 75), kWhite) << x;
  for (int y : {0, 1, 150, 151}) EXPECT_EQ(GetPixel(cv.dc, 100, y), kRed) << y;
  for (int y : {2, 149, 152}) EXPECT_EQ(GetPixel(cv.dc, 100, y), kWhite) << y;
  SelectObject(cv.dc, oldPen);
  DeleteObject(pen);
}

TEST(GdiShapes, RectangleFillsInsideItsFrame) {
  Canvas cv(40, 40);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(cv.dc, blue);
  SelectObject(cv.dc, pen);
  // The frame takes columns 5 and 14 and rows 5 and 11, which leaves columns 6 to 13 and rows 6 to
  // 10 for the brush. Column 15 is the exclusive edge and stays white.
  Rectangle(cv.dc, 5, 5, 15, 12);
  EXPECT_EQ(GetPixel(cv.dc, 5, 5), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 14, 11), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 6, 6), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(cv.dc, 13, 10), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(cv.dc, 15, 8), kWhite);
  // With the null pen the fill alone is one pixel smaller.
  SelectObject(cv.dc, GetStockObject(NULL_PEN));
  // The fill ends at column and row 28: the place where a frame would run, 29, is left out even
  // though no pen draws there.
  Rectangle(cv.dc, 20, 20, 30, 30);
  EXPECT_EQ(GetPixel(cv.dc, 20, 20), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(cv.dc, 28, 28), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(cv.dc, 29, 28), kWhite);
  // A selected object cannot be deleted; once deselected it can.
  EXPECT_FALSE(DeleteObject(blue));
  // The blue brush leaves the DC here; the red pen had already left it when the null pen was
  // selected.
  SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
  SelectObject(cv.dc, GetStockObject(BLACK_PEN));
  EXPECT_TRUE(DeleteObject(blue));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));  // stale handle
}

TEST(GdiShapes, FillRectAndExtTextOutOpaqueFillExactly) {
  Canvas cv(30, 30);
  RECT r{3, 4, 10, 9};
  HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
  // FillRect takes its brush as an argument, so the brush is not selected and can be deleted
  // straight after the call.
  ASSERT_TRUE(FillRect(cv.dc, &r, green));
  DeleteObject(green);
  std::set<std::pair<int, int>> want;
  // Right and bottom are exclusive for FillRect as well: 7 columns by 5 rows, 35 pixels.
  for (int x = 3; x < 10; ++x)
    for (int y = 4; y < 9; ++y) want.insert({x, y});
  EXPECT_EQ(cv.Ink(), want);
  // The solid-rectangle fill of the frame classes: background colour and an
  // opaque ExtTextOut without text.
  RECT s{20, 20, 25, 22};
  SetBkColor(cv.dc, RGB(1, 2, 3));
  // With a null text and a count of 0 the call still fills the rectangle, here columns 20 to 24
  // and rows 20 and 21, in the background colour set just before.
  ExtTextOutA(cv.dc, 0, 0, ETO_OPAQUE, &s, nullptr, 0, nullptr);
  EXPECT_EQ(GetPixel(cv.dc, 20, 20), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(cv.dc, 24, 21), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(cv.dc, 25, 21), kWhite);
  EXPECT_EQ(GetPixel(cv.dc, 24, 22), kWhite);
}

TEST(GdiShapes, LinesLeaveOutTheirLastPixelAndDashesRepeat) {
  Canvas cv(80, 20);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ old = SelectObject(cv.dc, pen);
  MoveToEx(cv.dc, 2, 2, nullptr);
  // The end point is exclusive: from 2 to 12 the line paints columns 2 to 11.
  LineTo(cv.dc, 12, 2);
  EXPECT_EQ(GetPixel(cv.dc, 2, 2), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 11, 2), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 12, 2), kWhite);
  SelectObject(cv.dc, old);
  DeleteObject(pen);

  HPEN dash = CreatePen(PS_DASH, 1, kRed);
  old = SelectObject(cv.dc, dash);
  // In the opaque mode GDI paints the gaps of a dashed line in the background colour; transparent
  // mode leaves the canvas showing there.
  SetBkMode(cv.dc, TRANSPARENT);
  MoveToEx(cv.dc, 0, 10, nullptr);
  LineTo(cv.dc, 60, 10);
  for (int x = 0; x < 60; ++x) {
    // The pattern repeats after 24 pixels, 18 drawn and 6 left out: 0 to 17 are red, 18 to 23
    // white, and 24 starts the next dash. The 60 pixels hold two and a half periods.
    bool on = (x % 24) < 18;
    EXPECT_EQ(GetPixel(cv.dc, x, 10), on ? kRed : kWhite) << x;
  }
  SelectObject(cv.dc, old);
  DeleteObject(dash);
}

TEST(GdiShapes, BitBltAndStretchBltCopyPixels) {
  Canvas src(20, 20), dst(40, 40);
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 5, 7, RGB(0, 0, 255));
  ASSERT_TRUE(BitBlt(dst.dc, 10, 10, 20, 20, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(dst.dc, 10, 10), kRed);
  EXPECT_EQ(GetPixel(dst.dc, 15, 17), RGB(0, 0, 255));
  // Two marked pixels in the source must give exactly two here, so the white around them has been
  // copied as white.
  EXPECT_EQ(dst.Ink().size(), 2u);
  // Doubled: each source pixel becomes a 2x2 block.
  Canvas big(40, 40);
  ASSERT_TRUE(StretchBlt(big.dc, 0, 0, 40, 40, src.dc, 0, 0, 20, 20, SRCCOPY));
  // The blue source pixel (5,7) becomes columns 10 and 11 and rows 14 and 15. With the red one
  // that makes two blocks of four, hence the 8 pixels below.
  for (int x : {10, 11})
    for (int y : {14, 15}) EXPECT_EQ(GetPixel(big.dc, x, y), RGB(0, 0, 255));
  EXPECT_EQ(big.Ink().size(), 8u);
  // An overlapping copy on one bitmap moves the pixels intact.
  ASSERT_TRUE(BitBlt(dst.dc, 11, 11, 20, 20, dst.dc, 10, 10, SRCCOPY));
  EXPECT_EQ(GetPixel(dst.dc, 11, 11), kRed);
  EXPECT_EQ(GetPixel(dst.dc, 16, 18), RGB(0, 0, 255));
  // A source value that is no DC handle makes the copy return FALSE.
  EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 5, 5, 0x12345678u, 0, 0, SRCCOPY));
}

TEST(GdiShapes, ShapesReachingOutsideTheBitmapAreCut) {
  Canvas cv(20, 20);
  HPEN pen = CreatePen(PS_SOLID, 2, kRed);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(cv.dc, pen);
  SelectObject(cv.dc, brush);
  Rectangle(cv.dc, -50, -50, -10, -10);  // wholly outside
  Rectangle(cv.dc, 30, 5, 60, 10);
  // The line crosses the bitmap's columns but lies at row 50, below its 20 rows, so it must leave
  // no ink either.
  MoveToEx(cv.dc, -100, 50, nullptr);
  LineTo(cv.dc, 100, 50);
  EXPECT_TRUE(cv.Ink().empty());
  // The right and bottom path lines are at 4, and the 2-pixel pen covers 3 and 4 there. That makes
  // (4,4) frame and (2,2) fill.
  Rectangle(cv.dc, -5, -5, 5, 5);  // partly inside: its bottom-right corner shows
  EXPECT_EQ(GetPixel(cv.dc, 4, 4), kRed);
  EXPECT_EQ(GetPixel(cv.dc, 2, 2), RGB(0, 0, 255));
  RECT wide{-1000, 15, 1000, 17};
  FillRect(cv.dc, &wide, brush);
  EXPECT_EQ(GetPixel(cv.dc, 19, 16), RGB(0, 0, 255));
  // Column 20 is the first one outside; reading it gives CLR_INVALID rather than a colour.
  EXPECT_EQ(GetPixel(cv.dc, 20, 16), CLR_INVALID);
  SelectObject(cv.dc, GetStockObject(BLACK_PEN));
  SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(GdiShapes, SavedStateComesBackAndObjectsReport) {
  Canvas cv(10, 10);
  int saved = SaveDC(cv.dc);
  SetTextColor(cv.dc, kRed);
  // From here logical (0,0) is device (3,3), so the red pixel lands at device (3,3) and logical
  // (-3,-3) reads the untouched device (0,0).
  SetViewportOrgEx(cv.dc, 3, 3, nullptr);
  SetPixel(cv.dc, 0, 0, kRed);
  EXPECT_EQ(GetPixel(cv.dc, -3, -3), kWhite);
  // Restoring brings back the text colour and the origin, but not the pixels: the red one stays
  // and is now read at (3,3).
  ASSERT_TRUE(RestoreDC(cv.dc, saved));
  EXPECT_EQ(GetTextColor(cv.dc), 0u);
  EXPECT_EQ(GetPixel(cv.dc, 3, 3), kRed);
  BITMAP bm{};
  // GetObject returns the number of bytes it filled in, so a full answer equals the size of the
  // structure.
  ASSERT_EQ(GetObject(cv.bmp, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 10);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(GetObjectType(cv.dc), OBJ_MEMDC);
  // A bitmap without width is refused with a zero handle.
  EXPECT_EQ(CreateCompatibleBitmap(0, 0, 5), 0u);
}

}  // namespace
