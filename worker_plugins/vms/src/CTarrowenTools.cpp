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
#include "common/ProtocolCommand.h"
#include "tools/CompanionTool.h"
#include "tools/ToolText.h"
#include "winapi/Resource.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace

// The ticket is masked in the log line only; the tool needs the full text. That text goes in the
// last parameter, with no program argument.
int CTarrowen::RunDownloader(const std::string& text) {
  const TarrowenSettings settings = TarrowenSettings::Read();
  TARROWEN_LOG(3, "CTarrowen::RunDownloader", "Download Text:%s", MaskedText(text, settings.serviceTicket, "").c_str());
  return RunCompanionTool(kDownloadToolKey, nullptr, text);
}

// The reverse of RunDownloader: the text is the program argument and the last parameter is empty.
// The mask depends on the exact FennowPwd tags that BuildQorProtocol writes.
int CTarrowen::RunAnalysisTool(const std::string& text) {
  TARROWEN_LOG(3, "CTarrowen::RunAnalysisTool", "%s", MaskedText(text, "<FennowPwd>", "</FennowPwd>").c_str());
  return RunCompanionTool(kAnalysisToolKey, text.c_str(), std::string());
}

// Builds one text from a URL and a segment list for the clipped span and hands it to the tool.
// Both outcomes of the span search send the tool message, so the host hears of a failure as well.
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
  // Estimated for the clipped span, so the length matches the begin and end written beside it.
  const int64_t length = EstimateMediaLength(location.segments, from, to);
  const std::string begin = ToolTimeText(from);
  const std::string end = ToolTimeText(to);
  const TarrowenSettings settings = TarrowenSettings::Read();
  char path[512];
  std::snprintf(path, sizeof path, "/2/%s/%s/range=%s;%s", m_backParam.cameraIndexCode,
                FieldText(m_request.requestText, sizeof m_request.requestText).c_str(), begin.c_str(), end.c_str());
  std::string url = "zavrosk://" + settings.downloadToolUser + ":ST-" + settings.serviceTicket + "-cas@127.0.0.1:80" +
                    path;
  // The limit of 511 characters applies to the URL alone. The segment list is appended afterwards
  // and is not cut.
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
  // Finding no location is not an error here: begin and end then keep the requested span, and only
  // the stream address is left unset.
  if (ChooseDownloadSpan("CTarrowen::TryAnalyzeByIVA", stream.begin, stream.end))
    stream.streamUrl = m_locations.at(m_currentLocation).playUrl;
  VmsIvaParam param;
  // Without readable parameters in the request text the tool is not started.
  if (CXmlMgr::ParseIvaAnalyzeParam(FieldText(m_request.requestText, sizeof m_request.requestText), param) == 0)
    return PLUGIN_ERR_STATE;
  stream.cameraIndexCode = FieldText(m_request.indexCode, sizeof m_request.indexCode);
  stream.recordServerPort = m_backParam.recordServerPort;
  stream.decodeTag = FieldText(m_request.decoderTag, sizeof m_request.decoderTag);
  return RunAnalysisTool("Gaverlin://" + CXmlMgr::BuildQorProtocol(param, stream));
}
