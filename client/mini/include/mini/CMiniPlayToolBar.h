// The compact player's bottom strip: full screen, picture fitting, the
// playback controls with the speed group, live play on/off and the menu.
// Clicks go to the play window as 11068 (code, value); the speed goes to
// the worker from here.
#pragma once

#include "mfc/afxwin.h"

class CSkinCtrl;
class CSkinForm;

constexpr UINT WM_MINI_TOOLBAR_CMD = 11068;

class CMiniPlayToolBar : public CWnd {
 public:
  static constexpr UINT kId = 4100;

  ~CMiniPlayToolBar() override;

  BOOL CreateToolBar(CWnd* parent);
  void SetMode(int playback, int playing);
  void SetSpeed(int index);
  int GetSpeed() const { return m_nSpeed; }
  void RefreshAdaptCheck(int fill);
  // The full screen check and the menu button as the play window's full
  // screen stands, however it was switched (check, double click, F5, Esc).
  void SetFullScreen(int on);
  CSkinCtrl* Find(const char* name) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SelectSpeed(CSkinCtrl* button);
  void OnClick(CSkinCtrl* ctrl);
  void Post(int code, int value);
  void Layout();

  CSkinForm* m_pForm = nullptr;
  int m_nSpeed = 3;
};
