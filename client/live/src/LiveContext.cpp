#include "live/LiveContext.h"

#include "core/ClientConfigMgr.h"
#include "core/IMainUIApp.h"
#include "core/LaunchPlatformData.h"
#include "mfc/CWinAppEx.h"
#include "solvind32/Solvind32.h"
#include "winapi/winuser.h"

namespace live {

HWND MainWnd() {
  CWnd* wnd = AfxGetMainWnd();
  return wnd ? wnd->GetSafeHwnd() : 0;
}

bool MiniUIEnabled() {
  // The compact player has no frame: it is moved by its picture and its
  // bars, also when the request asked for it with the setting off.
  if (GetCompactMode() != 0) return true;
  MINIUI_CONFIG_INFO info;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(info);
  return info.miniUIEnable != 0;
}

void ForwardMiniUIMouse(HWND bar, UINT message) {
  if (!MiniUIEnabled()) return;
  if (message == WM_SKIN_PRESSED) SetCapture(bar);
  if (message == WM_SKIN_CLICKED) ReleaseCapture();
  UINT forward = message == WM_SKIN_PRESSED ? WM_LBUTTONDOWN : message == WM_SKIN_CLICKED ? WM_LBUTTONUP : WM_MOUSEMOVE;
  if (HWND main = MainWnd()) ::PostMessageA(main, forward, 0, 0);
}

bool EmbeddedInHost() { return GetLaunchPlatformData().hostWindow != 0; }

bool PelmoraApp() { return GetLaunchPlatformData().appType == "pelmora"; }

}  // namespace live
