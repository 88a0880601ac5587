// The compact player's one play window: the video window the worker draws
// into, the live control bar at its top, and the live start and stop of its
// one camera under the window key 200.
#pragma once

#include <cstdint>
#include <memory>

#include "core/TaskBeginInfo.h"
#include "dialogs/ConfigDlg.h"
#include "live/CPlayRealCtrlWnd.h"
#include "live/CSinglePlayWnd.h"
#include "mfc/CWnd.h"
#include "mini/CMiniPlayTimeWnd.h"
#include "mini/CMiniPlayToolBar.h"
#include "playback/CPlayBackCtrlWnd.h"

class CTimeCorrentionDlg;
class CVideoParamDlg;
struct TVWALL_PARAM_INFO;

class CMiniPlayMainWnd : public CWnd {
 public:
  enum State { kIdle = 0, kStarting = 1, kPlaying = 2, kStopped = 3, kPaused = 4 };
  static constexpr int kLiveKey = 200;
  static constexpr int kPlaybackKey = 100;
  static constexpr UINT kId = 4137;
  static constexpr int kBarHeight = 28;
  static constexpr int kToolBarHeight = 30;
  static constexpr int kTimePanelHeight = 65;

  CMiniPlayMainWnd();
  ~CMiniPlayMainWnd() override;

  BOOL CreatePlayWnd(CWnd* parent);
  int SwitchPlayMode(int playback, int ask);
  void SetEasyMode(int easy);
  void SetTaskInfo(const TASK_BEGIN_INFO& camera);
  // A start-up text: the video window's status under an empty title (GBK).
  void ShowProgress(const CString& text);
  void Fun_StartPlayReal();
  void Fun_StopPlayReal();
  // Playback under the key 100; 0, 0 keeps the stored range.
  void Fun_StartPlayBack(uint32_t begin, uint32_t end);
  void Fun_StopPlayBack();
  void OnPlayBackStop();
  void Fun_PausePlayBack(int pause);
  void OnPlayBtnClick();
  void Fun_NextFrame(int direction);
  void OnToolBarCmd(int code, int value);
  void OnMenuCmd(int item);
  void OnPBCtrlBarClick(int code);
  // The playback half of the hot keys; true when the code was taken.
  bool ProcPlayBackHotKey(int code);
  void GetPlayBackRange(uint32_t& begin, uint32_t& end) const {
    begin = m_nBegin;
    end = m_nEnd;
  }
  void Relayout();
  void KeepBarGroupsToTheRight(int width);
  void SetVideoFillMode(int fill);
  void OnConfigChanged();
  // Full screen on the monitor under the cursor, or back.
  void Fun_FullScreen();
  int IsFullScreen() const { return m_bFullScreen; }

  // The live bar's click codes, the actions they and the hot keys reach.
  void OnRealCtrlBarClick(int code);
  void Fun_OnSnapBtnClick(int key);
  void Fun_OnRecordBtnClick(int key, int start, int fiveSecondRule);
  void Fun_DigitalZoom(int key, int on);
  void Fun_3DZoom(int on);
  void Fun_InstantPlayBack(int on);
  void Fun_InstantSave();
  void Fun_PTZCtrl(int code, int stop);
  void Fun_TalkCtrl(int start);
  void Fun_ToWall(int on);
  void Fun_ProcHotKey(int code, int release);
  void ResetRealCtrlBar(int playing);
  void OpenVideoParam(int key);
  // The time-correction dialog; the playback pauses while it is open.
  void OpenTimeCorrection();
  int IsPTZShown() const { return m_bPTZShown; }
  CVideoParamDlg* GetVideoParamDlg() const { return m_pVideoParamDlg.get(); }
  CTimeCorrentionDlg* GetTimeCorrectionDlg() const { return m_pTimeDlg.get(); }

  // Dragging draws a zoom rectangle rather than moving the player.
  int IsZoomMode() const;
  State GetState() const { return m_state; }
  int IsPlaybackMode() const { return m_nPlaybackMode; }
  int GetEasyMode() const { return m_nEasyMode; }
  const TASK_BEGIN_INFO& GetTaskInfo() const { return m_camera; }
  CSinglePlayWnd& GetVideoWnd() { return m_videoWnd; }
  CPlayRealCtrlWnd* GetLiveBar() const { return m_pLiveBar.get(); }
  CPlayBackCtrlWnd* GetPlayBackBar() const { return m_pPlayBackBar.get(); }
  CMiniPlayTimeWnd& GetTimeWnd() { return m_timeWnd; }
  CMiniPlayToolBar& GetToolBar() { return m_toolBar; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static LRESULT MiniFullScreenKeyProc(int code, WPARAM wParam, LPARAM lParam);
  void CreateFullScreenWnd();
  void DestroyFullScreenWnd();
  // The live half of the messages: true when taken.
  bool OnLiveMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnVideoWndMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnPtzResultMessage(UINT message, LPARAM lParam);
  bool OnSharedBarCode(int code);
  void AddImpact(int key);
  void OnAutoShowBars();
  void OnBarStateLimited();
  bool IsActionAllowed() const { return m_state == kPlaying || m_state == kPaused; }
  int CurrentKey() const;
  HWND ResultDialog() const;
  void ShowRecordState(int recording);
  void ShowBox(const char* utf8Format, bool withCameraName);
  void DestroyLiveDialogs();
  int OnCreate();
  void OnDestroy();
  void OnPaint();
  void OnPlayStartResult(WPARAM key, LPARAM error);
  LRESULT OnCopyData(LPARAM lParam);
  void InitCtrlBarStates(int easy);
  RECT VideoArea() const;
  void ShowStatus(const std::string& gbkStatus);
  void PostCameraLog(const char* act, const std::string& utf8Content) const;
  void CreatePlayBackChildren();
  void DestroyPlayBackChildren();
  void InitPlayBackBarStates(int easy);
  bool OnPlayBackMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnPlayBackStarted(LPARAM error);
  void OnRecordQueryResult(LPARAM error);
  void OnPlayBarState(int key);
  void ResetPBCtrlBar(int playing);
  void SendPlayBackStop(int clear);
  void SeekBack(const char* where);
  void AddRecordSegment(const COPYDATASTRUCT& data);
  // The time-range dialog (GBK title; the proposal in, the choice out);
  // false on Cancel.
  bool AskSpan(const std::string& gbkTitle, uint32_t& begin, uint32_t& end);
  HWND MainDialog() const;

  CSinglePlayWnd m_videoWnd;
  std::unique_ptr<CPlayRealCtrlWnd> m_pLiveBar;
  CWnd* m_pCurBar = nullptr;
  TASK_BEGIN_INFO m_camera;
  int m_nPlaybackMode = 0;
  int m_bShowCtrlBar = 1;
  int m_bShowToolBar = 1;
  int m_nFill = 1;
  int m_nEasyMode = 0;
  State m_state = kIdle;
  std::unique_ptr<CPlayBackCtrlWnd> m_pPlayBackBar;
  CMiniPlayTimeWnd m_timeWnd;
  CMiniPlayToolBar m_toolBar;
  uint32_t m_nBegin = 0;
  uint32_t m_nEnd = 0;
  std::unique_ptr<CConfigDlg> m_pConfigDlg;  // made on first use
  CWnd m_fullScreenWnd;
  HWND m_hSavedParent = 0;
  RECT m_rcSaved{0, 0, 0, 0};
  int m_bFullScreen = 0;
  DWORD m_dwFullScreenTick = 0;
  DWORD m_dwClipStartTick = 0;
  int m_bPTZShown = 0;
  int m_bClipRunning = 0;
  std::unique_ptr<TVWALL_PARAM_INFO> m_pWallParam;  // made at the first wall action, zeroed
  std::unique_ptr<CVideoParamDlg> m_pVideoParamDlg;
  std::unique_ptr<CTimeCorrentionDlg> m_pTimeDlg;
};
