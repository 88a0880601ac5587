// Tabbed text, text inside margins, grey text, what a DC may draw, and the
// escapes no device here takes: the calls a double-buffering DC passes on.
#include <gtest/gtest.h>

#include "WhiteCanvas.h"
#include "winapi/windows.h"

namespace {

TEST(GdiTextMoreTest, TabsMoveTheTextToItsStops) {
  struct Case {
    const char* name;
    int count;
    int stops[2];
    int expectedLeft;  // where the text after the tab starts
  } cases[] = {{"one stop apart", 1, {100, 0}, 100}, {"given stops", 2, {60, 150}, 60}};
  for (const auto& c : cases) {
    WhiteCanvas canvas(300, 40);
    SetBkMode(canvas.dc, TRANSPARENT);
    LONG r = TabbedTextOutA(canvas.dc, 0, 10, "a\tBBB", 5, c.count, c.stops, 0);
    RECT ink = canvas.InkBox();
    // The ink after the tab begins at the stop (the first letter's own ink is left of 20).
    bool found = false;
    for (int x = 20; x < canvas.w && !found; ++x) {
      for (int y = 0; y < canvas.h; ++y) {
        if (GetPixel(canvas.dc, x, y) != WhiteCanvas::kWhite) {
          EXPECT_NEAR(x, c.expectedLeft, 3) << c.name;
          found = true;
          break;
        }
      }
    }
    EXPECT_TRUE(found) << c.name;
    EXPECT_GE(LOWORD(r), c.expectedLeft) << c.name;
    EXPECT_GT(HIWORD(r), 8) << c.name;
    EXPECT_LT(ink.left, 10);
  }
}

TEST(GdiTextMoreTest, MarginsGreyTextVisibilityAndEscapes) {
  WhiteCanvas plain(200, 40), margins(200, 40);
  char text[] = "Margins";
  RECT r{0, 0, 200, 40};
  DrawTextA(plain.dc, text, -1, &r, DT_LEFT | DT_SINGLELINE);
  DRAWTEXTPARAMS p{sizeof p, 0, 30, 0, 0};
  RECT r2{0, 0, 200, 40};
  DrawTextExA(margins.dc, text, -1, &r2, DT_LEFT | DT_SINGLELINE, &p);
  EXPECT_EQ(margins.InkBox().left, plain.InkBox().left + 30);
  EXPECT_EQ(p.uiLengthDrawn, 7u);

  WhiteCanvas grey(200, 40);
  ASSERT_TRUE(GrayStringA(grey.dc, 0, nullptr, reinterpret_cast<LPARAM>("Grey"), 0, 5, 5, 0, 0));
  bool anyGrey = false;
  for (auto [x, y] : grey.Ink()) anyGrey = anyGrey || GetPixel(grey.dc, x, y) == RGB(0x6D, 0x6D, 0x6D);
  EXPECT_TRUE(anyGrey);
  static int called = 0;
  GrayStringA(grey.dc, 0, [](HDC, LPARAM, int) -> BOOL { return ++called; }, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(called, 1) << "a procedure draws for itself";

  IntersectClipRect(grey.dc, 10, 10, 50, 30);
  EXPECT_TRUE(PtVisible(grey.dc, 10, 10));
  EXPECT_FALSE(PtVisible(grey.dc, 50, 10));
  RECT half{40, 0, 80, 20}, outside{60, 0, 80, 40};
  EXPECT_TRUE(RectVisible(grey.dc, &half));
  EXPECT_FALSE(RectVisible(grey.dc, &outside));
  EXPECT_EQ(Escape(grey.dc, 8, 0, nullptr, nullptr), 0);
}

}  // namespace
