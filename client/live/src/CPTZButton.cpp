/*
 * Draws one PTZ button and reports its presses to the parent window. SetCode picks a picture or,
 * for the zoom steps, a text, and Paint puts it on a background that depends on the hover flag.
 * Mouse presses and releases are posted to the parent with the button's code, while a timer ends
 * the hover state.
 */
#include "live/CPTZButton.h"

#include "core/ColorMgr.h"
#include "live/LiveMessages.h"
#include "winapi/gdiplus.h"
#include "winapi/winuser.h"

namespace {

constexpr int kHoverColour = 16;
constexpr int kNormalColour = 15;
constexpr UINT_PTR kHoverTimer = 0;

// The picture of each direction; zoom steps carry a text instead.
UINT ImageOf(int code) {
  switch (code) {
    case 21: return 136;
    case 22: return 129;
    case 23: return 130;
    case 24: return 133;
    case 25: return 132;
    case 26: return 135;
    case 27: return 131;
    case 28: return 134;
    default: return 0;
  }
}

}  // namespace

CPTZButton::~CPTZButton() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CPTZButton::Create(CWnd* parent, int code, const RECT& rect) {
  SetCode(code);
  return CWnd::Create(nullptr, "PTZButton", WS_CHILD | WS_CLIPSIBLINGS, rect, parent, 0);
}

void CPTZButton::SetCode(int code) {
  m_nCode = code;
  UINT id = ImageOf(code);
  // A code without a picture also releases the one loaded for the previous code.
  m_image.reset(id ? m_imageCache.LoadPng(id) : nullptr);
  if (code == 11) m_strText = "+";
  if (code == 12) m_strText = "-";
}

void CPTZButton::SetText(const CString& text) {
  m_strText = text;
  if (GetSafeHwnd()) Invalidate();
}

void CPTZButton::Paint(HDC hdc) {
  RECT rc;
  GetClientRect(&rc);
  COLORREF fill = m_nCode == kNumberLabel ? RGB(255, 0, 0)
                                          : CColorMgr::GetInstance()->GetColor(m_bHover ? kHoverColour : kNormalColour);
  HBRUSH brush = CreateSolidBrush(fill);
  FillRect(hdc, &rc, brush);
  DeleteObject(brush);
  if (m_image) {
    Gdiplus::Graphics g(hdc);
    g.DrawImage(m_image.get(), rc.left, rc.top, int(m_image->GetWidth()), int(m_image->GetHeight()));
  }
  if (!m_strText.IsEmpty()) {
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(255, 255, 255));
    DrawTextA(hdc, m_strText, m_strText.GetLength(), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// The end of hovering is found by polling: every 100 ms the cursor is compared with the window,
// both in screen coordinates, and the timer stops once it is outside.
void CPTZButton::OnTimer() {
  POINT pt;
  RECT rc;
  GetCursorPos(&pt);
  GetWindowRect(&rc);
  if (PtInRect(&rc, pt)) return;
  m_bHover = false;
  KillTimer(kHoverTimer);
  Invalidate();
}

LRESULT CPTZButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // All drawing happens on erase, with the DC that comes in wParam; the 1 tells Windows that
      // the background is done.
      Paint(HDC(wParam));
      return 1;
    case WM_LBUTTONDOWN:
      // Capture brings the release here even when the mouse is let go outside the button, so the
      // parent gets the 1 that matches its 0.
      SetCapture(GetSafeHwnd());
      GetParent()->PostMessage(WM_PTZ_BUTTON, WPARAM(m_nCode), 0);
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      GetParent()->PostMessage(WM_PTZ_BUTTON, WPARAM(m_nCode), 1);
      return 0;
    case WM_MOUSEMOVE:
      // The flag keeps further moves from restarting the timer and repainting.
      if (!m_bHover) {
        m_bHover = true;
        SetTimer(kHoverTimer, 100);
        Invalidate();
      }
      return 0;
    case WM_TIMER:
      if (wParam == kHoverTimer) OnTimer();
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
