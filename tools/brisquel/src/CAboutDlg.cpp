/*
 * Shows a skinned modal box: OnInitDialog sets the caption, attaches the skin form and centres the
 * window on its parent, and a click on BtnOk ends it.
 */
#include "CAboutDlg.h"

#include <string>

#include "Gbk.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
  ON_MESSAGE(WM_SKIN_CLICKED, &CAboutDlg::OnSkinClicked)
END_MESSAGE_MAP()

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetWindowTextA(m_hWnd, Caption().c_str());
  Skin_AttachForm("BrisquelAbout", m_hWnd);
  CenterWindow(m_pParentWnd);
  return TRUE;
}

LRESULT CAboutDlg::OnSkinClicked(WPARAM control, LPARAM) {
  if (std::string(SkinCtrl_GetName(reinterpret_cast<CSkinCtrl*>(control))) == "BtnOk") EndDialog(IDOK);
  return 0;
}

const std::string& CAboutDlg::Caption() {
  // Converted once, at the first call; later calls return the same string.
  static const std::string caption = Gbk(u8"关于 Brisquel");
  return caption;
}
