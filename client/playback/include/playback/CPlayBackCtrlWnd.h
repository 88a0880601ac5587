// CPlayBackCtrlWnd: the bar of buttons above the video of a cell that plays
// recorded video. The skin form "PlayBackCtrlBar" shows the buttons the
// owner's flags allow; each click is posted to the parent as 11034 with its
// code.
#pragma once

#include "live/IPlayBackCtrlBar.h"
#include "mfc/CWnd.h"
#include "playback/PlayBackCtrlModel.h"

class CSkinForm;
class CSkinCtrl;

class CPlayBackCtrlWnd : public CWnd, public IPlayBackCtrlBar {
 public:
  ~CPlayBackCtrlWnd() override;

  // Makes the play cells build this bar.
  static void Register();

  BOOL CreateBar(CWnd* parent, UINT id) override;
  CWnd* Wnd() override { return this; }
  void SetButtonStates(const int* flags, int count) override;
  void SetButtonState(int type, int value) override;
  void SetRecordState(int value) override { SetButtonState(1, value); }
  int GetRecordState() const override { return model_.RecordToggle(); }
  int GetZoomState() const { return model_.ZoomToggle(); }
  // Sets the control's left and right, keeping its top and bottom.
  void MoveCtrl(CSkinCtrl* ctrl, int left, int right);
  CSkinForm* GetForm() const { return form_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  void OnClick(CSkinCtrl* ctrl);
  CSkinCtrl* Find(const char* name) const;

  PlayBackCtrlModel model_;
  CSkinForm* form_ = nullptr;
  bool created_ = false;
};
