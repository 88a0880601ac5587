// Recording downloads and analysis requests of the picture list.
#include <ctime>

#include "common/StringConv.h"
#include "core/LaunchPlatformData.h"
#include "core/PlatLogMgr.h"
#include "common/PlayErrorMsg.h"
#include "core/TaskInfoMgr.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "mirrel/mirrel.h"
#include "pictures/CPicListInfoDlg.h"
#include "pictures/PicListRules.h"
#include "pictures/PictureText.h"
#include "pictures/RecordDownloadRequest.h"
#include "solvind32/Solvind32.h"

void CPicListInfoDlg::SendWorker(int cmd, const void* payload, int size) {
  // A sender that has been set takes the command in place of the worker process.
  if (m_workerSender) {
    m_workerSender(cmd, payload, size);
    return;
  }
  CWorkProcessMgr::GetInstance()->SendCmd(1, cmd, payload, size);
}

void CPicListInfoDlg::SendStopDownload(int rowId) {
  // The row id is the whole payload, in a type of fixed width.
  int32_t id = rowId;
  SendWorker(PLAY_CMD_DOWNLOAD_CTRL, &id, sizeof id);
}

// Starts a download for a known, valid camera and returns its row id, or -1 when there is no such
// camera. A request that couldn't be built still returns an id, and its row shows the failure.
int CPicListInfoDlg::AddDownloadRow(const std::string& indexCode, int64_t begin, int64_t end, int partner, int type) {
  TASK_BEGIN_INFO camera;
  if (!CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(indexCode, camera) || camera.valid == 0) return -1;
  PICLIST_ITEM_INFO item;
  item.id = m_nNextId++;
  item.kind = 1;
  item.downloadRow = 1;
  item.fileName = std::string(camera.cameraName) + "_" + FormatLocalTime(begin);
  item.downloadBegin = begin;
  item.downloadEnd = end;
  item.duration = static_cast<int32_t>(end - begin);
  item.associatedId = partner;
  item.indexCode = indexCode;
  const int sent = SendDownloadRrquest(indexCode, begin, end, item.id, partner, type);
  m_items[item.id] = item;
  // Only type 1 gets a visible row; other types are tracked by their record alone. The failure is
  // reported after this so that there is a row to show it on.
  if (type == 1) AddItemToList(item.id);
  if (sent == 0) OnDownloadProgress(item.id, -1);
  return item.id;
}

// Returns 0 when no request could be built, in which case nothing is sent. A 1 says only that the
// request went out; the outcome arrives later as progress messages.
int CPicListInfoDlg::SendDownloadRrquest(const std::string& indexCode, int64_t begin, int64_t end, int rowId,
                                         int partner, int type) {
  TASK_BEGIN_INFO camera;
  CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(indexCode, camera);
  DOWNLOAD_REQUEST request;
  request.begin = begin;
  request.end = end;
  request.rowId = rowId;
  request.partnerId = partner;
  request.type = type;
  request.resultWnd = GetSafeHwnd();
  RECORD_DOWNLOAD_INFO info;
  if (!BuildRecordDownloadInfo(request, camera, info)) return 0;
  SendWorker(PLAY_CMD_DOWNLOAD, &info, sizeof info);
  return 1;
}

void CPicListInfoDlg::OnDownloadProgress(int rowId, int percent) {
  auto found = m_items.find(rowId);
  if (found == m_items.end()) return;
  PICLIST_ITEM_INFO& item = found->second;
  // -1 means failure and 100 means finished; any other value is shown as a percentage. A failed
  // row keeps its record, so it can be retried.
  if (percent == -1) {
    SendStopDownload(rowId);
    item.downloadProgress = 0;
    SetItemState(rowId, PICLIST_STATE_FAILED);
  } else if (percent == 100) {
    // SetItemState takes the row off the list only if it already finds 100 here. The log is
    // written before the erase because item refers to the stored record.
    item.downloadProgress = 100;
    SendStopDownload(rowId);
    SetItemState(rowId, PICLIST_STATE_BUSY);
    PostFinishedDownloadLog(item);
    m_items.erase(rowId);
  } else {
    item.downloadProgress = percent;
    SetItemState(rowId, PICLIST_STATE_BUSY);
  }
}

void CPicListInfoDlg::PostFinishedDownloadLog(const PICLIST_ITEM_INFO& item) {
  const LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  std::string span;
  // The span stays blank unless both ends are known.
  if (item.downloadBegin > 0 && item.downloadEnd > 0) span = FormatLocalTime(item.downloadBegin) + FormatLocalTime(item.downloadEnd);
  PLAT_LOG_INFO log;
  log.strIndexCode = item.indexCode;
  log.strWsIp = launch.wsAddress;
  log.nWsPort = launch.wsPort;
  log.strUser = launch.platformUser;
  log.bObjectGiven = true;
  log.strOperatorObjectType = Utf8ToAnsi("监控点");
  log.strContent = Utf8ToAnsi("回放监控点") + item.indexCode + Utf8ToAnsi("下载录像") + span + Utf8ToAnsi("成功");
  log.strBusiness = "vaz_020200";
  log.strAct = Utf8ToAnsi("开始");
  CPlatLogMgr::GetInstance()->PostPlatLog(log);
}

void CPicListInfoDlg::OnDownloadToolResult(int rowId, int code) {
  auto found = m_items.find(rowId);
  if (found == m_items.end()) return;
  // The name is copied because the record is erased below, whatever the code says.
  const std::string name = found->second.fileName;
  if (m_messageSink) m_messageSink(DownloadToolResultText(name, code));
  SendStopDownload(rowId);
  m_items.erase(rowId);
}

void CPicListInfoDlg::DownloadAroundPicture(int rowId) {
  auto found = m_items.find(rowId);
  if (found == m_items.end() || found->second.kind != 0) return;
  // Takes twenty seconds either side of the picture: time 1000 gives 980 to 1020. Without a time,
  // both ends start at the present moment.
  int64_t begin = found->second.time - 20;
  int64_t end = found->second.time + 20;
  if (found->second.time <= 0) begin = end = static_cast<int64_t>(time(nullptr));
  // Refusing the span leaves the picture and its present partner untouched.
  if (m_spanChooser && !m_spanChooser(this, begin, end)) return;
  found->second.downloadBegin = begin;
  found->second.downloadEnd = end;
  const int previous = found->second.associatedId;
  // The new recording takes the partner's place, so the old partner is removed with its row and
  // any running work.
  if (previous >= 0) RemoveItem(previous);
  m_items[rowId].associatedId = -1;
  const std::string indexCode = m_items[rowId].indexCode;
  // The picture's id goes along as partner, which puts the recording directly below it. The link
  // back follows once the new id is known; if it is -1, the picture stays single and no marks are
  // drawn.
  const int added = AddDownloadRow(indexCode, begin, end, rowId, 1);
  auto picture = m_items.find(rowId);
  if (picture != m_items.end()) {
    picture->second.associatedId = added;
    UpdateAssocMarks(rowId);
  }
}

void CPicListInfoDlg::CancelDownload(int rowId) {
  // Sent before the record is checked, so the worker is told to stop even when the row is already
  // gone.
  SendStopDownload(rowId);
  auto found = m_items.find(rowId);
  if (found == m_items.end() || found->second.downloadRow != 1 || found->second.kind != 1) return;
  HideAssocMarks(found->second.associatedId);
  RemoveFromList(rowId, false);
  m_items.erase(rowId);
}

void CPicListInfoDlg::RetryDownload(int rowId) {
  auto found = m_items.find(rowId);
  if (found == m_items.end()) return;
  PICLIST_ITEM_INFO& item = found->second;
  item.downloadProgress = 0;
  if (item.associatedId < 0) return;
  OnDownloadProgress(rowId, 0);
  // The stored span and the same row id are used again, so the new progress reports reach this row
  // and not a second one.
  if (SendDownloadRrquest(item.indexCode, item.downloadBegin, item.downloadEnd, rowId, item.associatedId, 1) == 0) {
    OnDownloadProgress(rowId, -1);
  } else {
    SetItemState(rowId, PICLIST_STATE_BUSY);
  }
}
