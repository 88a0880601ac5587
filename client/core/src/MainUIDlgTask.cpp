// Play tasks: the platform step on the task thread and its answer on the
// user-interface thread, and the camera list's play request.
#include <cstdio>
#include <cstring>

#include "LaunchLog.h"
#include "codepage/codepage.h"
#include "common/StringConv.h"
#include "core/JEXLOMgr.h"
#include "core/LaunchPlatformData.h"
#include "core/MainUIDlg.h"
#include "core/MainUIMessages.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/PlayWndKey.h"
#include "core/TaskInfoMgr.h"
#include "core/UserLoginMgr.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"

namespace {

constexpr char kWhere[] = "CMainUIDlg::InitCameraInfo";

int PortOf(const app_server_s& server) { return std::atoi(server.httpPort); }

// The application servers of the platform the login belongs to, into the
// process-wide launch values.
void ReadAppServers() {
  // Fills the shared launch values from the servers the platform reports. A type that is not found
  // leaves its fields as they were, and an empty application type leaves everything alone.
  const std::string appType = GetLaunchPlatformData().appType;
  if (appType.empty()) return;
  CJEXLOMgr* jexlo = CJEXLOMgr::GetInstance();
  CUserLoginMgr* login = CUserLoginMgr::GetInstance();
  app_server_s server{};
  // Held to the end of the function, so the addresses, ports and accounts change as one set for
  // anyone else who takes this lock.
  CLaunchPlatformLock lock;
  LAUNCH_PLATFORM_DATA& data = lock.Data();
  if (jexlo->GetAppServerByType(appType, &server) == 1) {
    codepage::CopyField(data.wsAddress, server.ip);
    data.wsPort = PortOf(server);
  }
  if (jexlo->GetAppServerByType("fennow", &server) == 1) {
    codepage::CopyField(data.storageAddress, server.ip);
    data.storagePort = PortOf(server);
    codepage::CopyField(data.storageUser, login->GetUserName());
    codepage::CopyField(data.storagePassword, login->GetUserPwd());
  }
  if (appType == "ketmo") {
    if (jexlo->GetAppServerByType("ivs", &server) == 1) {
      data.analysisToolAddress = server.ip;
      data.analysisToolPort = PortOf(server);
    }
    codepage::CopyField(data.platformUser, login->GetUserCode());
    LAUNCH_LOG(3, kWhere, "Get ketmo[%s:%d],ivs[%s:%d],userCode[%s]", data.wsAddress, data.wsPort,
               data.analysisToolAddress.c_str(), data.analysisToolPort, data.platformUser);
  } else if (appType == "ravun") {
    codepage::CopyField(data.platformUser, login->GetUserName());
  }
}

// Returns 0 when the camera's session is usable and 2 when it is not; InitCameraInfo passes the 2
// on as its own result. A record without a ticket can first obtain one by password, but only under
// the one version tag tested here.
int LoginCamera(TASK_BEGIN_INFO& record) {
  CUserLoginMgr* login = CUserLoginMgr::GetInstance();
  if (record.ticket[0] == '\0' && GetPreviousVersionTag() == "DOLVEX1.0") {
    // The two attempts differ only in the third argument: false first, then true if no ticket came
    // back. Only a second empty ticket counts as failure.
    std::string ticket = login->Fun_LoginByPwd(record.loginName, record.loginPassword, false, record.gatewayFlag != 0);
    if (ticket.empty()) {
      LAUNCH_LOG(3, kWhere, "====> Fun_LoginByPwd failed.[try to use new cas].");
      ticket = login->Fun_LoginByPwd(record.loginName, record.loginPassword, true, record.gatewayFlag != 0);
      if (ticket.empty()) {
        LAUNCH_LOG(5, kWhere, "====> Fun_LoginByPwd failed.[use new cas].");
        return 2;
      }
    }
    codepage::CopyField(record.ticket, ticket);
    // Storing the record keeps the new ticket, so a later task for this camera finds it filled and
    // skips the password login.
    CTaskInfoMgr::GetInstance()->AddTaskInfo(record);
  }
  const int loggedIn = login->IsLogin(record.ticket);
  LAUNCH_LOG(3, kWhere, "is login bRet:%d,tgt:%s", loggedIn, MaskSecret(record.ticket));
  // A ticket that is already logged in needs no server lookup; ReadAppServers runs only after a
  // new token login.
  if (loggedIn == 1) return 0;
  if (login->Fun_LoginByToken(record.ticket, record) != 0) return 2;
  ReadAppServers();
  return 0;
}

}  // namespace

// Runs one queued task. For kind 0 the task belongs to this method, which frees it after
// InitCameraInfo; that is possible because the result is sent, not posted, so the window has
// finished with the pointer by then.
int CMainUIDlg::HandleTask(void* task, int kind) {
  // Only the window handle of the dialog is taken into the step.
  const HWND dialog = m_hWnd;
  if (kind == 0 && task != nullptr) {
    auto* play = static_cast<PLAY_TASK_INFO*>(task);
    InitCameraInfo(play, dialog);
    delete play;
  } else if (kind == 1) {
    ::SendMessageA(dialog, WM_START_PREVIEW_CYCLE, 0, 0);
  }
  return 0;
}

// Prepares the platform side of one play request in three steps: connect, log in, complete the
// camera record. The first failure sets the result (1, 2 or 3) and skips the later steps, but the
// result message is sent in every case, so the window can show the reason.
int CMainUIDlg::InitCameraInfo(PLAY_TASK_INFO* task, HWND dialog) {
  CTaskInfoMgr* store = CTaskInfoMgr::GetInstance();
  CJEXLOMgr* jexlo = CJEXLOMgr::GetInstance();
  TASK_BEGIN_INFO record;
  store->GetTaskInfo(task->recordId, record);
  int result = 0;
  if (jexlo->GetAppCount() == 0 && jexlo->Fun_ConnJexlo() != 1) result = 1;
  if (result == 0) result = LoginCamera(record);
  if (result == 0) {
    TASK_BEGIN_INFO current;
    // The store is read again by index code, because its entry may be more complete than the
    // task's copy. An entry with valid equal to 1 needs no query; an entry without it is completed
    // and stored back.
    const bool found = store->GetTaskInfoByCode(record.indexCode, current) != 0;
    if (!found || current.valid != 1) {
      // With no stored entry, the query starts from the task's own record.
      if (!found) current = record;
      if (jexlo->GetCameraInfo(current) != 1) result = 3;
      else store->AddTaskInfo(current);
    }
  }
  ::SendMessageA(dialog, WM_INIT_CAMERA_RESULT, reinterpret_cast<WPARAM>(task), static_cast<LPARAM>(result));
  return result;
}

// The worker expects a different payload for each command: playback wraps the window key in a
// parameter structure, live sends the key itself.
void CMainUIDlg::StopCellInWorker(int type, int cell) {
  CWorkProcessMgr* workers = CWorkProcessMgr::GetInstance();
  if (IsPlaybackType(type)) {
    PLAY_WND_HANDLE_PARAM stop;
    stop.windowKey = PlaybackWndKey(cell);
    workers->SendCmd(PLAY_PROCESS_KEY, PLAY_CMD_PLAYBACK_STOP, &stop, sizeof stop);
  } else {
    const PLAY_WND_KEY key = LiveWndKey(cell);
    workers->SendCmd(PLAY_PROCESS_KEY, PLAY_CMD_REALPLAY_STOP, &key, sizeof key);
  }
}

// Receives InitCameraInfo's result while the task thread waits in SendMessage. The task is only
// borrowed here: it must be neither freed nor kept, since HandleTask deletes it once this returns.
LRESULT CMainUIDlg::OnInitCameraResult(WPARAM wParam, LPARAM lParam) {
  auto* task = reinterpret_cast<PLAY_TASK_INFO*>(wParam);
  if (task == nullptr) return 0;
  TASK_BEGIN_INFO record;
  CTaskInfoMgr::GetInstance()->GetTaskInfo(task->recordId, record);
  // The camera joins the list even if the preparation failed or the task names no cell.
  m_pages.cameraList->AddCamera(record, 0);
  const int cell = task->cell;
  if (cell < 0) return 0;
  const int type = task->requestType;
  const int result = static_cast<int>(lParam);
  if (result == 0) {
    // Starts at 1 so that a request type matching neither branch is not taken for a failed start
    // and sends no stop.
    int started = 1;
    if (type == 1 || type == 7 || type == 4) {
      started = m_pages.live->Fun_PlayRealStart(record, cell);
    } else if (IsPlaybackType(type)) {
      started = m_pages.playback->Fun_PlayBackStart(record, task->timeSpan.begin, task->timeSpan.end, cell,
                                                     task->playbackCellMode);
    }
    // A page that could not start the camera returns 0, and the worker is then told to stop that
    // cell.
    if (started == 0) StopCellInWorker(type, cell);
    return 0;
  }
  char text[512] = {};
  if (result == 1) {
    std::snprintf(text, sizeof text, "连接集成平台(%s:%d)失败", record.platformAddress, record.platformPort);
  } else if (result == 2) {
    std::snprintf(text, sizeof text, "用户信息验证失败,请重新获取加密参数");
  } else {
    std::snprintf(text, sizeof text, "从集成平台(%s:%d)查询监控点(%s)信息失败", record.platformAddress,
                  record.platformPort, record.indexCode);
  }
  // The status text and the stop depend on DoGridTrack returning 1 for this cell; with any other
  // answer the cell is left alone.
  if ((type == 1 || type == 7 || IsPlaybackType(type)) && DoGridTrack(type, &record, cell) == 1) {
    Page(type).SetCellStatusText(cell, Utf8ToAnsi(text));
    StopCellInWorker(type, cell);
  }
  return 0;
}

// Turns a play request from the camera list into a task for the task thread: settles the type,
// time range, page and cell, shows the start status, then queues it. wParam is the record id and
// lParam the task, which must be on the heap because HandleTask later deletes it.
LRESULT CMainUIDlg::OnDBClickCameraList(WPARAM wParam, LPARAM lParam) {
  auto* task = reinterpret_cast<PLAY_TASK_INFO*>(lParam);
  if (task == nullptr) {
    LAUNCH_LOG(5, "CMainUIDlg::OnDBClickCameraList", "DBClick CameraList Fail, TASK_BEGIN_INFO is Null");
    return 0;
  }
  TASK_BEGIN_INFO record;
  CTaskInfoMgr::GetInstance()->GetTaskInfo(static_cast<int>(wParam), record);
  const int listPage = m_pages.cameraList->GetCurPage();
  // Type 5 plays on the page the list shows: by time on the playback page
  // (page 1), live on the live page (page 0).
  if (task->requestType == 5) task->requestType = listPage == 1 ? 0 : 1;
  int cell = -1;
  if (task->requestType == 0) {
    // A range already in the request wins; only a missing one is taken from the list's time
    // controls.
    if (!task->timeSpan.HasRange()) {
      m_pages.cameraList->GetPlayTimeRange(task->timeSpan.begin, task->timeSpan.end);
    }
    // Posted, so the page switch is handled after this method has returned to the message loop.
    if (listPage != 1) PostMessage(WM_SWITCH_PAGE, 1, 0);
    cell = m_pages.playback->GetPlayWnd(task->cell);
  } else {
    if (listPage != 0) PostMessage(WM_SWITCH_PAGE, 0, 0);
    cell = m_pages.live->GetPlayWnd(task->cell);
  }
  // -1 asks for a cell to be chosen, and the page's choice is written back for the task thread. A
  // cell named by the caller stays as given.
  if (task->cell == -1) task->cell = cell;
  ShowStartStatus(task->requestType, cell, &record);
  // The preview cycle sets keepSelection to 1, so its requests do not ask for a highlight.
  if (task->keepSelection != 1) {
    IPlayPage& page = task->requestType == 0 ? static_cast<IPlayPage&>(*m_pages.playback) : *m_pages.live;
    ::PostMessageA(page.GetPageWnd(), WM_GIS_HIGHLIGHT, static_cast<WPARAM>(cell), static_cast<LPARAM>(cell));
  }
  // Must stay last: from here on the task thread may already have freed the task.
  PostTask(task, 0);
  return 0;
}
