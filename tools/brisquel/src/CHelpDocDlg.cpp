/*
 * Maps each document button to a path below the base folder and hands it to the opener it was
 * given; the dialog stays open until BtnClose ends it.
 */
#include "CHelpDocDlg.h"

#include "Gbk.h"

BEGIN_MESSAGE_MAP(CHelpDocDlg, CDialog)
  ON_MESSAGE(WM_SKIN_CLICKED, &CHelpDocDlg::OnSkinClicked)
END_MESSAGE_MAP()

BOOL CHelpDocDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  form_ = Skin_AttachForm("BrisquelHelp", m_hWnd);
  return TRUE;
}

LRESULT CHelpDocDlg::OnSkinClicked(WPARAM control, LPARAM) {
  const std::string name = SkinCtrl_GetName(reinterpret_cast<CSkinCtrl*>(control));
  // Stays null for BtnClose and unknown names, so nothing is opened.
  const char8_t* document = nullptr;
  if (name == "Btn1021") document = u8"advice/调试工具使用帮助.pdf";
  else if (name == "Btn1019") document = u8"advice/预览问题排查.pdf";
  else if (name == "Btn1020") document = u8"advice/回放问题排查.pdf";
  else if (name == "BtnClose") EndDialog(IDCANCEL);
  if (document != nullptr) open_(baseFolder_ + Gbk(document));
  return 0;
}
