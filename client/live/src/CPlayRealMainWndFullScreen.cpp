// The live page in full screen: moved into a topmost host window on the
// monitor under the cursor, left again with Esc through a thread keyboard hook.
#include "core/IMainUIApp.h"
#include "core/MainUIMessages.h"
#include "core/SystemHelpers.h"
#include "live/CPlayRealMainWnd.h"
#include "solvind32/Solvind32.h"
#include "winapi/winbase.h"
#include "winapi/winuser.h"

namespace {

// An Esc that arrives this soon after a toggle is swallowed: the key that
// opened full screen must not close it again.
constexpr DWORD kToggleGuardMs = 500;
constexpr WPARAM kEscape = 27;

CPlayRealMainWnd* g_pFullScreenPage = nullptr;
HHOOK g_hKeyboardHook = 0;

}  // namespace

LRESULT CPlayRealMainWnd::KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == kEscape && g_pFullScreenPage != nullptr) {
    if (GetTickCount() - g_pFullScreenPage->m_dwToggleTick < kToggleGuardMs) return 1;
    if (g_pFullScreenPage->m_nFullScreen) {
      g_pFullScreenPage->ToggleFullScreen();
      return 1;
    }
  }
  return CallNextHookEx(g_hKeyboardHook, code, wParam, lParam);
}

void CPlayRealMainWnd::CreateFullScreenHost() {
  g_pFullScreenPage = this;
  m_hSavedParent = ::GetParent(m_hWnd);
  RECT desktop{0, 0, 10, 10};
  GetMonitorRect(desktop);
  m_fullScreenHost.CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, desktop, nullptr, 0);
}

void CPlayRealMainWnd::ToggleFullScreen() {
  if (!m_fullScreenHost.GetSafeHwnd()) return;
  if (!m_nFullScreen) {
    RECT r;
    GetWindowRect(&r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(m_hSavedParent, &tl);
    ::ScreenToClient(m_hSavedParent, &br);
    m_savedRect = RECT{tl.x, tl.y, br.x, br.y};
    POINT cursor{0, 0};
    if (GetCursorPos(&cursor)) {
      RECT monitor;
      m_fullScreenHost.GetWindowRect(&monitor);
      GetMonitorRect(monitor, &cursor);
      m_fullScreenHost.MoveWindow(monitor);
    }
    ::SetParent(m_hWnd, m_fullScreenHost.GetSafeHwnd());
    m_fullScreenHost.ShowWindow(SW_SHOW);
    RECT client;
    m_fullScreenHost.GetClientRect(&client);
    MoveWindow(client);
    if (g_hKeyboardHook == 0)
      g_hKeyboardHook = SetWindowsHookExA(WH_KEYBOARD, KeyboardHookProc, 0, GetCurrentThreadId());
    if (m_pFullScreenBtn) SkinCtrl_SetCheck(m_pFullScreenBtn, 1);
    StartToolBarTimer(true);
    m_nFullScreen = 1;
  } else {
    ::SetParent(m_hWnd, m_hSavedParent);
    m_fullScreenHost.ShowWindow(SW_HIDE);
    if (GetEmbeddedMode() == 1) {
      ::ShowWindow(m_hSavedParent, SW_SHOW);
      ::SendMessageA(m_hSavedParent, WM_REINIT_MAINUI, 0, 0);
    }
    MoveWindow(m_savedRect);
    ShowWindow(SW_SHOW);
    if (g_hKeyboardHook != 0) UnhookWindowsHookEx(g_hKeyboardHook);
    g_hKeyboardHook = 0;
    if (m_pFullScreenBtn) SkinCtrl_SetCheck(m_pFullScreenBtn, 0);
    StartToolBarTimer(false);
    ShowToolBar(true);
    m_nFullScreen = 0;
  }
  m_dwToggleTick = GetTickCount();
}

void CPlayRealMainWnd::DestroyFullScreenHost() {
  if (m_nFullScreen) ToggleFullScreen();
  if (m_fullScreenHost.GetSafeHwnd()) m_fullScreenHost.DestroyWindow();
  if (g_pFullScreenPage == this) g_pFullScreenPage = nullptr;
}
