// The further text calls: tabbed text, text with margins, grey text,
// visibility of points and rectangles, and printer escapes.
#include <algorithm>
#include <string>

#include "GdiObjects.h"

using namespace gdi;

namespace {

// Moves the logical rectangle into device space by adding the target's origin, then cuts it to the
// target. A result without pieces means that no part can be seen, and so does an unknown DC or one
// without a target.
bool Visible(HDC hdc, const RECT& logical) {
  auto dc = FindDc(hdc);
  Target t;
  if (!dc || !GetTarget(*dc, t)) return false;
  RECT device{logical.left + t.originX, logical.top + t.originY, logical.right + t.originX, logical.bottom + t.originY};
  return !CutToTarget(t, device).empty();
}

}  // namespace

// The point is tested as a rectangle of one unit, since right and bottom are exclusive: (5, 7)
// becomes 5,7 to 6,8. An empty rectangle would cover nothing.
BOOL PtVisible(HDC hdc, int x, int y) { return Visible(hdc, RECT{x, y, x + 1, y + 1}) ? TRUE : FALSE; }

BOOL RectVisible(HDC hdc, const RECT* rect) { return rect && Visible(hdc, *rect) ? TRUE : FALSE; }

LONG TabbedTextOutA(HDC hdc, int x, int y, LPCSTR text, int count, int tabCount, const int* tabStops, int tabOrigin) {
  if (text == nullptr || count < 0) return 0;
  SIZE avg{};
  // The extent of a single "x" stands for the average character. Its height is also the starting
  // line height, so empty text still reports one.
  GetTextExtentPoint32A(hdc, "x", 1, &avg);
  // No stops: every eight average characters; one: that distance apart.
  int every = tabCount == 0 || tabStops == nullptr ? 8 * std::max<int>(1, avg.cx) : tabCount == 1 ? tabStops[0] : 0;
  int pen = x, height = avg.cy, stop = 0;
  std::string all(text, size_t(count));
  for (size_t from = 0;;) {
    size_t tab = all.find('\t', from);
    std::string piece = all.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    SIZE s{};
    GetTextExtentPoint32A(hdc, piece.c_str(), int(piece.size()), &s);
    TextOutA(hdc, pen, y, piece.c_str(), int(piece.size()));
    pen += s.cx;
    height = std::max<int>(height, s.cy);
    if (tab == std::string::npos) break;
    int next = pen + 1;
    if (every > 0) {
      // Integer division finds the next multiple beyond the pen. With origin 0 and stops every 40,
      // a pen at 85 goes to (2 + 1) * 40 = 120, and a pen exactly on 80 also goes to 120, so a tab
      // does advance.
      next = tabOrigin + ((pen - tabOrigin) / every + 1) * every;
    } else {
      while (stop < tabCount && tabOrigin + tabStops[stop] <= pen) ++stop;
      // The index of the stop only moves forward, as the pen does. Once the listed stops are used
      // up, a tab is one average character wide.
      next = stop < tabCount ? tabOrigin + tabStops[stop] : pen + avg.cx;
    }
    pen = next;
    from = tab + 1;
  }
  // The width goes in the low word and the height in the high word, 16 bits each.
  return MAKELONG(pen - x, height);
}

int DrawTextExA(HDC hdc, LPSTR text, int length, RECT* rect, UINT format, LPDRAWTEXTPARAMS params) {
  if (rect == nullptr) return 0;
  // Margins are applied to a copy, so the caller's rectangle changes only for DT_CALCRECT.
  RECT r = *rect;
  if (params) {
    r.left += params->iLeftMargin;
    r.right -= params->iRightMargin;
  }
  int h = DrawTextA(hdc, text, length, &r, format);
  if (format & DT_CALCRECT) {
    // The right margin taken off above is added back: for 0..100 with a right margin of 5, text
    // measured to end at 60 gives a right edge of 65.
    rect->right = r.right + (params ? params->iRightMargin : 0);
    rect->bottom = r.bottom;
  }
  if (params) params->uiLengthDrawn = text ? UINT(length < 0 ? std::char_traits<char>::length(text) : size_t(length)) : 0;
  return h;
}

BOOL GrayStringA(HDC hdc, HBRUSH, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y, int, int) {
  // With a callback, data is an opaque value for it to draw from; without one, data is itself the
  // pointer to the text.
  if (proc) return proc(hdc, data, count);
  auto* text = reinterpret_cast<LPCSTR>(data);
  if (text == nullptr) return FALSE;
  int n = count > 0 ? count : int(std::char_traits<char>::length(text));
  // The text colour belongs to the DC and outlasts this call, so the old one is put back after
  // drawing.
  COLORREF old = SetTextColor(hdc, RGB(0x6D, 0x6D, 0x6D));  // the platform's grey text
  BOOL ok = TextOutA(hdc, x, y, text, n);
  SetTextColor(hdc, old);
  return ok;
}

int Escape(HDC, int, int, LPCSTR, void*) {
  // No device here takes escapes (the display and memory bitmaps have none).
  return 0;
}
