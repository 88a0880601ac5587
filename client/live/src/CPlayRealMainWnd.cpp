/*
 * Runs the live view page: it builds the cell grid, popups and PTZ panel, and turns user actions
 * into commands for a separate play worker process. The worker is given a cell's video window and
 * a window key, kFirstCellKey plus the cell number, and its answers come back as messages that
 * CellOfKey maps to a cell again. A start is therefore finished in two steps: StartInCell sends it
 * and marks the cell pending, and OnPlayStartResult shows the outcome and writes the start log.
 * Text literals here are UTF-8, while the cells take GBK.
 */
#include "live/CPlayRealMainWnd.h"

#include <cstdio>
#include <cstring>

#include "codepage/codepage.h"
#include "common/AdmitMessages.h"
#include "core/JEXLOMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/PlayCmdBuilder.h"
#include "protocol/PlayCtrlParams.h"
#include "common/PlayErrorMsg.h"
#include "protocol/RealPlayStartInfo.h"
#include "core/TaskInfoMgr.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultMsg.h"
#include "live/CameraPlatLog.h"
#include "live/LiveMessages.h"
#include "live/LiveStreamService.h"
#include "dialogs/DialogMessages.h"
#include "solvind32/Solvind32.h"
#include "mirrel/mirrel.h"
#include "winapi/winuser.h"

namespace {

constexpr UINT kLayoutChosen = 11027;

std::string Gbk(const char* utf8) { return codepage::Utf8ToGbk(utf8); }

std::string Format(const char* utf8Format, const char* value) {
  // The result is cut to 511 bytes, and the format must take exactly one string.
  char text[512];
  std::snprintf(text, sizeof text, utf8Format, value);
  return text;
}

// Record fields have a fixed width and may be full with no terminator, so the length is bounded by
// the width.
std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Turned into UTF-8 so that it can go into a UTF-8 format; the caller converts the finished
// sentence back to GBK once.
std::string CameraName(const TASK_BEGIN_INFO& camera) {
  return codepage::GbkToUtf8(Text(camera.cameraName, sizeof camera.cameraName));
}

// The cell of a worker result's window key, or -1 for a key that is not a
// live cell's.
int CellOfKey(WPARAM key) {
  // Signed, so that a negative key falls below the first cell key instead of becoming a huge
  // number.
  const auto value = static_cast<intptr_t>(key);
  constexpr int first = CPlayRealMainWnd::kFirstCellKey;
  // kFirstCellKey + 3 gives 3, while kFirstCellKey + kMaxCells is already one too far and gives
  // -1.
  return value >= first && value < first + CPlayRealMainWnd::kMaxCells ? static_cast<int>(value - first) : -1;
}

}  // namespace

CPlayRealMainWnd::~CPlayRealMainWnd() { DestroyPage(); }

HWND CPlayRealMainWnd::CreatePage(HWND parent, UINT id, const char* name) {
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,PlayRealMainWnd Creat begin", __LINE__,
               "CPlayRealMainWnd::OnCreate");
  RECT r{0, 0, 10, 10};
  if (!CreateEx(0, nullptr, name, WS_CHILD | WS_CLIPCHILDREN, r, CWnd::FromHandle(parent), id)) return 0;
  m_hPageWnd = m_hWnd;
  // The worker's results for the live cells; its PTZ and cruise answers come
  // as WM_COPYDATA.
  AdmitMessages(m_hWnd, {WM_PLAY_CELL_REDRAW, WM_PLAY_START_RESULT, WM_INSTANT_PLAYBACK_PROGRESS, WM_PLAY_BAR_STATE,
                         WM_PLAY_CELL_FLAG});
  AttachForm();
  m_playMultiWnd.Create(nullptr, "PlayReal", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | WS_VISIBLE,
                        r, this, kGridId);
  m_fullScreen.Create(this);
  m_fullScreen.SetOnChange([this](bool on) { OnFullScreenChange(on); });
  CreatePopups();
  // Runs once the grid and popups exist, as sizes that arrived during CreateEx came before them.
  Relayout();
  m_ptzWnd.CreatePanel(m_hWnd);
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,PlayRealMainWnd Creat end", __LINE__,
               "CPlayRealMainWnd::OnCreate");
  if (ToolBarAutoHides()) StartToolBarTimer(true);
  return m_hPageWnd;
}

// Safe to repeat: the destructor calls it too, and without a window it returns at once.
void CPlayRealMainWnd::DestroyPage() {
  if (!GetSafeHwnd()) return;
  for (int i = 0; i < kMaxCells; ++i) {
    // The stop logs are written first, because they read camera and playing state from cells that
    // are destroyed with the grid below. The pending mark is cleared so that no start log can
    // follow.
    m_startLogPending[i] = 0;
    WriteStopLog(i, true);
  }
  StartToolBarTimer(false);
  m_fullScreen.Destroy();
  if (m_ptzWnd.GetHWND()) m_ptzWnd.DestroyWindow();
  if (m_layoutPopup.GetSafeHwnd()) m_layoutPopup.DestroyWindow();
  if (m_snapModePopup.GetSafeHwnd()) m_snapModePopup.DestroyWindow();
  if (HasGrid()) m_playMultiWnd.DestroyWindow();
  DestroyWindow();
  m_hPageWnd = 0;
}

// Returns 1 only when the start command has gone out; whether the picture comes is known later, in
// OnPlayStartResult.
int CPlayRealMainWnd::Fun_PlayRealStart(const TASK_BEGIN_INFO& record, int cell) {
  // A plain copy: the platform address may fill its field to the end.
  TASK_BEGIN_INFO camera = record;
  mirrel_write(MIRREL_TRACE, "MainUI", "<%d>\t<%s>,PlayReal %s(%s) in Wnd %d Start", __LINE__,
               "CPlayRealMainWnd::Fun_PlayRealStart", Text(camera.cameraName, sizeof camera.cameraName).c_str(),
               Text(camera.indexCode, sizeof camera.indexCode).c_str(), cell);
  HWND videoWnd = 0;
  if (!HasGrid()) return 0;
  // GetPlayWnd may change cell: -1 becomes the selected one, and in single view it becomes the one
  // on show. The range check follows because m_startLogPending is indexed with the result.
  if (!m_playMultiWnd.GetPlayWnd(cell, videoWnd) || cell < 0 || cell >= kMaxCells) return 0;
  m_playMultiWnd.SetCellPlaying(cell, 1, 1);
  // Without the right to live view nothing is sent to the worker, and the cell names the camera
  // refused.
  if (!CTaskInfoMgr::GetInstance()->CheckPrivilege(Text(camera.indexCode, sizeof camera.indexCode), kLiveRightCode)) {
    m_playMultiWnd.SetCellText(cell, Gbk(Format("没有监控点(%s)的预览权限", CameraName(camera).c_str()).c_str()));
    return 0;
  }
  std::string status;
  const int result = StartInCell(camera, cell, videoWnd, status);
  // StartInCell gets the record by reference, so it is stored afterwards, in the state that call
  // left it. Record and text are set for a failed start too.
  m_playMultiWnd.SetCellInfo(cell, camera);
  m_playMultiWnd.SetCellText(cell, status);
  // Cell numbers are shown only in layout 3.
  m_playMultiWnd.ShowCellNumber(m_nLayoutKey == 3 ? 1 : 0, cell);
  return result;
}

// Builds and sends the start record; `status` gets the cell's text (GBK).
int CPlayRealMainWnd::StartInCell(TASK_BEGIN_INFO& camera, int cell, HWND videoWnd, std::string& status) {
  REALPLAY_START_INFO start;
  // The worker returns this key with its results, and they are sent to resultWnd, this page.
  start.windowKey = kFirstCellKey + cell;
  start.resultWnd = m_hWnd;
  STREAM_SERVICE_INFO service;
  // This version takes its stream service from the gateway, with no lookup that can fail. For
  // others a failed lookup ends the start, and the caller shows the status.
  if (GetPreviousVersionTag() == "KETMO1.X") {
    start.platformKind = 1;
    service = GatewayStreamService(camera);
  } else if (!FindStreamService(camera, "CPlayRealMainWnd::Fun_PlayRealStart", service, start.platformKind, status)) {
    return 0;
  }
  // Read before FillRealPlayCamera is handed the record, so the choice below rests on the record
  // as it came in.
  const bool oneShot = camera.entryExtra[0] != '\0';
  FillRealPlayCamera(start.camera, camera, videoWnd);
  SetStreamService(start.camera, service);
  if (oneShot) CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  const int sent = CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_REALPLAY_START, &start, sizeof start);
  if (sent != 1) {
    // Lost (2) or no such worker (0): a start the worker never got would
    // otherwise read "in progress" for ever.
    status = Gbk("开始播放失败！");
    return 0;
  }
  status = Gbk("开始预览，正在取流...");
  // Set only after a successful send, so a start that never left writes no success log.
  m_startLogPending[cell] = 1;
  return 1;
}

// Also called by OnWorkerEnded with an error code of its own. Keys outside the live cells are
// ignored.
void CPlayRealMainWnd::OnPlayStartResult(WPARAM key, LPARAM error) {
  const int cell = CellOfKey(key);
  if (cell < 0 || !HasGrid()) return;
  std::string status;
  const int code = static_cast<int>(error);
  if (code != 0) {
    // A general text stands ready in case GetPlayErrorMsg has none for the code. On success the
    // status stays empty, which wipes the progress text.
    std::string text = Gbk("开始播放失败！");
    GetPlayErrorMsg(code, text);
    status = text;
  } else {
    TASK_BEGIN_INFO camera;
    m_playMultiWnd.GetCellInfo(cell, camera);
    // Clearing the mark makes the log once per start, even if the worker reports success again.
    if (m_startLogPending[cell] == 1) {
      m_startLogPending[cell] = 0;
      PostCameraLog(camera, "开始", Format("监控点%s开始预览成功", Text(camera.indexCode, sizeof camera.indexCode).c_str()),
                    kLiveRightCode);
    }
    // An entryNumber other than -1 asks for a preset to be called once the picture runs. It is
    // then reset both in the cell and in the stored record, or the next start would move the
    // camera again.
    if (camera.entryNumber != -1) {
      GotoPreset(cell, camera.entryNumber);
      camera.entryNumber = -1;
      m_playMultiWnd.SetCellInfo(cell, camera);
      TASK_BEGIN_INFO stored;
      if (CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(Text(camera.indexCode, sizeof camera.indexCode), stored)) {
        stored.entryNumber = -1;
        CTaskInfoMgr::GetInstance()->AddTaskInfo(stored);
      }
    }
  }
  m_playMultiWnd.SetCellText(cell, status);
}

void CPlayRealMainWnd::GotoPreset(int cell, int preset) {
  PTZ_CTRL_PARAM ptz;
  ptz.windowKey = kFirstCellKey + cell;
  ptz.info.command = 39;
  ptz.info.action = 0;
  // The preset travels in param, and the worker finds the camera by the window key.
  ptz.info.param = preset;
  ptz.info.speed = GetLivePtzSpeed();
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_PTZ, &ptz, sizeof ptz);
}

void CPlayRealMainWnd::StopPlayReal(int cell, bool clearText) {
  // Cell -1 stops all cells with a single command that carries PLAY_WND_KEY_ALL. The worker is
  // told even when there is no grid left to update.
  if (cell < -1 || cell >= kMaxCells) return;
  REALPLAY_STOP_PARAM stop{cell == -1 ? PLAY_WND_KEY_ALL : kFirstCellKey + cell};
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_REALPLAY_STOP, &stop, sizeof stop);
  if (!HasGrid()) return;
  if (clearText) m_playMultiWnd.SetCellText(cell, CString());
  OnCloseHighLight(cell);
  for (int i = 0; i < kMaxCells; ++i) {
    if (cell != -1 && cell != i) continue;
    m_startLogPending[i] = 0;
    // Must come before SetCellPlaying below, since WriteStopLog skips a cell that no longer counts
    // as playing.
    WriteStopLog(i, false);
    m_playMultiWnd.ShowCellNumber(0, i);
  }
  m_playMultiWnd.SetCellPlaying(cell, 0, 1);
  m_playMultiWnd.SetCellBarState(cell, 14, 10, 0);
  // Sent, so the highlights are brought up to date before this returns.
  SendMessage(WM_GIS_HIGHLIGHT_ALL, static_cast<WPARAM>(m_nLayoutKey), 0);
}

void CPlayRealMainWnd::StopAllCells(int cell) {
  if (cell != -1) {
    StopPlayReal(cell, true);
    return;
  }
  // Stops cell by cell, one command for each created cell, unlike StopPlayReal(-1).
  for (int i = 0; i < m_playMultiWnd.GetCreatedCount(); ++i) StopPlayReal(i, true);
}

void CPlayRealMainWnd::WriteStopLog(int cell, bool withTalk) {
  if (!HasGrid() || !m_playMultiWnd.IsCellPlaying(cell)) return;
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  // The end of a talk is logged ahead of the stop, and only when the caller asks for it, as
  // DestroyPage does.
  if (withTalk && m_playMultiWnd.IsCellTalking(cell)) PostCameraLog(camera, "语音对讲", "结束语音对讲", kLiveRightCode);
  PostCameraLog(camera, "停止", Format("监控点%s停止预览", Text(camera.indexCode, sizeof camera.indexCode).c_str()),
                kLiveRightCode);
}

void CPlayRealMainWnd::PostCameraLog(const TASK_BEGIN_INFO& camera, const char* act,
                                     const std::string& utf8Content, const char* business, int result) const {
  PostCameraPlatLog(camera, act, utf8Content, business, result);
}

void CPlayRealMainWnd::OnLayoutChosen(int key) {
  if (key < 0 || key > 16) return;
  if (HasGrid()) {
    m_playMultiWnd.SetArrangeMode(static_cast<uint16_t>(key));
    m_playMultiWnd.Invalidate();
  }
  // Compares with the old key, so m_nLayoutKey is set further down. Going from 3 to 1 posts the
  // close, while choosing 3 again does not. Being posted, it is handled when the new key is
  // already in place.
  if (m_nLayoutKey == 3 && key != 3) PostMessage(kGridTrackClosed, static_cast<WPARAM>(key), 0);
  ShowLayoutButton(key);
  PostMessage(WM_GIS_HIGHLIGHT_ALL, static_cast<WPARAM>(key), 0);
  m_nLayoutKey = key;
  if (m_layoutPopup.GetSafeHwnd()) m_layoutPopup.SetCurMode(key);
}

void CPlayRealMainWnd::OnCellsSwapped(int source, int target) {
  // The grid has already swapped its cells; the worker gets both window keys packed into one
  // 32-bit value so that its side follows.
  const int32_t value = MakeSwapWndParam(kFirstCellKey + source, kFirstCellKey + target);
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_SWAP_WND, &value, sizeof value);
  // Layout 3 ties its grid tracking to cell 0, so a swap that involves this cell sets it up again.
  if (m_nLayoutKey == 3 && (source == 0 || target == 0)) OnGridTrack(0, true);
}

void CPlayRealMainWnd::ClearSelection() {
  // The grid has no cell at -1, so its maximize handler leaves single view.
  if (HasGrid()) m_playMultiWnd.PostMessage(WM_CELL_MAXIMIZE, static_cast<WPARAM>(-1), static_cast<LPARAM>(-1));
}

int CPlayRealMainWnd::FindIdleCell() {
  int cell = -1;
  HWND videoWnd = 0;
  return HasGrid() && m_playMultiWnd.FindIdleCell(cell, videoWnd) ? cell : -1;
}

int CPlayRealMainWnd::GetSelectedCell() {
  // Starting from -1 makes GetPlayWnd answer with the selected cell, or the shown one in single
  // view.
  int cell = -1;
  HWND videoWnd = 0;
  return HasGrid() && m_playMultiWnd.GetPlayWnd(cell, videoWnd) ? cell : -1;
}

void CPlayRealMainWnd::ShowWndNum(int cell, bool show) {
  if (HasGrid()) m_playMultiWnd.ShowCellNumber(show ? 1 : 0, cell);
}

void CPlayRealMainWnd::SetCellTaskInfo(int cell, const TASK_BEGIN_INFO& record) {
  if (HasGrid()) m_playMultiWnd.SetCellInfo(cell, record);
}

void CPlayRealMainWnd::SetCellStatusText(int cell, const std::string& text) {
  if (HasGrid()) m_playMultiWnd.SetCellText(cell, text);
}

void CPlayRealMainWnd::SetCellPlaying(int cell, bool playing) {
  if (HasGrid()) m_playMultiWnd.SetCellPlaying(cell, playing ? 1 : 0, 0);
}

// The play worker is gone and the cells it drew keep its last pictures:
// each paints itself again, with the reason a lost stream gives.
void CPlayRealMainWnd::OnWorkerEnded(int processKey) {
  constexpr int kStreamLost = 12006;
  if (processKey != PLAY_PROCESS_KEY || !HasGrid()) return;
  for (int i = 0; i < m_playMultiWnd.GetCreatedCount(); ++i) {
    CPlayChildWnd* cell = m_playMultiWnd.GetCell(i);
    // A cell that is neither playing nor drawn by the worker has no stale picture and keeps its
    // text.
    if (cell == nullptr || (!cell->IsPlaying() && !cell->VideoWnd().IsWorkerDrawing())) continue;
    cell->VideoWnd().EndWorkerDrawing();
    // Takes the path of a failed start: for cell 2 the key is kFirstCellKey + 2, and the nonzero
    // code only changes the text, without logs or presets.
    OnPlayStartResult(static_cast<WPARAM>(kFirstCellKey + i), kStreamLost);
  }
}

int CPlayRealMainWnd::GetCellTaskInfo(int cell, TASK_BEGIN_INFO& out) {
  if (!HasGrid() || !m_playMultiWnd.GetCell(cell)) return 0;
  m_playMultiWnd.GetCellInfo(cell, out);
  // The record is copied out in either case; 1 means that it names a camera.
  return out.indexCode[0] != '\0' ? 1 : 0;
}

void CPlayRealMainWnd::SetCellTalkState(int cell, int state, int extra) {
  if (HasGrid()) m_playMultiWnd.SetCellTalkState(cell, state, extra);
}

LRESULT CPlayRealMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // PTZ handling sees each message first. A handled WM_COPYDATA is answered with 1, which tells
  // the sender it was processed.
  if (PtzHandled(message, wParam, lParam)) return message == WM_COPYDATA ? 1 : 0;
  switch (message) {
    case WM_SKIN_CLICKED: OnToolBarClick(reinterpret_cast<CSkinCtrl*>(wParam)); break;
    case WM_SNAP_MODE_SELECT: OnSnapMode(static_cast<int>(wParam)); return 0;
    case WM_MOUSEMOVE: OnPageMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); break;
    case WM_TIMER:
      if (wParam == 1) OnToolBarTimer();
      break;
    case WM_GIS_HIGHLIGHT: OnHighlightGIS(static_cast<int>(wParam)); return 0;
    case kGridTrackClosed: OnCloseGridTrack(); return 0;
    case WM_GIS_HIGHLIGHT_ALL: OnHighlightAll(); return 0;
    case WM_SIZE: Relayout(); return 0;
    case WM_PLAY_START_RESULT: OnPlayStartResult(wParam, lParam); return 0;
    case WM_PLAY_CELL_REDRAW:
      // A key that is not a live cell's gives -1 and is dropped, but still counts as handled.
      if (CellOfKey(wParam) >= 0 && HasGrid()) m_playMultiWnd.RedrawCell(CellOfKey(wParam));
      return 0;
    case WM_PLAY_CELL_FLAG:
      if (CellOfKey(wParam) >= 0 && HasGrid()) m_playMultiWnd.SetCellFlag(CellOfKey(wParam), static_cast<int>(lParam));
      return 0;
    case WM_INSTANT_PLAYBACK_PROGRESS: OnInstantProgress(wParam, lParam); return 0;
    case kLayoutChosen: OnLayoutChosen(static_cast<int>(wParam)); return 0;
    case WM_LIVE_BAR_SLIDER: InstantSeek(static_cast<int>(lParam), static_cast<int>(wParam)); return 0;
    case WM_LIVE_BAR_COMMAND: OnBarCommand(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case WM_CELLS_SWAPPED: OnCellsSwapped(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
