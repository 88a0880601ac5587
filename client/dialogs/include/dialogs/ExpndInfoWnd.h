// CExpndInfoWnd: the main dialog's expand pop-up. A click posts
// WM_EXPAND_INFO: 0 when the box is checked (the video area takes the
// information pane's place), 1 when it is not.
#pragma once

#include "mfc/afxwin.h"

class CSkinCtrl;

class CExpndInfoWnd : public CWnd {
 public:
  void SetNotifyWnd(HWND hwnd) { m_hNotifyWnd = hwnd; }

 protected:
  int OnCreate(LPCREATESTRUCT create);
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CSkinCtrl* m_pCheckExpend = nullptr;
  HWND m_hNotifyWnd = 0;
};
