// The compact play window in full screen: moved into a topmost pop-up on the
// monitor under the cursor, left again with Esc through a thread keyboard hook.
#include "core/ClientConfigMgr.h"
#include "mini/CMiniPlayMainWnd.h"
#include "winapi/winbase.h"
#include "winapi/winuser.h"

namespace {

// An Esc this soon after a change is swallowed: the key that opened full
// screen must not close it again.
constexpr DWORD kToggleGuardMs = 500;

CMiniPlayMainWnd* g_pMiniPlayWnd = nullptr;
HHOOK g_hMiniKeyHook = 0;

}  // namespace

LRESULT CMiniPlayMainWnd::MiniFullScreenKeyProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == VK_ESCAPE && g_pMiniPlayWnd != nullptr) {
    if (GetTickCount() - g_pMiniPlayWnd->m_dwFullScreenTick < kToggleGuardMs) return 1;
    if (g_pMiniPlayWnd->m_bFullScreen) {
      g_pMiniPlayWnd->Fun_FullScreen();
      return 1;
    }
  }
  return CallNextHookEx(g_hMiniKeyHook, code, wParam, lParam);
}

void CMiniPlayMainWnd::CreateFullScreenWnd() {
  g_pMiniPlayWnd = this;
  RECT desktop{0, 0, 10, 10};
  ::GetClientRect(::GetDesktopWindow(), &desktop);
  m_fullScreenWnd.CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, desktop, nullptr, 0);
}

void CMiniPlayMainWnd::DestroyFullScreenWnd() {
  if (m_bFullScreen) Fun_FullScreen();
  if (m_fullScreenWnd.GetSafeHwnd()) m_fullScreenWnd.DestroyWindow();
  if (g_pMiniPlayWnd == this) g_pMiniPlayWnd = nullptr;
}

void CMiniPlayMainWnd::Fun_FullScreen() {
  if (!m_bFullScreen) {
    m_bShowCtrlBar = 0;
    m_bShowToolBar = 0;
    m_dwFullScreenTick = GetTickCount();
    m_hSavedParent = ::GetParent(m_hWnd);
    RECT r{0, 0, 0, 0};
    GetWindowRect(&r);
    POINT tl{r.left, r.top};
    POINT br{r.right, r.bottom};
    ::ScreenToClient(m_hSavedParent, &tl);
    ::ScreenToClient(m_hSavedParent, &br);
    m_rcSaved = RECT{tl.x, tl.y, br.x, br.y};
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // Off every monitor the window stays where it is, marked full screen.
    HMONITOR monitor = ::MonitorFromPoint(cursor, MONITOR_DEFAULTTONULL);
    if (monitor != 0 && ::GetMonitorInfoA(monitor, &info) && m_fullScreenWnd.GetSafeHwnd()) {
      m_fullScreenWnd.MoveWindow(info.rcMonitor);
      ::SetParent(m_hWnd, m_fullScreenWnd.GetSafeHwnd());
      m_fullScreenWnd.ShowWindow(SW_SHOW);
      RECT client{0, 0, 0, 0};
      m_fullScreenWnd.GetClientRect(&client);
      MoveWindow(client);
    }
    if (g_hMiniKeyHook == 0) {
      g_hMiniKeyHook = SetWindowsHookExA(WH_KEYBOARD, MiniFullScreenKeyProc, 0, GetCurrentThreadId());
    }
    m_bFullScreen = 1;
    if (m_toolBar.GetSafeHwnd()) m_toolBar.SetFullScreen(1);
    Relayout();
    return;
  }
  MINIUI_CONFIG_INFO mini;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(mini);
  m_bShowCtrlBar = mini.isFixCtrlBar != 0 ? 1 : 0;
  m_bShowToolBar = mini.isFixToolBar != 0 ? 1 : 0;
  m_dwFullScreenTick = GetTickCount();
  ::SetParent(m_hWnd, m_hSavedParent);
  m_fullScreenWnd.ShowWindow(SW_HIDE);
  MoveWindow(m_rcSaved);
  ShowWindow(SW_SHOW);
  if (g_hMiniKeyHook != 0) UnhookWindowsHookEx(g_hMiniKeyHook);
  g_hMiniKeyHook = 0;
  if (m_toolBar.GetSafeHwnd()) m_toolBar.SetFullScreen(0);
  Relayout();
  m_bFullScreen = 0;
}
