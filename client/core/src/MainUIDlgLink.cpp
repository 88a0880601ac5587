// The main dialog's links outward: the map-linkage notice to the tool-check
// channel and the local WebSocket, local files and the external player, and
// record downloads.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <json/json.h>

#include "LaunchLog.h"
#include "common/ProtocolHelpers.h"
#include "common/StringConv.h"
#include "core/LaunchPlatformData.h"
#include "core/MainUIDlg.h"
#include "core/MainUIMessages.h"
#include "core/PicListItemInfo.h"
#include "core/PlatLogMgr.h"
#include "core/RecordSpanRequest.h"
#include "core/SystemHelpers.h"
#include "core/TaskInfoMgr.h"
#include "ondrevy/Ondrevy.h"
#include "winapi/process.h"

namespace {

// Carries the dialog's dealings with the outside: map-linkage notices, local files to open and
// record downloads. StartWebSocket registers MessCallBack, which sets this flag on the link's
// thread while OnWebSocketSend reads it in a message handler, hence the atomic. OnImpact hands its
// text to OnWebSocketSend through a window message, whereas local files and downloads arrive as
// heap records that TakeRecord passes to a handler and then frees.
std::atomic<bool> g_webSocketConnected{false};

// A heap record handed over in wParam: handled, then freed here.
template <class Record, class Handle>
LRESULT TakeRecord(WPARAM wParam, Handle handle) {
  // The sender must have allocated exactly a Record with new and must not use it after posting.
  // The handler's reference ends with this call, so it has to copy whatever it keeps.
  auto* record = reinterpret_cast<Record*>(wParam);
  if (record == nullptr) return 0;
  handle(*record);
  delete record;
  return 0;
}

}  // namespace

void CMainUIDlg::StartWebSocket() {
  Ondrevy_Init();
  char url[256] = {};
  Ondrevy_LocalUrl("/WebS_Client", url, sizeof url);
  // A failed start is only logged. Until the callback reports state 1, OnWebSocketSend drops its
  // messages.
  if (Ondrevy_Start(url, &CMainUIDlg::MessCallBack) == 0) {
    LAUNCH_LOG(5, "CMainUIDlg::OnCreate", "Ondrevy_Start failed...");
  }
}

// On the link's own thread: only the flag and a log line.
void CMainUIDlg::MessCallBack(const char* text, int32_t state) {
  g_webSocketConnected = state == 1;
  LAUNCH_LOG(2, "CMainUIDlg::MessCallBack", "MessCallBack [%d] [%s]...", static_cast<int>(state),
             text != nullptr ? text : "");
}

LRESULT CMainUIDlg::OnWebSocketSend(WPARAM wParam, LPARAM) {
  const char* text = reinterpret_cast<const char*>(wParam);
  if (text == nullptr || !g_webSocketConnected) return 0;
  if (Ondrevy_Send(AnsiToUtf8(text).c_str()) == -1) {
    LAUNCH_LOG(5, "CMainUIDlg::OnWebSocketSend", "Ondrevy_Send failed, msg:[%s]", text);
  }
  return 0;
}

void CMainUIDlg::OnImpact(const IMPACT_RESULT_INFO& impact) {
  const std::string code(impact.indexCode, strnlen(impact.indexCode, sizeof impact.indexCode));
  std::string when;
  // A time of 0 or less leaves OsdTime empty: code A1 then gives
  // Type:DOLVEX1_0_impact;IndexCode:A1;OsdTime:; as the notice.
  if (impact.screenTime > 0) {
    const time_t t = impact.screenTime;
    struct tm local {};
    char buffer[32] = {};
    if (localtime_r(&t, &local) != nullptr) std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    when = buffer;
  }
  const std::string notice = "Type:DOLVEX1_0_impact;IndexCode:" + code + ";OsdTime:" + when + ";";
  // The tool-check channel comes first: if it is not set or its write fails, nothing goes to the
  // WebSocket.
  if (!m_pages.toolCheckWrite || m_pages.toolCheckWrite(notice) < 0) return;
  Json::Value comment;
  comment["commenttype"] = "DOLVEX1_0_impact";
  comment["context"] = AnsiToUtf8(notice);
  Json::Value root;
  root["comment"] = comment;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  // Converted back to ANSI because OnWebSocketSend turns its text into UTF-8 itself.
  const std::string json = Utf8ToAnsi(Json::writeString(writer, root));
  // SendMessage returns only after the handler is done, so the pointer into json stays valid; a
  // posted message would outlive the string.
  SendMessage(WM_WEBSOCKET_SEND, reinterpret_cast<WPARAM>(json.c_str()), 0);
}

LRESULT CMainUIDlg::OnOpenLocalFileMsg(WPARAM wParam, LPARAM) {
  return TakeRecord<PICLIST_ITEM_INFO>(wParam, [this](const PICLIST_ITEM_INFO& item) { OnOpenLocalFile(item); });
}

void CMainUIDlg::OnOpenLocalFile(const PICLIST_ITEM_INFO& item) {
  const std::string path = item.folder + item.fileName;
  const size_t plugin = path.find("recbyplugin");
  // A match at position 0 counts as none: recbyplugin\a.mp4 plays on the playback page, while
  // D:\recbyplugin\a.mp4 matches at position 3 and goes to the external player.
  if (plugin == std::string::npos || plugin < 1) {
    TASK_BEGIN_INFO record;
    if (CTaskInfoMgr::GetInstance()->GetTaskInfoByCode(item.indexCode, record) == 0) return;
    PostMessage(WM_SWITCH_PAGE, 1, 0);
    m_pages.playback->Fun_PlayLocalFileStart(-1, path, record.decoderTag, record.indexCode, item.extra);
    return;
  }
  const std::string player = GetProtocolExePath("Bravonel\\shell\\open\\command");
  if (player.empty()) {
    MessageBoxText("请先安装棠晔万能播放器!", 0);
    return;
  }
  // The path is the player's one argument, as it stands: no shell reads it.
  ShellExecuteA(m_hWnd, "open", player.c_str(), path.c_str(), nullptr, SW_SHOWNORMAL);
}

LRESULT CMainUIDlg::OnRecordDownloadMsg(WPARAM wParam, LPARAM) {
  return TakeRecord<RECORD_SPAN_REQUEST>(wParam, [this](const RECORD_SPAN_REQUEST& r) { OnRecordDownload(r); });
}

void CMainUIDlg::OnRecordDownload(const RECORD_SPAN_REQUEST& request) {
  TASK_BEGIN_INFO record;
  CTaskInfoMgr* store = CTaskInfoMgr::GetInstance();
  if (store->GetTaskInfo(request.recordId, record) == 0) return;
  // Checked before the log entry and the download item, so a refused request produces neither.
  if (store->CheckPrivilege(record.indexCode, "quelt_020400") == 0) {
    char text[512] = {};
    std::snprintf(text, sizeof text, "%s%s%s", Utf8ToAnsi("没有监控点(").c_str(), record.cameraName,
                  Utf8ToAnsi(")的下载权限").c_str());
    m_pages.messageBox(m_hWnd, text, 0);
    return;
  }
  // Narrowed to 32 bits for the log text only; the download item gets the request's own values.
  const std::string begin = TimeToString(static_cast<int32_t>(request.begin));
  const std::string end = TimeToString(static_cast<int32_t>(request.end));
  const LAUNCH_PLATFORM_DATA launch = GetLaunchPlatformData();
  PLAT_LOG_INFO log;
  log.strIndexCode = record.indexCode;
  log.strWsIp = launch.wsAddress;
  log.nWsPort = launch.wsPort;
  log.strUser = launch.platformUser;
  log.strBusiness = "quelt_010100";
  log.strOperatorObjectType = Utf8ToAnsi("监控点");
  log.bObjectGiven = true;
  log.strOperatorObjectValues = record.cameraName;
  // Decides the log wording only: kinds other than 2 are logged as analysis but go through the
  // same AddDownloadItem call.
  const bool download = request.kind == 2;
  log.strAct = Utf8ToAnsi(download ? "录像下载" : "智能分析");
  log.strContent = Utf8ToAnsi(download ? "下载从" : "分析从") + begin + Utf8ToAnsi("至") + end + Utf8ToAnsi("的录像");
  CPlatLogMgr::GetInstance()->PostPlatLog(log);
  m_pages.picList->AddDownloadItem(record.indexCode, request.begin, request.end, -1, request.kind);
}
