// CAutoNotifyWnd: the toast that slides up at the bottom right of the work
// area for a new snapshot or clip, or for a notice text. One toast is reused
// for every notice; it stays until closed.
#pragma once

#include <string>

#include "mfc/afxwin.h"

class CSkinCtrl;

class CAutoNotifyWnd : public CDialog {
 public:
  explicit CAutoNotifyWnd(CWnd* parent = nullptr);

  // Texts are GBK.
  void ShowFileNotify(const std::string& cameraName, const std::string& filePath);
  void ShowTextNotify(const std::string& text);

 protected:
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void SlideIn();
  void OpenCaseFolder();

  CSkinCtrl* m_pBtnClose = nullptr;
  CSkinCtrl* m_pTitle = nullptr;
  CSkinCtrl* m_pCamName = nullptr;
  CSkinCtrl* m_pBtnCasePath = nullptr;
  int m_nSlid = 0;
};

// The folder a toast's path button opens: the part before the last "\" or
// "/", when that is a folder of this machine; empty otherwise.
std::string AutoNotify_FolderToOpen(const std::string& caption);
