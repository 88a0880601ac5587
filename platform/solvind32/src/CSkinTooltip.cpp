/*
 * Shows one small text window per thread beside a screen point. Show removes the earlier tip,
 * measures and places the new one, then hangs a Tip on the window and starts a timer. TipProc
 * paints from that Tip and, on each tick, asks the owner's form whether the tip is still wanted.
 * However the window goes, WM_NCDESTROY frees the Tip and clears t_tip, which Hide and Current
 * rely on.
 */
#include "CSkinTooltip.h"

#include <algorithm>

#include "CSkinForm.h"
#include "SkinRegistry.h"

namespace {

constexpr const char* kClass = "SkinTooltip";
constexpr int kPadX = 8, kPadY = 5;
// While shown, the tip looks this often whether its form still wants it: it
// goes with its window, its control, or when the mouse left them.
constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchMs = 100;

struct Tip {
  std::string text;
  HFONT font;
  HWND owner;
};

thread_local HWND t_tip = 0;

LRESULT TipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until Show has stored the Tip, which happens after CreateWindowExA returns, so messages
  // sent during creation find none.
  auto* tip = reinterpret_cast<Tip*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT all{};
      GetClientRect(hwnd, &all);
      HBRUSH back = CreateSolidBrush(RGB(0x33, 0x3B, 0x48)), line = CreateSolidBrush(RGB(0x22, 0x28, 0x32));
      FillRect(hdc, &all, back);
      FrameRect(hdc, &all, line);
      DeleteObject(back);
      DeleteObject(line);
      if (tip) {
        HGDIOBJ old = tip->font ? SelectObject(hdc, tip->font) : 0;
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, RGB(0xF2, 0xF4, 0xF7));
        RECT r = all;
        // The same padding Show added to the measured size, so the text wraps here as it was
        // measured: 320 wide gives a window of 336 and 320 again.
        InflateRect(&r, -kPadX, -kPadY);
        DrawTextA(hdc, tip->text.c_str(), static_cast<int>(tip->text.size()), &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
        if (old) SelectObject(hdc, old);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER: {
      if (wParam != kWatchTimer || tip == nullptr) return 0;
      CSkinForm* form = SkinRegistry_FindForm(tip->owner);
      // The Tip is deleted inside DestroyWindow, so nothing may touch it afterwards.
      if (form == nullptr || !form->TooltipWanted()) DestroyWindow(hwnd);
      return 0;
    }
    case WM_NCDESTROY:
      delete tip;
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      if (t_tip == hwnd) t_tip = 0;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace

HWND CSkinTooltip::Show(HWND owner, const std::string& gbk, POINT screen, HFONT font) {
  Hide();
  if (gbk.empty()) return 0;
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = TipProc;
    wc.lpszClassName = kClass;
    return RegisterClassA(&wc) != 0;
  }();
  if (!registered) return 0;
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  RECT need{0, 0, 320, 0};
  DrawTextA(dc, gbk.c_str(), static_cast<int>(gbk.size()), &need, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | DT_CALCRECT);
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  int w = need.right + 2 * kPadX, h = need.bottom + 2 * kPadY;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoA(MonitorFromPoint(screen, MONITOR_DEFAULTTONEAREST), &mi);
  // With a work area of 0 to 1920 and a width of 200, x 1800 becomes 1720. The inner max keeps the
  // upper bound from falling below the lower one, which std::clamp does not allow.
  int x = std::clamp<int>(screen.x, mi.rcWork.left, std::max<int>(mi.rcWork.left, mi.rcWork.right - w));
  int y = screen.y + 20;
  if (y + h > mi.rcWork.bottom) y = screen.y - h - 4;
  HWND hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT, kClass, "",
                              WS_POPUP, x, y, w, h, owner, 0, 0, nullptr);
  if (hwnd == 0) return 0;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Tip{gbk, font, owner}));
  SetTimer(hwnd, kWatchTimer, kWatchMs, nullptr);
  ShowWindow(hwnd, SW_SHOWNA);
  t_tip = hwnd;
  return hwnd;
}

void CSkinTooltip::Hide() {
  if (t_tip != 0) DestroyWindow(t_tip);
}

HWND CSkinTooltip::Current() { return t_tip; }
