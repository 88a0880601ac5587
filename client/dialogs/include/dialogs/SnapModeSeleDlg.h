// CSnapModeSeleDlg: the snapshot-mode pop-up of the live and playback
// pages: one picture or a series, posted as WM_SNAP_MODE_SELECT.
#pragma once

#include "mfc/afxwin.h"

class CSkinCtrl;

class CSnapModeSeleDlg : public CDialog {
 public:
  explicit CSnapModeSeleDlg(CWnd* parent = nullptr);
  void SetNotifyWnd(HWND hwnd) { m_hNotifyWnd = hwnd; }

 protected:
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam);
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CSkinCtrl* m_pBtnSingle = nullptr;
  CSkinCtrl* m_pBtnSeries = nullptr;
  HWND m_hNotifyWnd = 0;
};
