/*
 * Fills the skin window with the version text when the dialog starts and keeps a pointer to its
 * exit control. A later click notice is compared with that pointer, and a match cancels the
 * dialog.
 */
#include "app/AboutDlg.h"

#include "core/ClientConfigMgr.h"
#include "solvind32/Solvind32.h"

namespace {
constexpr char kBuildVersion[] = "V1.0.0";
}

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
  ON_MESSAGE(WM_SKIN_CLICKED, &CAboutDlg::OnSkinClick)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD, parent) {}

std::string CAboutDlg::VersionText() {
  const std::string configured = CClientConfigMgr::GetInstance()->GetVersion();
  return configured.empty() ? kBuildVersion : configured;
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CSkinForm* form = Skin_AttachForm("AboutDlg", m_hWnd);
  if (form == nullptr) return FALSE;
  if (CSkinCtrl* version = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "VersionInfo", true)) {
    SetCtrlText(version, VersionText().c_str());
  }
  m_pExit = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "TopExitBtn", true);
  CenterWindow(m_pParentWnd);
  return TRUE;
}

LRESULT CAboutDlg::OnSkinClick(WPARAM wParam, LPARAM) {
  // The clicked control arrives as a pointer in wParam. Without the null test, a notice with
  // wParam 0 would close a box whose skin has no such button.
  if (m_pExit != nullptr && reinterpret_cast<CSkinCtrl*>(wParam) == m_pExit) OnCancel();
  return 0;
}
