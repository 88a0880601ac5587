/*
 * Shows a small window with one check box, set at creation from the stored forceMultiMini flag,
 * and posts each click to the notify window as WM_EXPAND_INFO.
 */
#include "dialogs/ExpndInfoWnd.h"

#include "core/ClientConfigMgr.h"
#include "dialogs/DialogMessages.h"
#include "solvind32/Solvind32.h"

BEGIN_MESSAGE_MAP(CExpndInfoWnd, CWnd)
  ON_WM_CREATE()
  ON_MESSAGE(WM_SKIN_CLICKED, &CExpndInfoWnd::OnSkinClick)
END_MESSAGE_MAP()

int CExpndInfoWnd::OnCreate(LPCREATESTRUCT) {
  CSkinForm* form = Skin_AttachForm("EnpendInfoList", m_hWnd);
  // -1 from WM_CREATE makes the window's creation fail.
  if (form == nullptr) return -1;
  m_pCheckExpend = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "CheckBoxExpend", true);
  MINIUI_CONFIG_INFO miniUI;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(miniUI);
  SkinCtrl_SetCheck(m_pCheckExpend, miniUI.forceMultiMini != 0 ? 1 : 0);
  return 0;
}

LRESULT CExpndInfoWnd::OnSkinClick(WPARAM, LPARAM) {
  // The posted value is the opposite of the state read here: 0 for a checked box, 1 otherwise.
  const WPARAM state = SkinCtrl_GetCheck(m_pCheckExpend) == 1 ? 0 : 1;
  if (m_hNotifyWnd != 0) ::PostMessageA(m_hNotifyWnd, WM_EXPAND_INFO, state, 0);
  return 0;
}
