// The compact player's one play window: the video window the worker draws
// into, the live control bar at its top, and the live start and stop of its
// one camera under the window key 200.
#pragma once

#include <memory>

#include "core/TaskBeginInfo.h"
#include "live/CPlayRealCtrlWnd.h"
#include "live/CSinglePlayWnd.h"
#include "mfc/CWnd.h"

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
  void SetEasyMode(int easy) { m_nEasyMode = easy; }
  void SetTaskInfo(const TASK_BEGIN_INFO& camera) { m_camera = camera; }
  // A start-up text: the video window's status under an empty title (GBK).
  void ShowProgress(const CString& text);
  void Fun_StartPlayReal();
  void Fun_StopPlayReal();
  void Relayout();
  void SetVideoFillMode(int fill);
  void OnConfigChanged();
  // Full screen on the monitor under the cursor, or back.
  void Fun_FullScreen();
  int IsFullScreen() const { return m_bFullScreen; }

  // Dragging draws a zoom rectangle rather than moving the player.
  int IsZoomMode() const;
  State GetState() const { return m_state; }
  int IsPlaybackMode() const { return m_nPlaybackMode; }
  int GetEasyMode() const { return m_nEasyMode; }
  const TASK_BEGIN_INFO& GetTaskInfo() const { return m_camera; }
  CSinglePlayWnd& GetVideoWnd() { return m_videoWnd; }
  CPlayRealCtrlWnd* GetLiveBar() const { return m_pLiveBar.get(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static LRESULT MiniFullScreenKeyProc(int code, WPARAM wParam, LPARAM lParam);
  void CreateFullScreenWnd();
  void DestroyFullScreenWnd();
  int OnCreate();
  void OnDestroy();
  void OnPaint();
  void OnPlayStartResult(WPARAM key, LPARAM error);
  LRESULT OnCopyData(LPARAM lParam);
  void InitCtrlBarStates(int easy);
  RECT VideoArea() const;
  void ShowStatus(const std::string& gbkStatus);
  void PostCameraLog(const char* act, const std::string& utf8Content) const;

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
  CWnd m_fullScreenWnd;
  HWND m_hSavedParent = 0;
  RECT m_rcSaved{0, 0, 0, 0};
  int m_bFullScreen = 0;
  DWORD m_dwFullScreenTick = 0;
};
