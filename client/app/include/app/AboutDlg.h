// The about box: the skin window "AboutDlg" with the program's version.
#pragma once

#include "mfc/afxwin.h"

class CSkinCtrl;

class CAboutDlg : public CDialog {
 public:
  static constexpr UINT IDD = 141;
  explicit CAboutDlg(CWnd* parent = nullptr);

  // The version shown: the configuration's "About/Version", else the build's.
  static std::string VersionText();

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CSkinCtrl* m_pExit = nullptr;
};
