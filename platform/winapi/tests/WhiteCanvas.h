// The drawing tests' surface: a memory DC with a white bitmap selected, and
// the questions the tests ask of its pixels.
#pragma once

#include <algorithm>
#include <set>
#include <utility>

#include "winapi/windows.h"

struct WhiteCanvas {
  static constexpr COLORREF kWhite = RGB(255, 255, 255);

  HDC dc = CreateCompatibleDC(0);
  HBITMAP bmp;
  HGDIOBJ old;
  int w, h;

  WhiteCanvas(int width, int height) : bmp(CreateCompatibleBitmap(0, width, height)), w(width), h(height) {
    old = SelectObject(dc, bmp);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  }
  ~WhiteCanvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  WhiteCanvas(const WhiteCanvas&) = delete;
  WhiteCanvas& operator=(const WhiteCanvas&) = delete;

  // Pixels that are not white.
  std::set<std::pair<int, int>> Ink() const {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (GetPixel(dc, x, y) != kWhite) s.insert({x, y});
    return s;
  }
  // The box around every pixel that is not white; empty when there is none.
  RECT InkBox() const {
    RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (GetPixel(dc, x, y) != kWhite) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  bool Same(const WhiteCanvas& o) const {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (GetPixel(dc, x, y) != GetPixel(o.dc, x, y)) return false;
    return true;
  }
};
