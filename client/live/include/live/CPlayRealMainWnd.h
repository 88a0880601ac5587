// The live-view page: a child of the main dialog holding the play grid. It
// starts a camera in a cell by sending the worker the live start record,
// shows the worker's start result in the cell, stops cells, and writes the
// operation-log records of starting and stopping.
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <string>

#include "core/IPlayRealPage.h"
#include "pendrova/TvwallParamInfo.h"
#include "dialogs/ArrangeModeSelectWnd.h"
#include "dialogs/SnapModeSeleDlg.h"
#include "live/CFullScreenHost.h"
#include "live/CPTZWnd.h"
#include "live/CPlayMultiWnd.h"
#include "mfc/CWnd.h"

// Joins the play grid, the PTZ panel, the full-screen host and the toolbar pop-ups in one window.
// Requests reach it by two ways, direct calls through IPlayRealPage and window messages through
// WindowProc, and both work on the same cells. Cells are named by position, and the page keeps its
// own arrays and wall map by that position beside the grid's state. A start is not finished when
// the request has been sent: the result comes back later under a window key.
class CSkinCtrl;
class CSkinForm;

class CPlayRealMainWnd : public CWnd, public IPlayRealPage {
 public:
  static constexpr UINT kGridId = 4103;
  static constexpr UINT kGridTrackClosed = 11064;
  // The grid and CWndArrangeOper each size their cell arrays with a literal 25, so those have to
  // change together with this constant, which sizes the page's own per-cell arrays.
  static constexpr int kMaxCells = 25;
  // Equals the base that CPlayChildWnd::WndKey adds for live cells, so key 203 belongs to cell 203
  // - 200 = 3. Changing one alone would break the match between keys and cells.
  static constexpr int kFirstCellKey = 200;
  static constexpr const char* kLiveRightCode = "quelt_010100";
  static constexpr UINT kCruiseErrorNotice = 12026;
  static constexpr UINT kPtzOperLog = 12028;
  static constexpr UINT kPtzNotice = 12029;
  static constexpr UINT kPtzCruiseNotice = 12030;
  static constexpr UINT kWebSocketSend = 11074;

  CPlayRealMainWnd() = default;
  ~CPlayRealMainWnd() override;

  HWND CreatePage(HWND parent, UINT id, const char* name) override;
  void DestroyPage() override;

  int Fun_PlayRealStart(const TASK_BEGIN_INFO& record, int cell) override;
  // Any nonzero clearText counts as true.
  void Fun_PlayRealStop(int cell, int clearText) override { StopPlayReal(cell, clearText != 0); }
  void StopPlayReal(int cell, bool clearText);
  void StopAllCells(int cell) override;
  // Cell -1 stands for all cells here, and the status texts are cleared too.
  void StopAll() override { StopPlayReal(-1, true); }

  void ClearSelection() override;
  int FindIdleCell() override;
  int GetSelectedCell() override;
  void ShowWndNum(int cell, bool show) override;
  void SetCellTaskInfo(int cell, const TASK_BEGIN_INFO& record) override;
  void SetCellStatusText(int cell, const std::string& text) override;
  void SetCellPlaying(int cell, bool playing) override;
  void OnWorkerEnded(int processKey) override;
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
  void InstantSeek(int cell, int position);
  void InstantSave(int cell);
  void ToWall(int cell, bool on);
  // The cell a wall window shows, or -1.
  int WallCellOf(int wallWindowId) const;
  // Static, so it cannot read the page's state: the time and the camera name both have to come
  // from the caller.
  static std::string InstantSaveName(const struct tm& when, const std::string& cameraName);
  void AddImpact(int cell);
  void RestartCell(int cell);
  void VoiceTalk(int cell, bool on);
  // The main dialog's text notice, called in the process (GBK text).
  void SetErrorNotify(std::function<void(const std::string&)> notify) { m_showError = std::move(notify); }
  // The notifier is an empty std::function until SetErrorNotify supplies one, and calling an empty
  // one throws, so it must be tested first. The text is GBK, while RefuseIdleCell and
  // PostCameraLog take UTF-8, so strings cannot move between them unconverted.
  void ShowError(const std::string& gbkText);
  // Enters full screen on the monitor under the cursor, or leaves it.
  void ToggleFullScreen() { m_fullScreen.Toggle(); }
  int IsFullScreen() const { return m_fullScreen.IsOn(); }
  void ProcHotKey(int action, int released) override;

  // PTZ: commands from inside the client, from the panel and its editors.
  void PTZCtrl(int code, int action, int parameter, int cell);
  void Fun_PTZCtrl(const PTZ_CMD_INFO& ptz, int cell) override;
  // Takes the record by non-const reference, so it may be changed for the caller. Code holding a
  // const record, as Fun_PTZCtrl does, has to pass a copy.
  void SendPanelPtz(PTZ_CMD_INFO& ptz, int cell);
  void Fun_GetCuriseInfo(CRUISE_QUERY_PARAM& query, int cell);
  void Fun_SetCuriseInfo(CRUISE_PATH_INFO& path, int cell);
  void ShowPTZPanel(int show) override;
  CPTZWnd& PtzPanel() { return m_ptzWnd; }

  // GIS notices: the tool-check channel's writer (0 written, -1 not), set by
  // the program with the page's own channel handle.
  void SetToolCheckWriter(std::function<int(const std::string&)> write) { m_toolCheckWrite = std::move(write); }
  void OnGridTrack(int cell, bool keep);
  void OnHighlightGIS(int cell);
  void OnCloseGridTrack();
  void OnCloseHighLight(int cell);
  void OnHighlightAll();

  CPlayMultiWnd& Grid() { return m_playMultiWnd; }
  CWnd& LayoutPopup() { return m_layoutPopup; }
  CWnd& SnapModePopup() { return m_snapModePopup; }
  int GetLayoutKey() const { return m_nLayoutKey; }
  // A cell outside the array answers 0 instead of reading past it: 24 is the last cell read, while
  // 25 and -1 both give 0.
  int IsStartLogPending(int cell) const { return cell >= 0 && cell < kMaxCells ? m_startLogPending[cell] : 0; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The camera record is modifiable, whereas Fun_PlayRealStart receives a const one, so a start
  // from there needs its own copy. A text for the cell comes back through status.
  int StartInCell(TASK_BEGIN_INFO& camera, int cell, HWND videoWnd, std::string& status);
  // Runs after the start request, when the cell may have changed in the meantime; the key is the
  // only thing here that ties the result to a cell.
  void OnPlayStartResult(WPARAM key, LPARAM error);
  void GotoPreset(int cell, int preset);
  void OnLayoutChosen(int key);
  void OnCellsSwapped(int source, int target);
  void WriteStopLog(int cell, bool withTalk);
  void PostCameraLog(const TASK_BEGIN_INFO& camera, const char* act, const std::string& utf8Content,
                     const char* business, int result = 0) const;
  void AddWallCell(int wallWindowId, int cell);
  void RemoveWallCell(int wallWindowId);
  void OnFullScreenChange(bool on);
  void OnInstantProgress(WPARAM keyOrCell, LPARAM progress);
  int ResolveCell(int cell);
  HWND MainDialog() const;
  void RefuseIdleCell(const char* utf8Format, int cell, const char* function);
  void SendSnapshot(int cell, SNAPSHOT_PARAM& snapshot);
  void SendClip(int cell, bool start, CLIP_RECORD_PARAM& clip);
  void Relayout();
  CSkinCtrl* FormControl(const char* name) const;
  void AttachForm();
  void CreatePopups();
  void ShowToolBar(bool show);
  void OnToolBarTimer();
  void StartToolBarTimer(bool on);
  static bool ToolBarAutoHides();
  void OnToolBarClick(CSkinCtrl* ctrl);
  void OnSnapMode(int series);
  void ShowLayoutButton(int key);
  void OnPageMouseMove(POINT client);
  // Tests the window handle because the grid object is a plain member and exists even before its
  // window is created or after it is destroyed.
  bool HasGrid() const { return m_playMultiWnd.GetSafeHwnd() != 0; }
  // Reports only whether the message was taken and has no way to return an LRESULT, so a message
  // whose answer matters needs its own path, as OnCopyData has.
  bool PtzHandled(UINT message, WPARAM wParam, LPARAM lParam);
  // The data belongs to the sender and is valid only while WM_COPYDATA is being handled, so
  // anything needed later must be copied before returning.
  LRESULT OnCopyData(const COPYDATASTRUCT* data);
  void OnPtzResult(const PTZ_RESULT_INFO& result);
  void OnCruiseResult(const CRUISE_RESULT_INFO& result);
  void OnPtzResultLog(const PTZ_RESULT_INFO& result);
  void OnCellSelected(const CELL_SELECT_INFO* info, int cell);
  void PostCellSelection(int cell);
  bool HasPtzRight(const TASK_BEGIN_INFO& camera) const;
  bool HighlightWanted() const;
  void SendGisNotice(const std::string& type, const std::string& text, const char* failLog, const char* function);
  std::string CellIndexCode(int cell) const;

  // Declared first and therefore destroyed last: the PTZ panel, the pop-ups and the full-screen
  // host are gone before the grid object is.
  CPlayMultiWnd m_playMultiWnd;
  CFullScreenHost m_fullScreen;
  CSkinForm* m_pForm = nullptr;
  // This and the control pointers below start as null, so code that can run before the form is
  // attached must check them.
  CSkinCtrl* m_pMultiArea = nullptr;
  CSkinCtrl* m_pToolBar = nullptr;
  CSkinCtrl* m_pArray1 = nullptr;
  CSkinCtrl* m_pArray4 = nullptr;
  CSkinCtrl* m_pArray9 = nullptr;
  CSkinCtrl* m_pSnapConfig = nullptr;
  CSkinCtrl* m_pSnap = nullptr;
  CSkinCtrl* m_pSnapSeries = nullptr;
  CSkinCtrl* m_pStop = nullptr;
  CSkinCtrl* m_pRec = nullptr;
  CSkinCtrl* m_pFullScreenBtn = nullptr;
  CSkinCtrl* m_pAdapt = nullptr;
  CArrangeModeSelectWnd m_layoutPopup;
  CSnapModeSeleDlg m_snapModePopup;
  std::function<void(const std::string&)> m_showError;
  // Empty until SetToolCheckWriter is called, so it needs the same test as m_showError before a
  // notice is written.
  std::function<int(const std::string&)> m_toolCheckWrite;
  // Lives as long as the page, but its window exists only after CreatePanel.
  CPTZWnd m_ptzWnd;
  // Starts at 1, while the grid's own layout key starts at 0, so the two agree only once a layout
  // has been set there.
  int m_nLayoutKey = 1;
  int m_startLogPending[kMaxCells] = {};
  TVWALL_PARAM_INFO m_wallParams[kMaxCells];
  // A wall window maps to one cell at most, but several windows may map to the same cell, so
  // finding the windows of a cell means walking the whole map.
  std::map<int, int> m_wallMap;  // wall window id -> cell
  // One for the page: a stop within 5 s of any clip start is refused.
  DWORD m_dwClipStartTick = 0;
};
