#include "live/LiveContext.h"

#include "core/ClientConfigMgr.h"
#include "core/LaunchPlatformData.h"
#include "mfc/CWinAppEx.h"

namespace live {

HWND MainWnd() {
  CWnd* wnd = AfxGetMainWnd();
  return wnd ? wnd->GetSafeHwnd() : 0;
}

bool MiniUIEnabled() {
  MINIUI_CONFIG_INFO info;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(info);
  return info.miniUIEnable != 0;
}

bool EmbeddedInHost() { return GetLaunchPlatformData().hostWindow != 0; }

bool PelmoraApp() { return GetLaunchPlatformData().appType == "pelmora"; }

}  // namespace live
