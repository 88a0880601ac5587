/*
 * Shows a page in full screen by moving it into a topmost popup and back again. Create remembers
 * the page's parent and makes the popup; Toggle changes the page's parent and size in either
 * direction and keeps a keyboard hook installed while full screen is on. The hook finds its host
 * through a pointer shared by the file, which names the host that entered full screen last.
 */
#include "live/CFullScreenHost.h"

#include "core/IMainUIApp.h"
#include "core/MainUIMessages.h"
#include "core/SystemHelpers.h"
#include "winapi/winbase.h"
#include "winapi/winuser.h"

namespace {

constexpr DWORD kToggleGuardMs = 500;
constexpr WPARAM kEscape = 27;

// The host whose page is in full screen (or was last): Esc goes to it.
CFullScreenHost* g_pTarget = nullptr;
HHOOK g_hKeyboardHook = 0;

}  // namespace

LRESULT CFullScreenHost::KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == kEscape && g_pTarget != nullptr) {
    // An Esc within the guard time is swallowed. The unsigned subtraction stays right when the
    // tick count wraps.
    if (GetTickCount() - g_pTarget->m_dwToggleTick < kToggleGuardMs) return 1;
    if (g_pTarget->m_nOn) {
      g_pTarget->Toggle();
      return 1;
    }
  }
  return CallNextHookEx(g_hKeyboardHook, code, wParam, lParam);
}

void CFullScreenHost::Create(CWnd* page) {
  m_pPage = page;
  m_hSavedParent = ::GetParent(page->GetSafeHwnd());
  RECT desktop{0, 0, 10, 10};
  GetMonitorRect(desktop);
  m_host.CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, desktop, nullptr, 0);
}

void CFullScreenHost::Toggle() {
  if (!m_host.GetSafeHwnd() || m_pPage == nullptr) return;
  // The half second in which Esc is not taken again runs from the toggle's
  // start: moving the page may take a while.
  m_dwToggleTick = GetTickCount();
  CWnd& page = *m_pPage;
  if (!m_nOn) {
    RECT r;
    page.GetWindowRect(&r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ::ScreenToClient(m_hSavedParent, &tl);
    ::ScreenToClient(m_hSavedParent, &br);
    // Kept in the old parent's client coordinates, which is what MoveWindow expects once the page
    // is a child there again.
    m_savedRect = RECT{tl.x, tl.y, br.x, br.y};
    POINT cursor{0, 0};
    if (GetCursorPos(&cursor)) {
      RECT monitor;
      m_host.GetWindowRect(&monitor);
      GetMonitorRect(monitor, &cursor);
      m_host.MoveWindow(monitor);
    }
    ::SetParent(page.GetSafeHwnd(), m_host.GetSafeHwnd());
    m_host.ShowWindow(SW_SHOW);
    RECT client;
    m_host.GetClientRect(&client);
    page.MoveWindow(client);
    g_pTarget = this;
    if (g_hKeyboardHook == 0)
      g_hKeyboardHook = SetWindowsHookExA(WH_KEYBOARD, KeyboardHookProc, 0, GetCurrentThreadId());
    m_nOn = 1;
  } else {
    ::SetParent(page.GetSafeHwnd(), m_hSavedParent);
    m_host.ShowWindow(SW_HIDE);
    if (GetEmbeddedMode() == 1) {
      ::ShowWindow(m_hSavedParent, SW_SHOW);
      ::SendMessageA(m_hSavedParent, WM_REINIT_MAINUI, 0, 0);
    }
    page.MoveWindow(m_savedRect);
    page.ShowWindow(SW_SHOW);
    if (g_hKeyboardHook != 0) UnhookWindowsHookEx(g_hKeyboardHook);
    g_hKeyboardHook = 0;
    m_nOn = 0;
  }
  if (m_onChange) m_onChange(m_nOn != 0);
}

void CFullScreenHost::Destroy() {
  // Leaving full screen first puts the page back under its old parent; otherwise it would be
  // destroyed along with the popup as its child.
  if (m_nOn) Toggle();
  if (m_host.GetSafeHwnd()) m_host.DestroyWindow();
  if (g_pTarget == this) g_pTarget = nullptr;
  m_pPage = nullptr;
}
