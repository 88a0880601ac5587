// CMyMessageBox: the client's modal message box, used for every notice and
// yes/no question. Mode 1 asks a question (OK and Cancel as the skin places
// them); any other mode is a notice with one centred OK button. DoModal
// gives 1 for OK, 0 for Cancel or the close button.
#pragma once

#include <string>

#include "mfc/afxwin.h"

class CSkinCtrl;

class CMyMessageBox : public CDialog {
 public:
  CMyMessageBox(const std::string& text, int mode, CWnd* parent);
  explicit CMyMessageBox(CWnd* parent);

  // Texts are GBK.
  static int Show(const std::string& text, int mode, CWnd* parent);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void PlaceButtons();

  std::string m_strText;
  int m_nMode = 0;
  CSkinCtrl* m_pBtnOK = nullptr;
  CSkinCtrl* m_pBtnCancel = nullptr;
  CSkinCtrl* m_pBtnClose = nullptr;
  CSkinCtrl* m_pTextInfo = nullptr;
};
