// CPreviewCycleMgr: shows a list of cameras in turn on the live grid. Every
// interval it takes the next group of cameras of its list and posts message
// 11030 (WM_PLAY_CAMERA_IN_CELL) with a heap PLAY_TASK_INFO for each to the
// main window, which owns and frees the record.
//
// Threads: the camera list window changes the list while the cycle thread
// may be in a turn, so the list, its cursor and the position are shared
// under one lock. A cycle thread that does not end within StopCycle's wait
// can no longer post (its run is marked stopped under that lock) and keeps
// the shared state alive itself, so neither a new cycle nor the manager's
// deletion can meet it.
#pragma once

#include <memory>
#include <string>

#include "winapi/windows.h"

constexpr UINT WM_PLAY_CAMERA_IN_CELL = 11030;

class CPreviewCycleMgr {
 public:
  static CPreviewCycleMgr* GetInstance();
  static void ReleaseInstance();

  void SetInterval(int seconds);
  void SetCamerasPerTurn(int count);
  int GetCamerasPerTurn() const;
  // The window the turns are posted to: the application's main window.
  void SetMainWnd(HWND hwnd);

  void InsertCamera(int index, const std::string& indexCode);
  void RemoveCamera(const std::string& indexCode);
  void ClearCameras();
  int StartCycle(int startPosition);
  int PlayOnce(int startPosition);
  void StopCycle();

  // What the cycle holds, for the camera list and tests.
  int GetPosition() const;
  int GetCameraCount() const;
  bool IsCycling() const;

  struct State;
  struct Run;

 private:
  CPreviewCycleMgr();
  ~CPreviewCycleMgr();
  CPreviewCycleMgr(const CPreviewCycleMgr&) = delete;
  CPreviewCycleMgr& operator=(const CPreviewCycleMgr&) = delete;

  static void CycleThread(std::shared_ptr<State> state, std::shared_ptr<Run> run);
  static void PlayTurn(State& state, Run* run);

  std::shared_ptr<State> m_state;
  std::shared_ptr<Run> m_run;  // the running cycle, or null
};
