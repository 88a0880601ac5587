// PTZ on the live page: the privilege checks in front of worker command 23,
// cruise paths (33, 34), the worker's PTZ and cruise results, the panel kept
// on the selected cell, and the page's hot keys.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "codepage/codepage.h"
#include "core/TaskInfoMgr.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultMsg.h"
#include "live/CPlayRealMainWnd.h"
#include "live/LiveMessages.h"
#include "live/PtzOperLog.h"
#include "mirrel/mirrel.h"
#include "wistrel/Wistrel.h"

namespace {

constexpr char kPtzRight[] = "quelt_010200";

std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

std::string Gbk(const char* utf8) { return codepage::Utf8ToGbk(utf8); }

// The format must hold exactly one %d, because the cell is the only argument.
std::string CellText(const char* utf8Format, int cell) {
  char text[256];
  std::snprintf(text, sizeof text, utf8Format, cell);
  return Gbk(text);
}

// INT32_MIN stands for "no PTZ code" and is what the cruise methods pass; any other code is
// written into the text. The line is joined from GBK pieces because the camera name is already
// GBK.
void LogNoPtzRight(const TASK_BEGIN_INFO& camera, int code, const char* function) {
  mirrel_write(MIRREL_INFO, "MainUI", "<%d>\t<%s>,%s", __LINE__, function,
               (Gbk("没有监控点(") + Field(camera.cameraName, sizeof camera.cameraName) +
                Gbk(code == INT32_MIN ? ")的云台控制权限" : (")的云台控制" + std::to_string(code) + "权限").c_str()))
                   .c_str());
}

// A heap copy that belongs to whoever takes it from the queue.
template <typename Record>
Record* Copy(const Record& record) {
  // When memory runs out this gives null instead of throwing out of a message handler, so callers
  // must test the result before using it.
  return new (std::nothrow) Record(record);
}

}  // namespace

bool CPlayRealMainWnd::HasPtzRight(const TASK_BEGIN_INFO& camera) const {
  return CTaskInfoMgr::GetInstance()->CheckPrivilege(Field(camera.indexCode, sizeof camera.indexCode), kPtzRight) != 0;
}

// This path serves the bar and the hot keys, and its refusals never reach the user: an idle cell
// is ignored and a missing right is only logged. SendPanelPtz does the same job for the panel but
// shows its refusals.
void CPlayRealMainWnd::PTZCtrl(int code, int action, int parameter, int cell) {
  cell = ResolveCell(cell);
  if (cell < 0 || !m_playMultiWnd.IsCellPlaying(cell)) return;
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  // Action 0 is the press. A release passes unchecked, so a movement already under way can still
  // be stopped if the right is withdrawn meanwhile.
  if (action == 0 && !HasPtzRight(camera)) {
    LogNoPtzRight(camera, code, "CPlayRealMainWnd::PTZCtrl");
    return;
  }
  PTZ_CTRL_PARAM ptz;
  ptz.windowKey = kFirstCellKey + cell;
  ptz.info.command = code;
  ptz.info.action = action;
  // A negative parameter means "not given" and leaves the record's default.
  if (parameter >= 0) ptz.info.param = parameter;
  ptz.info.speed = GetLivePtzSpeed();
  codepage::CopyField(ptz.info.cameraName, Field(camera.cameraName, sizeof camera.cameraName));
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_PTZ, &ptz, sizeof ptz);
}

void CPlayRealMainWnd::Fun_PTZCtrl(const PTZ_CMD_INFO& ptz, int cell) {
  // SendPanelPtz may fill in the camera name, so it works on a copy and the caller's const record
  // stays as it is.
  PTZ_CMD_INFO command = ptz;
  SendPanelPtz(command, cell);
}

void CPlayRealMainWnd::SendPanelPtz(PTZ_CMD_INFO& ptz, int cell) {
  // ResolveCell's result replaces the argument, so the original is kept for the message. If 30
  // resolves to a negative value, the user reads 30; if the cell resolves but is idle, the
  // resolved number is shown.
  const int given = cell;
  cell = ResolveCell(cell);
  if (cell < 0 || !m_playMultiWnd.IsCellPlaying(cell)) {
    RefuseIdleCell("窗口%d云台控制，该窗口未播放", cell < 0 ? given : cell, "CPlayRealMainWnd::Fun_PTZCtrl");
    return;
  }
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  // Here the right is needed for every action, the release included, unlike in PTZCtrl.
  if (!HasPtzRight(camera)) {
    LogNoPtzRight(camera, ptz.command, "CPlayRealMainWnd::Fun_PTZCtrl");
    ShowError(CellText("窗口%d云台控制无权限", cell));
    return;
  }
  // A name the sender has set is kept. The record is taken by reference, so a name filled in here
  // also shows in the sender's record when the command came through WM_PTZ_COMMAND.
  if (ptz.cameraName[0] == '\0') codepage::CopyField(ptz.cameraName, Field(camera.cameraName, sizeof camera.cameraName));
  PTZ_CTRL_PARAM record;
  record.windowKey = kFirstCellKey + cell;
  record.info = ptz;
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_PTZ, &record, sizeof record);
}

void CPlayRealMainWnd::Fun_GetCuriseInfo(CRUISE_QUERY_PARAM& query, int cell) {
  cell = ResolveCell(cell);
  if (cell < 0 || !m_playMultiWnd.IsCellPlaying(cell)) return;
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  if (!HasPtzRight(camera)) {
    LogNoPtzRight(camera, INT32_MIN, "CPlayRealMainWnd::Fun_GetCuriseInfo");
    ShowError(CellText("窗口%d云台控制无权限", cell));
    return;
  }
  // The key always comes from the resolved cell and overwrites whatever the caller had set, in the
  // caller's own record. Fun_SetCuriseInfo does the same with its path.
  query.windowKey = kFirstCellKey + cell;
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_GET_CRUISE, &query, sizeof query);
}

void CPlayRealMainWnd::Fun_SetCuriseInfo(CRUISE_PATH_INFO& path, int cell) {
  cell = ResolveCell(cell);
  if (cell < 0 || !m_playMultiWnd.IsCellPlaying(cell)) return;
  TASK_BEGIN_INFO camera;
  m_playMultiWnd.GetCellInfo(cell, camera);
  if (!HasPtzRight(camera)) {
    LogNoPtzRight(camera, INT32_MIN, "CPlayRealMainWnd::Fun_SetCuriseInfo");
    ShowError(CellText("窗口%d云台控制无权限", cell));
    return;
  }
  path.windowKey = kFirstCellKey + cell;
  CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_SET_CRUISE, &path, sizeof path);
}

// Only the two results the worker sends the page are taken, and only at
// their full size: any other process may send a window WM_COPYDATA.
LRESULT CPlayRealMainWnd::OnCopyData(const COPYDATASTRUCT* data) {
  if (data == nullptr || data->lpData == nullptr) return 0;
  if (data->dwData == COPYDATA_PTZ_RESULT && data->cbData == sizeof(PTZ_RESULT_INFO)) {
    PTZ_RESULT_INFO result;
    // The memory behind WM_COPYDATA is valid only while the message is being handled, so the
    // record is copied out before it is used.
    std::memcpy(&result, data->lpData, sizeof result);
    OnPtzResult(result);
    return 1;
  }
  if (data->dwData == COPYDATA_CRUISE_RESULT && data->cbData == sizeof(CRUISE_RESULT_INFO)) {
    auto result = std::make_unique<CRUISE_RESULT_INFO>();
    std::memcpy(result.get(), data->lpData, sizeof *result);
    OnCruiseResult(*result);
    return 1;
  }
  return 0;
}

void CPlayRealMainWnd::OnPtzResult(const PTZ_RESULT_INFO& result) {
  // The result is posted to the page itself instead of being handled here, so the process that
  // sent it is not kept waiting for the log or the info box. Once a post succeeds, the handler in
  // PtzHandled owns the copy; if it fails, the copy is deleted here.
  const UINT notice = PtzResultNoticeOf(result);
  PTZ_RESULT_INFO* copy = Copy(result);
  if (copy == nullptr) return;
  if (!PostMessage(notice, 0, reinterpret_cast<LPARAM>(copy))) delete copy;
  // A result bound for the log is finished at this point. A refusal or a cruise text also goes on
  // to the panel as WM_PTZ_REVERT, with a second copy because each handler deletes the one it
  // receives.
  if (notice == kPtzOperLog) return;
  PTZ_RESULT_INFO* revert = Copy(result);
  if (revert != nullptr && !PostMessage(WM_PTZ_REVERT, 0, reinterpret_cast<LPARAM>(revert))) delete revert;
}

void CPlayRealMainWnd::OnCruiseResult(const CRUISE_RESULT_INFO& result) {
  CRUISE_RESULT_INFO* copy = Copy(result);
  if (copy == nullptr) return;
  // A negative point count marks a failed query, whose text ends up in the info box. Zero or more
  // points, so an empty path too, goes to the panel for editing.
  const bool failed = result.pointCount < 0;
  const bool posted = failed ? PostMessage(kCruiseErrorNotice, static_cast<WPARAM>(result.pointCount),
                                           reinterpret_cast<LPARAM>(copy))
                             : PostMessage(WM_PTZ_CRUISE_EDIT, 0, reinterpret_cast<LPARAM>(copy));
  if (!posted) delete copy;
}

void CPlayRealMainWnd::OnPtzResultLog(const PTZ_RESULT_INFO& result) { LogPtzResult(m_hWnd, result); }

// Turns a cell's selection record into a state of its own for the panel and posts it, so the panel
// never reads the grid's record. A null record is ignored and leaves the panel on the previous
// cell.
void CPlayRealMainWnd::OnCellSelected(const CELL_SELECT_INFO* info, int cell) {
  if (info == nullptr) return;
  auto* state = new (std::nothrow) PTZ_PANEL_STATE;
  if (state == nullptr) return;
  state->indexCode = Field(info->indexCode, sizeof info->indexCode);
  state->platformCode = Field(info->appCode, sizeof info->appCode);
  state->cameraName = Field(info->cameraName, sizeof info->cameraName);
  state->extraText = Field(info->reserved, sizeof info->reserved);
  state->cellIndex = cell;
  state->zoom3D = static_cast<uint8_t>(info->zoom3D & 0xFF);
  state->lock = info->ptzLock;
  state->autoScan = info->autoScan;
  state->locusRecording = info->locusRecording;
  state->locusPlaying = info->locusPlaying;
  state->wiper = info->wiper;
  state->light = info->light;
  state->cellWnd = info->cellWnd;
  state->cascadeLevel = info->cascadeLevel;
  // The right is looked up at selection time, so the panel keeps this answer until the next
  // selection is posted.
  state->privilege = CTaskInfoMgr::GetInstance()->CheckPrivilege(state->indexCode, kPtzRight) ? 1 : 0;
  // The && binds before the ?:, so 0 needs both a grid and a free cell.
  state->playing = HasGrid() && m_playMultiWnd.IsCellFree(cell) ? 0 : 1;
  state->reload = 1;
  if (!PostMessage(WM_PTZ_PANEL_STATE, reinterpret_cast<WPARAM>(info), reinterpret_cast<LPARAM>(state))) delete state;
}

void CPlayRealMainWnd::PostCellSelection(int cell) {
  if (!HasGrid()) return;
  // The message carries the address of the cell's state, not a copy. OnCellSelected sees the
  // values as they are when the message is taken from the queue, and the state has to exist until
  // then.
  PostMessage(WM_CELL_SELECTED, reinterpret_cast<WPARAM>(m_playMultiWnd.GetCellState(cell)), cell);
}

void CPlayRealMainWnd::ShowPTZPanel(int show) {
  if (!m_ptzWnd.GetHWND()) return;
  if (!show) {
    m_ptzWnd.ShowWindow(SW_HIDE);
    return;
  }
  m_ptzWnd.ShowPanel(MainDialog());
  // The panel has to be loaded with the selected cell each time it is shown, and the posted
  // selection does that through OnCellSelected.
  PostCellSelection(GetSelectedCell());
}

// Types 3 to 6 pass the action on, so the key's release reaches the worker too and can end the
// movement.
void CPlayRealMainWnd::ProcHotKey(int type, int action) {
  switch (type) {
    case 3: PTZCtrl(24, action, -1, -1); return;
    case 4: PTZCtrl(23, action, -1, -1); return;
    case 5: PTZCtrl(21, action, -1, -1); return;
    case 6: PTZCtrl(22, action, -1, -1); return;
    default: break;
  }
  // The other hot keys act on the key's press only.
  if (action != 0) return;
  const int selected = GetSelectedCell();
  switch (type) {
    case 7:
      // This key only enters full screen; pressing it again there does nothing.
      if (!IsFullScreen()) ToggleFullScreen();
      return;
    case 8: Snapshot(-1, false); return;
    // The key toggles: a selected cell with record state 0 starts recording, any other state stops
    // it. With no cell selected the state is not queried and the call is a stop.
    case 9: ClipRecord(-1, selected >= 0 && m_playMultiWnd.GetCellRecordState(selected) == 0); return;
    case 12: {
      const int count = m_playMultiWnd.GetCellCount();
      // Selection wraps around: with 4 cells, 3 is followed by 0. With none selected, -1 gives 0.
      // The count is tested first because a remainder by zero is undefined.
      if (count > 0) PostCellSelection((selected + 1) % count);
      return;
    }
    case 13:
      if (selected >= 0) StopPlayReal(selected, true);
      return;
    default: return;
  }
}

// The messages of PTZ: true when handled.
bool CPlayRealMainWnd::PtzHandled(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA: OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam)); return true;
    case WM_PTZ_COMMAND:
      // The record is used through the sender's pointer, so this message has to be sent and not
      // posted from a local variable. A null pointer still counts as handled.
      if (wParam) SendPanelPtz(*reinterpret_cast<PTZ_CMD_INFO*>(wParam), static_cast<int>(lParam));
      return true;
    case WM_PTZ_CRUISE_QUERY:
      if (wParam) Fun_GetCuriseInfo(*reinterpret_cast<CRUISE_QUERY_PARAM*>(wParam), static_cast<int>(lParam));
      return true;
    case WM_PTZ_CRUISE_SET:
      if (wParam) Fun_SetCuriseInfo(*reinterpret_cast<CRUISE_PATH_INFO*>(wParam), static_cast<int>(lParam));
      return true;
    case WM_CELL_SELECTED:
      OnCellSelected(reinterpret_cast<const CELL_SELECT_INFO*>(wParam), static_cast<int>(lParam));
      return true;
    case WM_PTZ_PANEL_STATE: {
      // Ownership is taken before the panel is tested, so the state is freed even when the panel
      // has no window.
      std::unique_ptr<PTZ_PANEL_STATE> state(reinterpret_cast<PTZ_PANEL_STATE*>(lParam));
      if (state && m_ptzWnd.GetHWND()) m_ptzWnd.ApplyPanelState(*state);
      return true;
    }
    case WM_PTZ_REVERT: {
      std::unique_ptr<PTZ_RESULT_INFO> result(reinterpret_cast<PTZ_RESULT_INFO*>(lParam));
      if (result && m_ptzWnd.GetHWND()) ::SendMessageA(m_ptzWnd.GetHWND(), WM_PTZ_REVERT, result->command, 0);
      return true;
    }
    case WM_PTZ_CRUISE_EDIT: {
      std::unique_ptr<CRUISE_RESULT_INFO> result(reinterpret_cast<CRUISE_RESULT_INFO*>(lParam));
      if (result && m_ptzWnd.GetHWND())
        ::SendMessageA(m_ptzWnd.GetHWND(), WM_PTZ_CRUISE_EDIT, 0, reinterpret_cast<LPARAM>(result.get()));
      return true;
    }
    case WM_PTZ_MOVED:
      if (m_ptzWnd.GetHWND()) ::SendMessageA(m_ptzWnd.GetHWND(), WM_PTZ_MOVED, wParam, lParam);
      return true;
    case kPtzOperLog: {
      std::unique_ptr<PTZ_RESULT_INFO> result(reinterpret_cast<PTZ_RESULT_INFO*>(lParam));
      if (result) OnPtzResultLog(*result);
      return true;
    }
    case kPtzNotice:
    case kPtzCruiseNotice: {
      std::unique_ptr<PTZ_RESULT_INFO> result(reinterpret_cast<PTZ_RESULT_INFO*>(lParam));
      if (result) InfoCtrlShow(m_hWnd, 1, Field(result->text, sizeof result->text).c_str());
      return true;
    }
    case kCruiseErrorNotice: {
      std::unique_ptr<CRUISE_RESULT_INFO> result(reinterpret_cast<CRUISE_RESULT_INFO*>(lParam));
      if (result) InfoCtrlShow(m_hWnd, 1, Field(result->text, sizeof result->text).c_str());
      return true;
    }
    case WM_MOVE:
      // The panel is placed again whenever the page moves, but only while it is visible; ShowPanel
      // gets the same dialog when it is shown later. Returning false leaves the move open to
      // further handling.
      if (m_ptzWnd.GetHWND() && ::IsWindowVisible(m_ptzWnd.GetHWND())) m_ptzWnd.PlacePanel(MainDialog());
      return false;
    default: return false;
  }
}
