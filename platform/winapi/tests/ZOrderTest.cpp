// Overlapping windows: siblings paint in z-order (the upper one ends on
// top, as WindowFromPoint answers), and the clip styles keep a window's
// drawing off its children and off the siblings above it, whatever it
// draws with.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestWindow.h"
#include "winapi/gdiplus.h"

namespace {

constexpr COLORREF kBack = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(200, 30, 30);
constexpr COLORREF kBlue = RGB(30, 60, 200);
constexpr COLORREF kGreen = RGB(20, 160, 60);

// A window that fills itself with one colour when it paints.
Handler Filler(COLORREF colour) {
  return [colour](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
      PaintSolid(hwnd, colour);
      return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
}

COLORREF At(HWND top, int x, int y) {
  HDC dc = GetDC(top);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(top, dc);
  return c;
}

class ZOrderTest : public ::testing::Test {
 protected:
  void Make(DWORD lowStyle, DWORD topStyle) {
    top_ = MakeWindow(&back_, "z top", WS_POPUP | WS_VISIBLE | topStyle, 0, {300, 200, 540, 400});
    // The lower sibling is made first; a new window goes on top.
    low_ = MakeWindow(&red_, "low", WS_CHILD | WS_VISIBLE | lowStyle, top_, {20, 20, 120, 120});
    high_ = MakeWindow(&blue_, "high", WS_CHILD | WS_VISIBLE, top_, {80, 60, 180, 160});
    Pump();
  }
  void TearDown() override { DestroyWindow(top_); }

  Handler back_ = Filler(kBack), red_ = Filler(kRed), blue_ = Filler(kBlue);
  HWND top_ = 0, low_ = 0, high_ = 0;
};

TEST_F(ZOrderTest, TheUpperSiblingEndsOnTopAndIsTheOneUnderThePoint) {
  Make(0, 0);
  POINT overlap{300 + 100, 200 + 90};  // screen point inside both
  EXPECT_EQ(WindowFromPoint(overlap), high_);
  EXPECT_EQ(At(top_, 100, 90), kBlue);
  EXPECT_EQ(At(top_, 30, 30), kRed);
  // The whole tree repaints: the parent, then its children from the bottom.
  RedrawWindow(top_, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_EQ(At(top_, 100, 90), kBlue);
  InvalidateRect(top_, nullptr, TRUE);
  Pump();
  EXPECT_EQ(At(top_, 100, 90), kBlue);

  // Raised, the lower one comes over.
  SetWindowPos(low_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  InvalidateRect(top_, nullptr, TRUE);
  Pump();
  EXPECT_EQ(WindowFromPoint(overlap), low_);
  EXPECT_EQ(At(top_, 100, 90), kRed);
  EXPECT_EQ(At(top_, 150, 150), kBlue);
}

// Draws over the whole client area of a window with one of the ways the
// client draws, outside any WM_PAINT.
using Drawer = std::function<void(HDC, const RECT&)>;

const struct {
  const char* name;
  Drawer draw;
} kDrawers[] = {
    {"FillRect",
     [](HDC dc, const RECT& r) {
       HBRUSH b = CreateSolidBrush(kGreen);
       FillRect(dc, &r, b);
       DeleteObject(b);
     }},
    {"BitBlt",
     [](HDC dc, const RECT& r) {
       HDC mem = CreateCompatibleDC(dc);
       HBITMAP bmp = CreateCompatibleBitmap(dc, r.right, r.bottom);
       HGDIOBJ old = SelectObject(mem, bmp);
       HBRUSH b = CreateSolidBrush(kGreen);
       FillRect(mem, &r, b);
       DeleteObject(b);
       BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
       SelectObject(mem, old);
       DeleteObject(bmp);
       DeleteDC(mem);
     }},
    {"GDI+",
     [](HDC dc, const RECT& r) {
       Gdiplus::Graphics g(dc);
       Gdiplus::SolidBrush b(Gdiplus::Color(255, GetRValue(kGreen), GetGValue(kGreen), GetBValue(kGreen)));
       g.FillRectangle(&b, 0, 0, int(r.right), int(r.bottom));
     }},
    {"SetPixel",
     [](HDC dc, const RECT& r) {
       for (int y = 0; y < r.bottom; ++y) {
         for (int x = 0; x < r.right; ++x) SetPixel(dc, x, y, kGreen);
       }
     }},
};

void DrawOver(HWND hwnd, const Drawer& draw) {
  RECT r;
  GetClientRect(hwnd, &r);
  HDC dc = GetDC(hwnd);
  draw(dc, r);
  ReleaseDC(hwnd, dc);
}

TEST_F(ZOrderTest, ClipSiblingsKeepsAWindowOffTheSiblingsAboveIt) {
  for (const auto& d : kDrawers) {
    Make(WS_CLIPSIBLINGS, 0);
    DrawOver(low_, d.draw);
    EXPECT_EQ(At(top_, 30, 30), kGreen) << d.name;
    EXPECT_EQ(At(top_, 100, 90), kBlue) << d.name << ": the upper sibling is left alone";
    DestroyWindow(top_);
    Make(0, 0);
    DrawOver(low_, d.draw);
    EXPECT_EQ(At(top_, 100, 90), kGreen) << d.name << ": without the style it draws over";
    DestroyWindow(top_);
  }
  top_ = 0;
}

TEST_F(ZOrderTest, ClipChildrenKeepsAParentOffItsChildren) {
  for (const auto& d : kDrawers) {
    Make(0, WS_CLIPCHILDREN);
    DrawOver(top_, d.draw);
    EXPECT_EQ(At(top_, 5, 5), kGreen) << d.name;
    // Read through the children's own DCs: the parent's cannot see there.
    EXPECT_EQ(At(top_, 30, 30), CLR_INVALID) << d.name;
    EXPECT_EQ(At(low_, 10, 10), kRed) << d.name;
    EXPECT_EQ(At(high_, 70, 90), kBlue) << d.name;
    DestroyWindow(top_);
    Make(0, 0);
    DrawOver(top_, d.draw);
    EXPECT_EQ(At(top_, 30, 30), kGreen) << d.name << ": without the style it draws over";
    DestroyWindow(top_);
  }
  top_ = 0;
}

}  // namespace
