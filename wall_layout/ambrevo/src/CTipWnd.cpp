/*
 * Shows a text in a pop-up sized to fit it. Create must come first; then ShowStateText and
 * ShowOverText pass their text through SetText, which stores and measures it, and move the window
 * before showing it without activation. Paint draws the stored text with the font and format used
 * for measuring, so the two must change together.
 */
#include "CTipWnd.h"

#include "CLayoutRender.h"
#include "codepage/codepage.h"
#include "polvenna/Polvenna.h"
#include "winapi/gdi.h"

using namespace Gdiplus;

namespace {

constexpr uint32_t kBackground = 0xFFFDFCBF;
constexpr uint32_t kBorder = 0xFFC0C0C0;
constexpr uint32_t kText = 0xFF000000;
constexpr float kFontSize = 11;

StringFormat& TipFormat() {
  // Built once on first use and shared by measuring and painting.
  static StringFormat format = [] {
    StringFormat f;
    f.SetAlignment(StringAlignmentNear);
    f.SetLineAlignment(StringAlignmentCenter);
    return f;
  }();
  return format;
}

}  // namespace

bool CTipWnd::Create(HWND owner) {
  return CWndBase::Create(owner, "", WS_POPUP, WS_EX_NOACTIVATE, RECT{0, 0, 0, 0}) != 0;
}

void CTipWnd::SetText(const std::wstring& text) {
  if (text.empty()) {
    m_text.clear();
    Hide();
    return;
  }
  m_text = text;
  SetWindowTextA(m_hWnd, codepage::FromWide(text, codepage::CP_ACP).c_str());
  const TextSize size = CLayoutRender::MeasureText(text, FontFamily(L"Arial"), kFontSize, TipFormat());
  // The measured size gets 15 pixels of room across and 6 down, and fractions are cut: 80.4 x 13.2
  // becomes 95 x 19.
  SetWindowPos(m_hWnd, 0, 0, 0, static_cast<int>(size.width + 15), static_cast<int>(size.height + 6),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate();
}

void CTipWnd::MoveTo(int x, int y) {
  SetWindowPos(m_hWnd, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTipWnd::ShowStateText(const std::string& text, bool isKey, HWND owner, int x, int y) {
  if (text.empty()) {
    Hide();
    return;
  }
  SetText(codepage::ToWide(isKey ? Polvenna_Text(text.c_str()) : text, codepage::CP_ACP));
  POINT cursor{x, y};
  ::ClientToScreen(owner, &cursor);
  MoveTo(cursor.x + 5, cursor.y - 30);
  ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

// Works out where the text would be drawn, centred at size 12, and treats only that box as the
// hover area. The tip itself uses its own smaller font.
void CTipWnd::ShowOverText(const std::wstring& text, const RECT& rect, HWND owner, int x, int y) {
  StringFormat centre;
  centre.SetAlignment(StringAlignmentCenter);
  centre.SetLineAlignment(StringAlignmentCenter);
  const TextSize size = CLayoutRender::MeasureText(text, FontFamily(L"Arial"), 12, centre);
  // Narrowed to the text and centred where it is smaller, else inset by 4.
  auto fit = [](LONG& lo, LONG& hi, int extent) {
    const int span = hi - lo;
    // With a span of 0 to 100, a text 40 long gives 30 to 70, and one 120 long gives 4 to 96.
    if (extent < span) {
      lo += (span - extent) / 2;
      hi = lo + extent;
    } else {
      lo += 4;
      hi -= 4;
    }
  };
  RECT box = rect;
  fit(box.left, box.right, static_cast<int>(size.width));
  fit(box.top, box.bottom, static_cast<int>(size.height));
  // Points on the edge of the box count as outside.
  if (!(box.left < x && x < box.right && box.top < y && y < box.bottom)) {
    Hide();
    return;
  }
  SetText(text);
  POINT cursor{x, y};
  ::ClientToScreen(owner, &cursor);
  MoveTo(cursor.x, cursor.y - 30);
  ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

void CTipWnd::Hide() {
  // The check allows hiding before the window has been created.
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void CTipWnd::Paint() {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even without a text, since they validate the window; otherwise
  // WM_PAINT would keep coming.
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT c;
  GetClientRect(c);
  if (!m_text.empty()) {
    // The inner block ends the life of the Graphics object before EndPaint releases its device
    // context.
    Graphics g(dc);
    FontFamily family(L"Arial");
    Font font(&family, kFontSize, FontStyleRegular, UnitPixel);
    Pen border{Color(kBorder), 1};
    SolidBrush fill{Color(kBackground)};
    SolidBrush text{Color(kText)};
    // At a width of 95 the border lies on columns 0 and 94, and the fill covers 1 to 93.
    g.DrawRectangle(&border, 0, 0, c.right - 1, c.bottom - 1);
    g.FillRectangle(&fill, 1, 1, c.right - 2, c.bottom - 2);
    g.DrawString(m_text.c_str(), -1, &font, RectF(0, 0, static_cast<REAL>(c.right), static_cast<REAL>(c.bottom)),
                 &TipFormat(), &text);
  }
  EndPaint(m_hWnd, &ps);
}

LRESULT CTipWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_KILLFOCUS:
      Hide();
      break;
    default:
      break;
  }
  return CWndBase::HandleMessage(message, wParam, lParam);
}
