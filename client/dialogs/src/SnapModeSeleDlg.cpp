#include "dialogs/SnapModeSeleDlg.h"

#include "dialogs/DialogMessages.h"
#include "dialogs/PopupAutoHide.h"
#include "solvind32/Solvind32.h"

BEGIN_MESSAGE_MAP(CSnapModeSeleDlg, CDialog)
  ON_WM_TIMER()
  ON_MESSAGE(WM_SHOWWINDOW, &CSnapModeSeleDlg::OnShowWindow)
  ON_MESSAGE(WM_SKIN_CLICKED, &CSnapModeSeleDlg::OnSkinClick)
END_MESSAGE_MAP()

CSnapModeSeleDlg::CSnapModeSeleDlg(CWnd* parent) : CDialog(IDD_SNAP_MODE_DLG, parent) {}

BOOL CSnapModeSeleDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CSkinForm* form = Skin_AttachForm("CaptureModeSele", m_hWnd);
  if (form == nullptr) return FALSE;
  m_pBtnSingle = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "ButtonCapSingle", true);
  m_pBtnSeries = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "ButtonCapContious", true);
  return TRUE;
}

LRESULT CSnapModeSeleDlg::OnShowWindow(WPARAM wParam, LPARAM) {
  PopupAutoHide_OnShow(m_hWnd, static_cast<BOOL>(wParam));
  return 0;
}

void CSnapModeSeleDlg::OnTimer(UINT_PTR id) {
  if (id == kAutoHideTimer) PopupAutoHide_OnTick(m_hWnd);
}

LRESULT CSnapModeSeleDlg::OnSkinClick(WPARAM wParam, LPARAM) {
  auto* ctrl = reinterpret_cast<CSkinCtrl*>(wParam);
  if (ctrl != m_pBtnSingle && ctrl != m_pBtnSeries) return 0;
  if (m_hNotifyWnd != 0) ::PostMessageA(m_hNotifyWnd, WM_SNAP_MODE_SELECT, ctrl == m_pBtnSingle ? 0 : 1, 0);
  ShowWindow(SW_HIDE);
  return 0;
}
