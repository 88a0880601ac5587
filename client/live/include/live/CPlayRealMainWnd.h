// The live-view page: a child of the main dialog holding the play grid. It
// starts a camera in a cell by sending the worker the live start record,
// shows the worker's start result in the cell, stops cells, and writes the
// operation-log records of starting and stopping.
#pragma once

#include <functional>
#include <string>

#include "core/IPlayRealPage.h"
#include "live/CFullScreenHost.h"
#include "live/CPlayMultiWnd.h"
#include "mfc/CWnd.h"

class CPlayRealMainWnd : public CWnd, public IPlayRealPage {
 public:
  static constexpr UINT kGridId = 4103;
  static constexpr UINT kGridTrackClosed = 11064;
  static constexpr int kMaxCells = 25;
  static constexpr int kFirstCellKey = 200;
  static constexpr const char* kLiveRightCode = "quelt_010100";

  CPlayRealMainWnd() = default;
  ~CPlayRealMainWnd() override;

  HWND CreatePage(HWND parent, UINT id, const char* name) override;
  void DestroyPage() override;

  int Fun_PlayRealStart(const TASK_BEGIN_INFO& record, int cell) override;
  void Fun_PlayRealStop(int cell, int clearText) override { StopPlayReal(cell, clearText != 0); }
  void StopPlayReal(int cell, bool clearText);
  void StopAllCells(int cell) override;
  void StopAll() override { StopPlayReal(-1, true); }

  void ClearSelection() override;
  int FindIdleCell() override;
  int GetSelectedCell() override;
  void ShowWndNum(int cell, bool show) override;
  void SetCellTaskInfo(int cell, const TASK_BEGIN_INFO& record) override;
  void SetCellStatusText(int cell, const std::string& text) override;
  void SetCellPlaying(int cell, bool playing) override;
  int GetCellTaskInfo(int cell, TASK_BEGIN_INFO& out) override;
  void SetCellTalkState(int cell, int state, int extra) override;

  void Snapshot(int cell, bool series);
  void Fun_OnSnapBtnClick(const SNAPSHOT_PARAM& request) override;
  void ClipRecord(int cell, bool start);
  void Fun_OnRecordBtnClick(const CLIP_RECORD_PARAM& request) override;
  void OnBarCommand(int code, int cell);
  void SetDigitalZoom(int cell, bool on);
  void Set3DZoom(int cell, bool on);
  void InstantPlayback(int cell, bool start);
  void InstantPause(int cell, int paused);
  void FrameStep(int cell, int value);
  void AddImpact(int cell);
  void RestartCell(int cell);
  void VoiceTalk(int cell, bool on);
  // The main dialog's text notice, called in the process (GBK text).
  void SetErrorNotify(std::function<void(const std::string&)> notify) { m_showError = std::move(notify); }
  void ShowError(const std::string& gbkText);
  // Enters full screen on the monitor under the cursor, or leaves it.
  void ToggleFullScreen() { m_fullScreen.Toggle(); }
  int IsFullScreen() const { return m_fullScreen.IsOn(); }
  void ProcHotKey(int action, int released) override;

  CPlayMultiWnd& Grid() { return m_playMultiWnd; }
  int GetLayoutKey() const { return m_nLayoutKey; }
  int IsStartLogPending(int cell) const { return cell >= 0 && cell < kMaxCells ? m_startLogPending[cell] : 0; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int StartInCell(TASK_BEGIN_INFO& camera, int cell, HWND videoWnd, std::string& status);
  void OnPlayStartResult(WPARAM key, LPARAM error);
  void GotoPreset(int cell, int preset);
  void OnLayoutChosen(int key);
  void OnCellsSwapped(int source, int target);
  void WriteStopLog(int cell, bool withTalk);
  void PostCameraLog(const TASK_BEGIN_INFO& camera, const char* act, const std::string& utf8Content,
                     const char* business) const;
  void OnInstantProgress(WPARAM keyOrCell, LPARAM progress);
  int ResolveCell(int cell);
  HWND MainDialog() const;
  void RefuseIdleCell(const char* utf8Format, int cell, const char* function);
  void SendSnapshot(int cell, SNAPSHOT_PARAM& snapshot);
  void SendClip(int cell, bool start, CLIP_RECORD_PARAM& clip);
  void Relayout();
  bool HasGrid() const { return m_playMultiWnd.GetSafeHwnd() != 0; }

  CPlayMultiWnd m_playMultiWnd;
  CFullScreenHost m_fullScreen;
  std::function<void(const std::string&)> m_showError;
  int m_nLayoutKey = 1;
  int m_startLogPending[kMaxCells] = {};
  // One for the page: a stop within 5 s of any clip start is refused.
  DWORD m_dwClipStartTick = 0;
};
