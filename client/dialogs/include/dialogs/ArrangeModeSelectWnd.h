// CArrangeModeSelectWnd: the layout pop-up shared by the live and playback
// pages. The button of the current layout sits in the bottom band; a click
// posts WM_ARRANGE_MODE_SELECT with the chosen layout key to the page that
// opened it last. Hides itself once the cursor leaves it.
#pragma once

#include "mfc/afxwin.h"

class CSkinCtrl;
class CSkinForm;

class CArrangeModeSelectWnd : public CWnd {
 public:
  void SetNotifyWnd(HWND hwnd) { m_hNotifyWnd = hwnd; }
  // Layout key 0 one window, 1 four, 2 nine; any other key moves nothing.
  void SetCurMode(int key);

 protected:
  int OnCreate(LPCREATESTRUCT create);
  void OnSize(UINT type, int cx, int cy);
  void OnTimer(UINT_PTR id);
  LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam);
  LRESULT OnSkinClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void CalcBands();

  static constexpr int kBandHeight = 40;
  CSkinForm* m_pForm = nullptr;
  CSkinCtrl* m_pBtn[3] = {};  // one, four, nine windows
  RECT m_rcBand[3] = {};      // top, middle, bottom
  HWND m_hNotifyWnd = 0;
};
