// One play cell of the grid: the video window the worker draws into, the
// control bar above it while playing, the camera record, and the worker
// commands for digital zoom, 3D positioning and PTZ from the video's
// gestures.
#pragma once

#include <memory>

#include "core/TaskBeginInfo.h"
#include "live/CPlayRealCtrlWnd.h"
#include "live/CSinglePlayWnd.h"
#include "live/CellSelectInfo.h"
#include "live/IPlayBackCtrlBar.h"
#include "mfc/CWnd.h"

// Holds the video window by value and the control bars, dialogs and second play window through
// owning pointers, so each of those can be absent while the cell exists. The presence of the live
// bar, not m_nPlayBack or the playing flag, decides whether the cell reports itself as live and
// which range its key comes from. The task record is copied in and out, while the selection record
// is handed out by address and so is shared with its readers.
class CTimeCorrentionDlg;
class CVideoParamDlg;

class CPlayChildWnd : public CWnd {
 public:
  static constexpr int kBarHeight = 28;
  static constexpr UINT kVideoId = 4097;
  static constexpr UINT kLiveBarId = 4100;
  static constexpr UINT kPlaybackBarId = 4101;

  CPlayChildWnd();
  // Must be defined where CVideoParamDlg and CTimeCorrentionDlg are complete types: they are only
  // declared here, and the unique_ptr members need the full classes to delete them.
  ~CPlayChildWnd() override;

  void SetPlayBack(int flag) { m_nPlayBack = flag; }
  void SetIndex(int index);
  int GetIndex() const { return m_nIndex; }
  void SetCellText(const CString& status);
  void SetPlaying(int playing, int clear);
  void SetTaskInfo(const TASK_BEGIN_INFO& rec);
  void GetTaskInfo(TASK_BEGIN_INFO& out) const { out = m_taskInfo; }
  void SetBarButtons(const int* flags, int count);
  void SetBarState(int liveCode, int playbackType, int value);
  void SetRecordState(int value);
  int GetRecordState() const;
  void SetTalkState(int on, int linked);
  int IsTalking() const;
  void SetInstantProgress(int current, int total);
  void RedrawVideo();
  void ShowCellNumber(int show);
  HWND CreateSubPlayWnd();
  void DestroySubPlayWnd();
  void SetAdaptWnd(int fill);
  // The value lands in cascadeLevel of the selection record, where callers of GetSelectInfo see
  // it.
  void SetCellFlag(int value) { m_selectInfo.cascadeLevel = value; }

  int IsIdle() const { return m_nIdle; }
  int IsPlaying() const { return m_nPlaying; }
  int IsLive() const { return m_pLiveBar != nullptr; }
  // Cell 3 has key 203 while it has a live bar and 103 without one, so a key must be taken again
  // after the bar changes. The ranges stay apart only for indexes below 100.
  int WndKey() const { return m_pLiveBar ? 200 + m_nIndex : 100 + m_nIndex; }
  CELL_SELECT_INFO* GetSelectInfo() { return &m_selectInfo; }
  CSinglePlayWnd& VideoWnd() { return m_videoWnd; }
  CPlayRealCtrlWnd* LiveBar() const { return m_pLiveBar.get(); }
  IPlayBackCtrlBar* PlaybackBar() const { return m_pPlaybackBar.get(); }
  CWnd* CurrentBar() const;
  CTimeCorrentionDlg* TimeCorrectionDlg() const { return m_pTimeDlg.get(); }
  CVideoParamDlg* VideoParamDlg() const { return m_pVideoParamDlg.get(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int OnCreate();
  void OnSize();
  void OnPaint();
  void PostToGrid(UINT message, WPARAM wParam, LPARAM lParam) const;
  void OnLiveCode(int code, int fromPanel);
  void OnPlaybackCode(int code);
  void SetDigitalZoom(int on);
  void Set3DZoom(int on);
  void SendDigitalZoom(UINT message, WPARAM point, LPARAM size);
  void Send3DZoom(UINT message, WPARAM start, LPARAM current);
  void SendPtz(int code, int stop);
  void OnPtzFlag(int which, int value);
  void OpenTimeCorrection();
  void OpenVideoParam();
  void PlaceBar(bool show);
  void PlaceSubPlayWnd();
  RECT VideoArea() const;

  CSinglePlayWnd m_videoWnd;
  std::unique_ptr<CSinglePlayWnd> m_pSubPlayWnd;
  std::unique_ptr<CPlayRealCtrlWnd> m_pLiveBar;
  std::unique_ptr<IPlayBackCtrlBar> m_pPlaybackBar;
  std::unique_ptr<CVideoParamDlg> m_pVideoParamDlg;
  std::unique_ptr<CTimeCorrentionDlg> m_pTimeDlg;
  TASK_BEGIN_INFO m_taskInfo;
  int m_nPlaying = 0;
  int m_nIndex = 0;
  int m_nPlayBack = 0;
  // Stored apart from m_nPlaying, not derived from it: a new cell is idle and not playing, and
  // code changing one must consider the other.
  int m_nIdle = 1;
  int m_nFill = 1;
  CELL_SELECT_INFO m_selectInfo;
};

// The PTZ speed the live page uses for its own PTZ commands.
int GetLivePtzSpeed();
