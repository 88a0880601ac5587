// The page's tools: record download and analysis requests of a span for the
// main dialog, and the retrieval client started with a cell's cameras.
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "codepage/codepage.h"
#include "common/ProtocolHelpers.h"
#include "core/JEXLOMgr.h"
#include "core/MainUIMessages.h"
#include "core/RecordSpanRequest.h"
#include "core/TaskInfoMgr.h"
#include "core/UserLoginMgr.h"
#include "dialogs/MyMessageBox.h"
#include "playback/CPlayBackMainWnd.h"
#include "playback/CTimeSelectDlg.h"
#include "playback/PlayBackText.h"
#include "winapi/process.h"
#include "winapi/registry.h"
#include "winapi/winuser.h"

using playback_text::Field;
using playback_text::Gbk;

// Marked tracks come first: for every track with a mark the user is asked about that span, one
// after the other. The selected cell is used when no track is marked.
void CPlayBackMainWnd::RequestRecordSpan(int kind) {
  const bool download = kind == 2;
  // An empty path means the protocol of the needed tool is not registered. Kind 2 needs the
  // download tool, other kinds the analysis tool.
  if (GetProtocolExePath(download ? "ZAVROSK\\shell\\open\\command" : "Gaverlin\\shell\\open\\command").empty()) {
    if (m_messageList)
      m_messageList(Gbk(download ? "未检测到下载工具，请检查该工具是否正确安装!"
                                 : "未检测到智能后检索工具，请检查该工具是否正确安装!"));
    return;
  }
  bool marked = false;
  for (int i = 0; i < kMaxCells; ++i) {
    uint32_t begin = 0, end = 0;
    if (m_timeBar.GetTrackMark(i, begin, end) != 1) continue;
    marked = true;
    AskRecordSpan(kind, i, begin, end);
  }
  if (marked) return;
  const int cell = GetSelectedCell();
  if (cell < 0) return;
  const int32_t now = static_cast<int32_t>(m_timeBar.GetTrackTime(cell));
  if (now > 0) {
    // With a track time of 1000 the dialog opens on 1000 to 1300. Without a track time it opens on
    // the 300 seconds up to now.
    AskRecordSpan(kind, cell, static_cast<uint32_t>(now), static_cast<uint32_t>(now) + 300);
  } else {
    const uint32_t t = static_cast<uint32_t>(std::time(nullptr));
    AskRecordSpan(kind, cell, t - 300, t);
  }
}

// Ends without a message when the cell has no camera information, the camera has no task id or the
// dialog is cancelled. The span sent is the one left in the dialog, not the one passed in.
void CPlayBackMainWnd::AskRecordSpan(int kind, int cell, uint32_t begin, uint32_t end) {
  TASK_BEGIN_INFO camera;
  if (!GetCellTaskInfo(cell, camera)) return;
  const int id = CTaskInfoMgr::GetInstance()->FindTaskId(Field(camera.indexCode));
  if (id < 0) return;
  CTimeSelectDlg dlg(this);
  dlg.SetTimeRange(begin, end);
  if (kind == 3) dlg.SetTitle(Gbk("分析"));
  if (dlg.DoModal() != IDOK) return;
  auto* request = new RECORD_SPAN_REQUEST;
  request->kind = kind;
  request->recordId = id;
  request->begin = dlg.GetBeginTime();
  request->end = dlg.GetEndTime();
  // Once posted, the request belongs to the receiver of the message. It is deleted here when
  // posting fails, as nobody else would then free it.
  if (!::PostMessageA(MainDialog(), WM_RECORD_DOWNLOAD, reinterpret_cast<WPARAM>(request), 0)) delete request;
}

namespace {

// The program of a registered command: the text before its last blank, then
// what stands between the first and the last double quote.
std::string RetrievalClientPath(const std::string& command) {
  std::string path = command;
  // For "C:\a b\c.exe" "%1", with both parts quoted, the cut at the last blank drops the argument
  // and the quotes are then taken off, leaving C:\a b\c.exe. Text without two quotes is returned
  // as it stands after the cut.
  const size_t blank = path.find_last_of(' ');
  if (blank != std::string::npos) path.resize(blank);
  const size_t first = path.find('"');
  const size_t last = path.find_last_of('"');
  if (first != std::string::npos && last != std::string::npos && last > first)
    path = path.substr(first + 1, last - first - 1);
  return path;
}

}  // namespace

// Returns 0 once the client is started and -1 otherwise. The installation is checked before the
// camera, the span and the server, so a missing client is reported first.
int CPlayBackMainWnd::StartRetrievalClient(int kind, int cell) {
  const std::string notInstalled = Gbk("请先安装智能检索客户端(NUVESK)");
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "wyvorn\\shell\\open\\command", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    ShowMessage(notInstalled);
    return -1;
  }
  char value[256] = {};
  // A registry string may come back without its ending zero. The buffer starts zeroed and its last
  // byte is withheld, so the text is terminated in every case.
  DWORD size = sizeof value - 1;
  if (RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS) {
    ShowMessage(Gbk("错误：无法查询有关的注册表信息"));
    // The buffer's content cannot be relied on after a failed query, so it is emptied; the key
    // still has to be closed below.
    value[0] = '\0';
  }
  RegCloseKey(key);
  const std::string path = RetrievalClientPath(value);
  if (!IsFileExist(path.c_str(), true)) {
    ShowMessage(notInstalled);
    return -1;
  }
  TASK_BEGIN_INFO camera;
  if (cell < 0 || !GetCellTaskInfo(cell, camera)) return -1;
  if (CTaskInfoMgr::GetInstance()->FindTaskId(Field(camera.indexCode)) < 0) return -1;
  uint32_t begin = 0, end = 0;
  // Kind 2 sends the marked span and stops without one; the other kinds send the track's range.
  if (kind == 2) {
    if (m_timeBar.GetTrackMark(cell, begin, end) != 1) return -1;
  } else {
    m_timeBar.GetTrackRange(cell, begin, end);
  }
  const std::string cameras = playback_text::Format("%s_%d_%d", Field(camera.indexCode).c_str(),
                                                    static_cast<int>(begin), static_cast<int>(end));
  app_server_s server{};
  if (!CJEXLOMgr::GetInstance()->GetAppServerByCode("100001", &server)) {
    ShowMessage(Gbk("获取集成平台地址和端口失败!"));
    return -1;
  }
  // The ticket is what the client signs in with: it goes on its command
  // line and nowhere else (never into a log).
  const std::string token = CUserLoginMgr::GetInstance()->GetTgc();
  // A positive https port selects https and is the port sent; otherwise the http port goes out
  // with flag 0.
  const bool https = std::atoi(server.https) > 0;
  const std::string text = playback_text::Format(
      "wyvorn://versiontag:%s;opertype:%d;impip:%s;impport:%s;httpsflag:%d;token:%s;camlist:%s;", "4617v3.2.0", kind,
      server.ip, https ? server.https : server.httpPort, https ? 1 : 0, token.c_str(), cameras.c_str());
  const HINSTANCE started = ShellExecuteA(m_hWnd, "open", path.c_str(), text.c_str(), nullptr, SW_SHOWNORMAL);
  // ShellExecute reports success with a value above 32; 32 and below are error codes.
  return started <= 32 ? -1 : 0;
}

void CPlayBackMainWnd::ShowMessage(const std::string& gbkText) {
  CMyMessageBox::Show(gbkText, 0, this);
}
