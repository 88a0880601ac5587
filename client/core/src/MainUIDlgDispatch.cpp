// Launch dispatch: one request becomes page calls and play tasks.
#include <cstring>

#include "LaunchLog.h"
#include "common/CAutoLock.h"
#include "common/StringConv.h"
#include "core/CmdLineParseMgr.h"
#include "core/IMainUIApp.h"
#include "core/JEXLOMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/MainUIDlg.h"
#include "core/MainUIMessages.h"
#include "core/TaskInfoMgr.h"
#include "core/UserLoginMgr.h"

// Turns one launch command line into work on the live and playback pages. ProcCmdLine resets the
// optional fields of m_request, has the text parsed into it, then either runs one control command
// or enters DispatchPlayRequest. That prepares the pages, clears what the request asks to clear
// and passes the cameras to QueueCamera, which updates the task store and camera list, picks a
// cell and posts a play task. These steps share m_request, so m_requestLock is held until the
// whole dispatch returns.
void CMainUIDlg::ProcCmdLine(const std::string& commandLine, int firstStart) {
  if (GetEmbeddedMode() == 0) PostMessage(WM_SHOW_MAINUI, 0, 0);
  CAutoLock lock(&m_requestLock);
  LAUNCH_LOG(3, "CMainUIDlg::ProcCmdLine", "===>[%s]", CCmdLineParseMgr::MaskCmdLine(commandLine).c_str());
  const std::string text = Utf8ToAnsi(commandLine);
  // Here -1 means that the request gave no value: PreparePages then picks a layout only on a first
  // start, and QueueCamera looks for a free cell. Without the reset, values of the previous
  // request could carry over.
  m_request.windowCount = -1;
  m_request.clear = 0;
  m_request.interval = -1;
  m_request.autoFlag = 1;
  m_request.easyMode = 0;
  m_request.windowSelect = -1;
  m_request.cameras.clear();
  int tagChanged = 0;
  if (CCmdLineParseMgr::GetInstance()->ParseCmdLine(text, &m_request, &tagChanged) == 0) return;
  switch (m_request.requestType) {
    case LAUNCH_REQ_PTZ:
      DoPtzCmd(m_request.ptz.command, m_request.ptz.action, m_request.ptz.preset, m_request.ptz.speed,
               m_request.windowSelect);
      return;
    case LAUNCH_REQ_SNAP:
      m_request.snapshot.windowKey = m_request.windowSelect;
      DoSnapCmd(m_request.snapshot, m_request.playType);
      return;
    case LAUNCH_REQ_RECORD:
      m_request.clip.windowKey = m_request.windowSelect;
      DoRecordCmd(m_request.clip, m_request.playType);
      return;
    case LAUNCH_REQ_PLAYBACK_CTRL:
      m_request.playbackCtrl.cell = m_request.windowSelect;
      DoPlayBackCtrlCmd(m_request.playbackCtrl.cell, m_request.playbackCtrl.controlType,
                        m_request.playbackCtrl.speedStep);
      return;
    case LAUNCH_REQ_STOP_PLAY:
      DoStopPlayCmd(m_request.windowSelect, m_request.playType);
      return;
    default:
      DispatchPlayRequest(firstStart, tagChanged);
  }
}

// Leaves the records in CTaskInfoMgr alone; QueueCamera clears those separately when the platform
// changes.
void CMainUIDlg::StopEverything() {
  m_pages.live->StopAllCells(-1);
  m_pages.playback->StopCell(-1);
  m_pages.cameraList->RemoveAll();
}

void CMainUIDlg::DispatchPlayRequest(int firstStart, int tagChanged) {
  PreparePages(firstStart);
  if (tagChanged == 1) {
    StopEverything();
    CJEXLOMgr::GetInstance()->ClearAppServers();
  }
  // Value 1 also empties the camera list, value 2 stops the cells and keeps the list, and value 3
  // is handled per camera in QueueCamera.
  if (m_request.clear == 1) {
    StopEverything();
  } else if (m_request.clear == 2) {
    m_pages.live->StopAllCells(-1);
    m_pages.playback->StopCell(-1);
  }
  m_pages.picList->ShowUploadButton(true);
  for (LAUNCH_CAMERA_INFO& entry : m_request.cameras) QueueCamera(entry);
  if (m_request.requestType == LAUNCH_REQ_ALTERNATION) PostTask(nullptr, 1);
  // Emptied only after the loop, because QueueCamera skips the codes it finds here; the skips must
  // not outlast this request.
  m_mapReplayIndexCode.clear();
  if (GetEmbeddedMode() != 0) {
    PostToHost(WM_OCX_WND_NOTIFY, 3, static_cast<LPARAM>(m_hWnd));
    LAUNCH_LOG(3, "CMainUIDlg::ProcCmdLine", "Post ini end info.");
  }
}

void CMainUIDlg::QueueCamera(LAUNCH_CAMERA_INFO& entry) {
  const int type = m_request.requestType;
  const std::string code = entry.camera.indexCode;
  if (m_mapReplayIndexCode.count(code) != 0) {
    LAUNCH_LOG(3, "CMainUIDlg::ProcCmdLine", "=====> m_mapReplayIndexCode find [%s] is already exist!", code.c_str());
    return;
  }
  if (m_request.versionTag != "KETMO1.X") {
    int changed = 0;
    CJEXLOMgr::GetInstance()->SetJexloInfo(entry.camera.platformAddress, entry.camera.platformPort,
                                           entry.camera.httpsFlag, &changed);
    // Must run before the store lookup below, so that a camera recorded under the previous
    // platform settings is not taken as known.
    if (changed == 1) {
      StopEverything();
      CJEXLOMgr::GetInstance()->ClearAppServers();
      CTaskInfoMgr::GetInstance()->Clear();
      CUserLoginMgr::GetInstance()->ClearTickets();
    }
  }
  CTaskInfoMgr* store = CTaskInfoMgr::GetInstance();
  TASK_BEGIN_INFO stored;
  const bool known = store->GetTaskInfoByCode(code, stored) != 0;
  // With clear at 3 a live request passes over known cameras: if A and B are in the store and the
  // request names A, B and C, only C goes on.
  if (type == LAUNCH_REQ_PLAYREAL && m_request.clear == 3 && known) return;
  int id = -1;
  TASK_BEGIN_INFO record;
  // A valid stored record is kept and only the fields that come with this request are overwritten;
  // otherwise the parsed record is stored as it is. Either way id and record describe the same
  // camera.
  if (known && stored.valid == 1) {
    stored.entryNumber = entry.camera.entryNumber;
    stored.impactFlag = entry.camera.impactFlag;
    stored.gridTrackFlag = entry.camera.gridTrackFlag;
    std::memcpy(stored.ticket, entry.camera.ticket, sizeof stored.ticket);
    std::memcpy(stored.entryExtra, entry.camera.entryExtra, sizeof stored.entryExtra);
    std::memcpy(stored.entrySubCode, entry.camera.entrySubCode, sizeof stored.entrySubCode);
    store->AddTaskInfo(stored);
    m_pages.cameraList->AddCamera(stored, 1);
    id = store->FindTaskId(code);
    record = stored;
  } else {
    id = store->AddTaskInfo(entry.camera);
    m_pages.cameraList->AddCamera(entry.camera, 0);
    record = entry.camera;
  }
  // A cell fixed by the request is kept. Otherwise 1 takes the selected cell, 2 prefers a free
  // cell and falls back to the selected one, and other values take a free cell, which stays
  // negative if there is none.
  if (entry.cell == -1) {
    if (m_request.windowSelect == 1) {
      entry.cell = GetSelectedWnd(type);
    } else if (m_request.windowSelect == 2) {
      entry.cell = GetFreeWnd(type);
      if (entry.cell < 0) entry.cell = GetSelectedWnd(type);
    } else {
      entry.cell = GetFreeWnd(type);
    }
  }
  // A result of 1 means the cell already shows this camera, so no task is posted and the cell
  // keeps its status.
  if ((type == LAUNCH_REQ_PLAYBACK_GRIDTRACK || type == LAUNCH_REQ_PLAYREAL_GRIDTRACK) &&
      DoGridTrack(type, &record, entry.cell) == 1) {
    return;
  }
  ShowStartStatus(type, entry.cell, &record);
  // PostTask takes over this allocation; nothing here deletes it.
  auto* task = new PLAY_TASK_INFO;
  task->requestType = type;
  task->recordId = id;
  task->cell = entry.cell;
  task->timeSpan = entry.timeSpan;
  // Both ends must be nonzero to count. With begin 1000 and end 0 the range is read from the
  // camera list instead.
  if (task->timeSpan.begin != 0 && task->timeSpan.end != 0) {
    m_pages.cameraList->SetPlayTimeRange(task->timeSpan.begin, task->timeSpan.end);
  } else {
    m_pages.cameraList->GetPlayTimeRange(task->timeSpan.begin, task->timeSpan.end);
  }
  PostTask(task, 0);
}

int CMainUIDlg::PreparePages(int firstStart) {
  const int type = m_request.requestType;
  const bool track = type == LAUNCH_REQ_PLAYBACK_GRIDTRACK || type == LAUNCH_REQ_PLAYREAL_GRIDTRACK;
  const bool wasTrack = m_nPrevReqType == 6 || m_nPrevReqType == 7;
  // Leaving grid tracking resets both pages. The layout sent here stands only if the choice
  // further down yields no key: a count of 1 sends key 1 and then key 0, while a count of -1 with
  // firstStart 0 stays at key 1.
  if (wasTrack && !track) {
    m_pages.playback->StopAll();
    m_pages.live->StopAll();
    for (int cell = 0; cell < 6; ++cell) {
      m_pages.playback->ShowWndNum(cell, false);
      m_pages.live->ShowWndNum(cell, false);
    }
    const WPARAM key = m_request.windowCount == 9 ? 2 : 1;
    ::SendMessageA(m_pages.live->GetPageWnd(), WM_LAYOUT_CHOSEN, key, 0);
    ::SendMessageA(m_pages.playback->GetPageWnd(), WM_LAYOUT_CHOSEN, key, 0);
  }
  m_nPrevReqType = type;
  if (IsPlaybackType(type)) {
    m_pages.playback->ClearSelection();
    PostMessage(WM_SWITCH_PAGE, 1, 0);
    if (const int resumed = ResumeReplay(); resumed != 0) return resumed;
  } else {
    PostMessage(WM_SWITCH_PAGE, 0, 0);
    m_pages.live->ClearSelection();
  }
  // A key of -1 leaves the layout as it is. On a first start without a count, four cameras give
  // key 1 and five give key 2; a count of 16 matches no branch and changes nothing.
  int key = -1;
  if (track) {
    key = 3;
  } else if (m_request.windowCount == -1) {
    if (firstStart != 0) key = m_request.cameras.size() > 4 ? 2 : 1;
  } else if (m_request.windowCount == 1) {
    key = 0;
  } else if (m_request.windowCount == 4) {
    key = 1;
  } else if (m_request.windowCount == 9) {
    key = 2;
  }
  // Sent, not posted, so both pages have handled the layout before QueueCamera asks them for
  // cells.
  if (key >= 0) {
    ::SendMessageA(m_pages.live->GetPageWnd(), WM_LAYOUT_CHOSEN, static_cast<WPARAM>(key), 0);
    ::SendMessageA(m_pages.playback->GetPageWnd(), WM_LAYOUT_CHOSEN, static_cast<WPARAM>(key), 0);
  }
  if (GetEmbeddedMode() != 0) {
    HWND page = 0;
    if (type == LAUNCH_REQ_PLAYREAL) page = m_pages.live->GetPageWnd();
    else if (type == LAUNCH_REQ_PLAYBACK) page = m_pages.playback->GetPageWnd();
    SendToHost(WM_OCX_WND_NOTIFY, static_cast<WPARAM>(type), static_cast<LPARAM>(page));
    ShowWindow(SW_HIDE);
  }
  return 0;
}

int CMainUIDlg::GetFreeWnd(int type) { return Page(type).FindIdleCell(); }

int CMainUIDlg::GetSelectedWnd(int type) { return Page(type).GetSelectedCell(); }

void CMainUIDlg::ShowStartStatus(int type, int cell, const TASK_BEGIN_INFO* record) {
  if (cell < 0 || record == nullptr) return;
  const bool playback = IsPlaybackType(type);
  if (!playback && type != 1 && type != 4 && type != 7) return;
  IPlayPage& page = Page(type);
  page.SetCellTaskInfo(cell, *record);
  page.SetCellStatusText(cell, Utf8ToAnsi(playback ? "开始回放......" : "开始实时播放......"));
  page.SetCellPlaying(cell, true);
  ::PostMessageA(page.GetPageWnd(), WM_GIS_HIGHLIGHT_ALL, 0, 0);
}

// Returns 1 only if the cell already shows the same, non-empty index code. For playback the cell's
// range must also equal the camera list's: 100 to 200 against 100 to 300 returns 0, and
// QueueCamera goes on to post a task.
int CMainUIDlg::DoGridTrack(int type, const TASK_BEGIN_INFO* record, int cell) {
  if (cell < 0 || record == nullptr) return 0;
  TASK_BEGIN_INFO shown;
  IPlayPage& page = Page(type);
  if (page.GetCellTaskInfo(cell, shown) == 0) return 0;
  if (IsPlaybackType(type)) {
    int64_t begin = 0, end = 0, listBegin = 0, listEnd = 0;
    m_pages.playback->GetCellTrackRange(cell, begin, end);
    m_pages.cameraList->GetPlayTimeRange(listBegin, listEnd);
    if (begin != listBegin || end != listEnd) return 0;
  }
  return shown.indexCode[0] != '\0' && std::strcmp(shown.indexCode, record->indexCode) == 0 ? 1 : 0;
}

void CMainUIDlg::DoPtzCmd(int command, int action, int preset, int speed, int windowSelect) {
  // The command goes to the live page alone, so it is dropped while another page is current.
  if (m_nCurPage != 0) return;
  PTZ_CMD_INFO ptz;
  ptz.command = command;
  ptz.action = action;
  ptz.param = preset;
  ptz.speed = speed;
  m_pages.live->Fun_PTZCtrl(ptz, windowSelect);
}

void CMainUIDlg::DoSnapCmd(const SNAPSHOT_PARAM& snapshot, int playType) {
  if (playType != 0) m_pages.playback->Fun_OnSnapBtnClick(snapshot);
  else m_pages.live->Fun_OnSnapBtnClick(snapshot);
}

void CMainUIDlg::DoRecordCmd(const CLIP_RECORD_PARAM& clip, int playType) {
  if (playType != 0) m_pages.playback->Fun_OnRecordBtnClick(clip);
  else m_pages.live->Fun_OnRecordBtnClick(clip);
}

void CMainUIDlg::DoPlayBackCtrlCmd(int cell, int controlType, int speedStep) {
  // Control type 2 sets the speed, 0 and 1 share the pause call, and other values are reported to
  // the user.
  if (controlType == 2) {
    m_pages.playback->SetSpeedByIndex(cell, 2, speedStep);
  } else if (controlType == 0 || controlType == 1) {
    m_pages.playback->Fun_OnPauseOne(cell, controlType, speedStep);
  } else {
    MessageBoxText("参数:CtrlType错误", 0);
  }
}

void CMainUIDlg::DoStopPlayCmd(int windowSelect, int playType) {
  if (playType != 0) m_pages.playback->Fun_PlayBackStop(windowSelect, 1);
  else m_pages.live->Fun_PlayRealStop(windowSelect, 1);
}
