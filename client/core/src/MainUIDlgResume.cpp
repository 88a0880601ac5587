// The resume file of the playback page, read at creation and offered on the
// first playback request.
#include <cstring>

#include "LaunchLog.h"
#include "core/ClientConfigMgr.h"
#include "core/JEXLOMgr.h"
#include "core/MainUIDlg.h"
#include "core/MainUIMessages.h"
#include "core/TaskInfoMgr.h"
#include "core/UserDataFolder.h"

// With the setting off, *m_pReplay stays untouched, and ResumeReplay then goes by the window count
// it already holds.
void CMainUIDlg::LoadReplayFile() {
  if (CClientConfigMgr::GetInstance()->GetRePlay() == 0) return;
  ReadReplayFile(GetUserDataFolder() + kReplayFileName, *m_pReplay);
}

// The file is no proof of anyone's session: a resumed camera gets the
// credentials of the request that brought the offer, never the file's.
void CMainUIDlg::TakeSessionCredentials(TASK_BEGIN_INFO& camera) const {
  // With no camera in the request there is no session to take from, so the record keeps its own
  // credentials.
  if (m_request.cameras.empty()) return;
  const TASK_BEGIN_INFO& session = m_request.cameras.front().camera;
  std::memcpy(camera.ticket, session.ticket, sizeof camera.ticket);
  std::memcpy(camera.loginName, session.loginName, sizeof camera.loginName);
  std::memcpy(camera.loginPassword, session.loginPassword, sizeof camera.loginPassword);
}

// Returns 1 once the resume has been accepted and its cells gone through, 0 when there is nothing
// to offer or the user declines. Both answers set the window count to -1, so the question is put
// only once per loaded file.
int CMainUIDlg::ResumeReplay() {
  REPLAY_FILE_INFO& replay = *m_pReplay;
  if (replay.windowCount < 1) return 0;
  if (MessageBoxText("上次退出时有未关闭的录像，是否继续上次播放?", 1) != 1) {
    replay.windowCount = -1;
    return 0;
  }
  // One window gives key 0, nine give 2 and any other count, such as 4, gives 1. SendMessage
  // returns only after the page has handled the layout, so this comes before the first cell is
  // addressed.
  const WPARAM key = replay.windowCount == 1 ? 0 : (replay.windowCount == 9 ? 2 : 1);
  ::SendMessageA(m_pages.playback->GetPageWnd(), WM_LAYOUT_CHOSEN, key, 0);
  CTaskInfoMgr* store = CTaskInfoMgr::GetInstance();
  CJEXLOMgr* jexlo = CJEXLOMgr::GetInstance();
  for (REPLAY_CELL_ENTRY& entry : replay.entries) {
    if (entry.cell < 0) continue;
    TASK_BEGIN_INFO& record = entry.camera;
    int changed = 0;
    jexlo->SetJexloInfo(record.platformAddress, record.platformPort, record.httpsFlag, &changed);
    TASK_BEGIN_INFO stored;
    int id = -1;
    if (store->GetTaskInfoByCode(record.indexCode, stored) != 0 && stored.valid == 1) {
      id = store->FindTaskId(record.indexCode);
    } else {
      // Clearing the flag makes InitCameraInfo ask the platform for this camera again instead of
      // relying on what the file held.
      record.valid = 0;
      TakeSessionCredentials(record);
      id = store->AddTaskInfo(record);
      m_pages.cameraList->AddCamera(record, 0);
    }
    // A failed connection skips this cell only; the loop still tries the remaining entries.
    if (jexlo->GetAppCount() == 0 && jexlo->Fun_ConnJexlo() != 1) continue;
    ShowStartStatus(0, entry.cell, &record);
    auto* task = new PLAY_TASK_INFO;
    task->requestType = 0;
    task->recordId = id;
    task->cell = entry.cell;
    task->timeSpan.begin = static_cast<uint32_t>(entry.begin);
    task->timeSpan.end = static_cast<uint32_t>(entry.end);
    task->playbackCellMode = entry.playbackCellMode;
    // If either end of the saved range is missing, both are replaced by the range set in the
    // camera list.
    if (entry.begin == 0 || entry.end == 0) {
      m_pages.cameraList->GetPlayTimeRange(task->timeSpan.begin, task->timeSpan.end);
    }
    PostTask(task, 0);
    m_mapReplayIndexCode[record.indexCode] = 1;
  }
  replay.windowCount = -1;
  return 1;
}
