/*
 * Lays a topmost pop-up over an area of the screen in which the key colour is transparent, so just
 * what the paint callback draws in other colours is seen.
 */
#include "mini/CDesktopDrawWnd.h"

#include "winapi/Canvas.h"
#include "winapi/winuser.h"

BOOL CDesktopDrawWnd::CreateOver(const RECT& area) {
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, "DesktopDrawWnd", WS_POPUP | WS_VISIBLE, area, nullptr,
                  0);
}

LRESULT CDesktopDrawWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The colour key works only on a layered window, so WS_EX_LAYERED is set before it.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, ::GetWindowLongA(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
      ::SetLayeredWindowAttributes(m_hWnd, kKeyColour, 0, LWA_COLORKEY);
      return result;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      if (m_proc != nullptr) m_proc(dc, m_context);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
