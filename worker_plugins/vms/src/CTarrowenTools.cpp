// The companion tools: the download tool gets the recordings of a span as a
// text on the clipboard, the analysis tool as its argument; both are the
// programs registered for their URL protocols.
#include <cstring>
#include <string>

#include "CTarrowen.h"
#include "CXmlMgr.h"
#include "TarrowenLog.h"
#include "TarrowenSettings.h"
#include "TarrowenText.h"
#include "ToolText.h"
#include "common/ProtocolCommand.h"
#include "winapi/Resource.h"
#include "winapi/process.h"
#include "winapi/registry.h"
#include "winapi/winuser.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr char kDownloadToolKey[] = "ZAVROSK\\shell\\open\\command";
constexpr char kAnalysisToolKey[] = "Gaverlin\\shell\\open\\command";

// The program of a tool's registered command, empty when there is none.
std::string ToolProgram(const char* key) {
  HKEY handle = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::string();
  char value[257] = {};
  DWORD type = 0;
  DWORD size = sizeof value - 1;
  const LSTATUS read = RegQueryValueExA(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(handle);
  return read == ERROR_SUCCESS ? ProgramOfCommand(value) : std::string();
}

// CF_TEXT on the clipboard; an empty text empties it.
void SetClipboardText(const std::string& text) {
  if (!OpenClipboard(0)) return;
  EmptyClipboard();
  if (!text.empty()) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (block != nullptr) {
      std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
      GlobalUnlock(block);
      SetClipboardData(CF_TEXT, block);
    }
  }
  CloseClipboard();
}

}  // namespace

// The clipboard text is set before the tool starts, so the tool finds it
// whenever it looks; a tool that did not start leaves no text behind.
int CTarrowen::RunTool(const char* key, const char* arguments, const std::string& clipboardText) {
  const std::string program = ToolProgram(key);
  if (program.empty()) return PLUGIN_ERR_TOOL;
  if (!clipboardText.empty()) SetClipboardText(clipboardText);
  const HINSTANCE started = ShellExecuteA(0, "open", program.c_str(), arguments, nullptr, SW_SHOWNORMAL);
  if (started > 32) return PLUGIN_OK;
  if (!clipboardText.empty()) SetClipboardText(std::string());
  return PLUGIN_ERR_TOOL;
}

int CTarrowen::RunDownloader(const std::string& text) {
  const TarrowenSettings settings = TarrowenSettings::Read();
  TARROWEN_LOG(3, "CTarrowen::RunDownloader", "Download Text:%s", MaskedText(text, settings.serviceTicket, "").c_str());
  return RunTool(kDownloadToolKey, nullptr, text);
}

int CTarrowen::RunAnalysisTool(const std::string& text) {
  TARROWEN_LOG(3, "CTarrowen::RunAnalysisTool", "%s", MaskedText(text, "<FennowPwd>", "</FennowPwd>").c_str());
  return RunTool(kAnalysisToolKey, text.c_str(), std::string());
}

int CTarrowen::TryDownloadByTool() {
  const char* method = "CTarrowen::TryDownloadByTool";
  Lock hold(m_streamLock);
  int64_t from = 0;
  int64_t to = 0;
  if (!ChooseDownloadSpan(method, from, to)) {
    SendMsg(PLUGIN_MSG_TOOL_START, PLUGIN_ERR_STATE, nullptr);
    return PLUGIN_ERR_STATE;
  }
  const VmsRecordLocation& location = m_locations.at(m_currentLocation);
  const int64_t length = EstimateMediaLength(location.segments, from, to);
  const std::string begin = ToolTimeText(from);
  const std::string end = ToolTimeText(to);
  const TarrowenSettings settings = TarrowenSettings::Read();
  char path[512];
  std::snprintf(path, sizeof path, "/2/%s/%s/range=%s;%s", m_backParam.cameraIndexCode,
                FieldText(m_request.requestText, sizeof m_request.requestText).c_str(), begin.c_str(), end.c_str());
  std::string url = "zavrosk://" + settings.downloadToolUser + ":ST-" + settings.serviceTicket + "-cas@127.0.0.1:80" +
                    path;
  if (url.size() > 511) url.resize(511);
  const std::string text =
      url + CXmlMgr::BuildToolSegmentList(begin, end, m_request.value40, length, location.playUrl);
  const int ret = RunDownloader(text);
  SendMsg(PLUGIN_MSG_TOOL_START, ret, nullptr);
  return ret;
}

int CTarrowen::TryAnalyzeByIVA() {
  Lock hold(m_streamLock);
  VmsIvaStream stream;
  stream.begin = m_request.value224;
  stream.end = m_request.value228;
  if (ChooseDownloadSpan("CTarrowen::TryAnalyzeByIVA", stream.begin, stream.end))
    stream.streamUrl = m_locations.at(m_currentLocation).playUrl;
  VmsIvaParam param;
  if (CXmlMgr::ParseIvaAnalyzeParam(FieldText(m_request.requestText, sizeof m_request.requestText), param) == 0)
    return PLUGIN_ERR_STATE;
  stream.cameraIndexCode = FieldText(m_request.indexCode, sizeof m_request.indexCode);
  stream.recordServerPort = m_backParam.recordServerPort;
  stream.decodeTag = FieldText(m_request.decoderTag, sizeof m_request.decoderTag);
  return RunAnalysisTool("Gaverlin://" + CXmlMgr::BuildQorProtocol(param, stream));
}
