// The playback page: the cell grid, the time bar and the toolbar of the
// skin form "PlayBack". It asks the worker to play recordings by time in its
// cells, turns the worker's results into cell texts, time-bar content and
// operation-log records, and steers running playback (pause, speed, seek,
// frame step, synchronous mode, the cells' control bars, hot keys).
//
// The main dialog's calls and what they mean here:
// - Fun_PlayBackStart(record, begin, end, cell, cellMode): the fifth value
//   is the cell's pending seek time (the resume file keeps the cell's time
//   there; 0 for a new request).
// - SetSpeedByIndex(cell, kind, speedStep) and Fun_OnPauseOne(cell, type,
//   speedStep): the page takes the cell and the speed index (speedStep) for
//   a speed request, and type 0 pause / 1 resume for a pause request.
// - ProcHotKey(action, released): the hot-key type is `action`; releases
//   do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/IPlayBackPage.h"
#include "protocol/PlaybackStartInfo.h"
#include "dialogs/ArrangeModeSelectWnd.h"
#include "dialogs/SnapModeSeleDlg.h"
#include "live/CFullScreenHost.h"
#include "live/CPlayMultiWnd.h"
#include "mfc/CWnd.h"
#include "playback/CPlayBackTimeBar.h"
#include "playback/PlayBackPageModel.h"

class CSkinCtrl;
class CSkinForm;

class CPlayBackMainWnd : public CWnd, public IPlayBackPage {
 public:
  static constexpr UINT kGridId = 4103;
  static constexpr UINT kTimeBarId = 4104;
  static constexpr int kMaxCells = PlayBackPageModel::kCells;
  static constexpr const char* kQueryRight = "vaz_020200";
  static constexpr const char* kPlayRight = "vaz_020100";
  // Posted to the page with wParam a block from malloc (or 0): the page
  // frees it. Within the process only: the page never admits it from
  // another one.
  static constexpr UINT kFreeRecord = 11057;
  // Each time the page is shown its grid and time bar come back 100 ms
  // later (the page's timer 0).
  static constexpr UINT_PTR kReshowTimer = 0;
  static constexpr UINT kReshowMs = 100;

  CPlayBackMainWnd() = default;
  ~CPlayBackMainWnd() override;

  HWND CreatePage(HWND parent, UINT id, const char* name) override;
  void DestroyPage() override;

  int Fun_PlayBackStart(const TASK_BEGIN_INFO& record, int64_t begin, int64_t end, int cell,
                        int pendingSeek) override;
  void Fun_PlayLocalFileStart(int cell, const std::string& path, const std::string& decoderTag,
                              const std::string& indexCode, const std::string& extra) override;
  void StopPlayBack(int cell, int clear);
  void Fun_PlayBackStop(int cell, int clear) override { StopPlayBack(cell, clear); }
  void StopCell(int cell) override { StopPlayBack(cell, 1); }
  void StopAll() override { StopPlayBack(-1, 0); }
  void OnWorkerEnded(int processKey) override;
  int GetCellTrackRange(int cell, int64_t& begin, int64_t& end) override;

  void ClearSelection() override;
  int FindIdleCell() override;
  int GetSelectedCell() override;
  void ShowWndNum(int cell, bool show) override;
  void SetCellTaskInfo(int cell, const TASK_BEGIN_INFO& record) override;
  void SetCellStatusText(int cell, const std::string& text) override;
  void SetCellPlaying(int cell, bool playing) override;
  int GetCellTaskInfo(int cell, TASK_BEGIN_INFO& out) override;

  // Controls.
  void OnPlayButton();
  void Fun_OnPauseOne(int cell, int type, int speedStep) override;
  void PauseCell(int cell, bool pause, bool setToggle);
  void SetSpeedByIndex(int cell, int kind, int speedStep) override;
  void SetPageSpeed(int index);
  void ApplyPlayMode();
  void OnSeekPre(int cell, int kind);
  void SeekTo(uint32_t time, int cell);
  void SeekLocalFile(uint32_t position, int cell);
  void FrameStep(bool forward);
  void StreamAgain(int cell);
  void SplitFour(int cell);
  void OnBarCode(int code, int cell);
  void AddImpact(int cell);
  void ProcHotKey(int action, int released) override;
  // Full screen on the monitor under the cursor; while in it the toolbar and
  // the time panel hide when the cursor leaves them and come back when it
  // nears the bottom (checked every second).
  void ToggleFullScreen() { m_fullScreen.Toggle(); }
  int IsFullScreen() const { return m_fullScreen.IsOn(); }
  bool BarsHidden() const { return m_bBarsHidden; }
  void OnAutoHideTimer();
  void Snapshot(int cell, bool series);
  void Fun_OnSnapBtnClick(const SNAPSHOT_PARAM& request) override;
  void ClipRecord(int cell, bool start);
  void Fun_OnRecordBtnClick(const CLIP_RECORD_PARAM& request) override;
  // The main dialog's message list (GBK texts).
  void SetMessageList(std::function<void(const std::string&)> add) { m_messageList = std::move(add); }

  // Tools: a download (2) or analysis (3) request of a span, posted to the
  // main dialog as 11053 once the time-range dialog confirms it; the
  // retrieval client with a cell's whole range (1) or marked span (2),
  // 0 when started, -1 when not.
  void RequestRecordSpan(int kind);
  int StartRetrievalClient(int kind, int cell);

  // Map texts: the grid track of a cell (moved to cell 0 first unless
  // keepPlace), a highlight of one or all cameras, the closing texts.
  void OnGridTrack(int cell, int keepPlace);
  void OnHighlightGIS(int cell);
  void OnCloseGridTrack();
  void OnCloseHighLight(int cell);
  void OnHighlightAll();

  // Writes "replaydata.dat" of the cells playing now into `folder`.
  void WriteReplayFile(const std::string& folder);

  PlayBackPageModel& Model() { return m_model; }
  CPlayMultiWnd& Grid() { return m_grid; }
  CPlayBackTimeBar& TimeBar() { return m_timeBar; }
  CSkinCtrl* Find(const char* name) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int StartInCell(TASK_BEGIN_INFO& camera, PLAYBACK_START_INFO& start, std::string& status);
  void OnQueryResult(WPARAM key, LPARAM code);
  void OnStartResult(WPARAM key, LPARAM code);
  void OnTimeReport(int cell, uint32_t time);
  void OnFileLength(WPARAM value);
  LRESULT OnCopyData(const COPYDATASTRUCT* data);
  void OnClick(CSkinCtrl* ctrl);
  void OnLayoutChosen(int key);
  void ShowLayoutButton(int key);
  void OnCellsSwapped(int a, int b);
  void OnWheel(int delta);
  void StepScale(int step);
  void SetTrackCountFromGrid();
  void SetPlayButtonLook(int state);
  void SetPlayButtonLookOfSelected();
  void SetFrameButtonText(const char* utf8);
  void SendSyncGroup(const SYNC_PLAY_GROUP& group);
  void SendPause(int key, int flag);
  void SendSpeed(int key, int index);
  void SendSeek(int key, int value, int mode);
  void WriteStopLog(int cell);
  void StopRunningClip(int cell);
  void RefuseIdleCell(const char* utf8Format, int cell, const char* function);
  void SendSnapshot(int cell, SNAPSHOT_PARAM& snapshot);
  void SendClip(int cell, bool start, CLIP_RECORD_PARAM& clip);
  void AskRecordSpan(int kind, int cell, uint32_t begin, uint32_t end);
  void ShowMessage(const std::string& gbkText);
  void OpenToolCheck();
  void CloseToolCheck();
  void SendMapText(const std::string& gbkText, const char* type, const char* failLog);
  void Relayout();
  void ShowLayoutPopup(bool clicked);
  void OnPageMouseMove(POINT pt);
  void ShowSnapModePopup(CSkinCtrl* button);
  void OnSnapModeChosen(int series);
  void OnFullScreenChanged(bool on);
  void ShowBars(bool show);
  void OnShown();
  void OnReshowTimer();
  int ResolveCell(int cell);
  HWND MainDialog() const;
  bool HasGrid() const { return m_grid.GetSafeHwnd() != 0; }

  PlayBackPageModel m_model;
  CPlayMultiWnd m_grid;
  CPlayBackTimeBar m_timeBar;
  CSkinForm* m_form = nullptr;
  CFullScreenHost m_fullScreen;
  CSnapModeSeleDlg m_snapMode;
  CArrangeModeSelectWnd m_layoutPopup;
  bool m_bBarsHidden = false;
  int m_nToolCheck = -1;  // the tool-check client, -1 none
  int m_nLayoutKey = 1;
  // One for the page: a stop within 5 s of any clip start is refused.
  DWORD m_dwClipStartTick = 0;
  std::function<void(const std::string&)> m_messageList;
};
