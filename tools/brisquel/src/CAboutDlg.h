// The about box: the program's icon, its name and version, and "确定".
#pragma once

#include <string>

#include "mfc/afxwin.h"
#include "solvind32/Solvind32.h"

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(CWnd* owner) : CDialog(100, owner) {}
  static const std::string& Caption();  // GBK

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnSkinClicked(WPARAM control, LPARAM);
  DECLARE_MESSAGE_MAP()
};
