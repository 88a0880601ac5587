// The 28-pixel bar above the video of a playing live cell: a skin form whose
// button clicks become codes posted to the parent, in a normal and an
// instant-playback layout.
#pragma once

#include <string>

#include "mfc/CString.h"
#include "mfc/CWnd.h"

// Keeps the bar's modes as integers beside the skin controls, so record and talk state are
// answered from members without asking the form. Relayout takes the choice between the two
// arrangements, and the controls are reached through one array indexed by the Ctrl enumerators.
class CSkinForm;
class CSkinCtrl;

class CPlayRealCtrlWnd : public CWnd {
 public:
  static constexpr int kFlagCount = 14;

  CPlayRealCtrlWnd();
  ~CPlayRealCtrlWnd() override;

  BOOL Create(CWnd* parent, UINT id);
  void SetButtonStates(const int* flags, int count);
  void SetButtonState(int code, int value);
  int GetRecordState() const { return m_nRecord; }
  int GetTalkState() const { return m_nTalk; }
  void SetTalkText(const CString& text);
  void SetTaskName(const CString& text);
  void SetInstantProgress(int current, int total);
  void Relayout(int instant);
  void ShowCtrl(CSkinCtrl* ctrl, bool show);

  // There is no range check: i must be from 0 to 13.
  int GetButtonFlag(int i) const { return m_flags[i]; }
  int IsInstantLayout() const { return m_nInstant; }
  CSkinForm* GetForm() const { return m_pForm; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The enumerators index m_ctrls, so they must run on from 0 without gaps and kCtrlCount must
  // stay last; it comes to 22 and sizes the array.
  enum Ctrl {
    kSnap, kRecord, kDigZoom, k3DZoom, kPtz, kVideoParam, kPresetConfig, kGotoPreset, kToWall, kTalk,
    kAddImpact, kRestart, kBackPlay, kInstantSave, kInstantPause, kPreFrame, kNextFrame, kBackPlayStatus,
    kSlider, kTaskName, kStop, kGridTrack, kCtrlCount
  };

  void OnClick(CSkinCtrl* ctrl);
  void Post(int code) const;
  void Check(int ctrl, int value);
  void ClearZoomModes();
  void LayoutNormal(int x);
  void LayoutInstant(int x, int width);
  int Place(int ctrl, int x, int gap);

  CSkinForm* m_pForm = nullptr;
  CSkinCtrl* m_ctrls[kCtrlCount] = {};
  // Has no initialiser, unlike its neighbours, so the constructor must fill all 14 entries before
  // GetButtonFlag reads one.
  int m_flags[kFlagCount];
  int m_nInstant = 0;
  int m_nTalk = 0;
  int m_nRecord = 0;
  int m_nToWall = 0;
  int m_nPtz = 0;
  int m_nDigZoom = 0;
  int m_n3DZoom = 0;
  int m_nPause = 0;
  CString m_strTaskName;
};
