// The companion tools' tasks: the download tool gets the found span as a
// text on the clipboard, the analysis tool as its argument.
#include <utility>

#include "CHollimere.h"
#include "HollimereCallbacks.h"
#include "HollimereLog.h"
#include "HollimereSettings.h"
#include "HollimereText.h"
#include "tools/CompanionTool.h"
#include "tools/IvaAnalyzeParam.h"
#include "tools/ToolText.h"
#include "tools/XmlText.h"

namespace {

using StreamLock = std::lock_guard<std::recursive_mutex>;

// Counts bytes, and a text that is short enough comes back unchanged.
std::string Cut(const std::string& text, size_t size) { return text.substr(0, std::min(text.size(), size)); }

}  // namespace

// Spreads the summed length of the segments evenly over the found span and takes the share of from
// to to. With 600 in total, a found span of 1000 to 4000 and a wanted span of 1000 to 2000, the
// result is 600 * 1000 / 3000 = 200. An empty or reversed found span gives 0, which also avoids a
// division by zero.
int CHollimere::EstimateMediaDataLen(const std::vector<PLAYBACK_SEGMENT_INFO>& segments, int64_t foundBegin,
                                     int64_t foundEnd, int64_t from, int64_t to) {
  if (foundEnd <= foundBegin) return 0;
  double total = 0;
  for (const PLAYBACK_SEGMENT_INFO& segment : segments) total += segment.mediaLength;
  return static_cast<int>(total * static_cast<double>(to - from) / static_cast<double>(foundEnd - foundBegin));
}

// The tool span: the request's, cut to the found span where it reaches out.
static std::pair<int64_t, int64_t> ToolSpan(int64_t b, int64_t e, int64_t foundBegin, int64_t foundEnd) {
  // Each end moves only if the found end lies inside the request. A request of 100 to 500 with 200
  // to 400 found becomes 200 to 400; a request of 100 to 150 does not meet that span and stays as
  // it is.
  if (b < foundBegin && foundBegin < e) b = foundBegin;
  if (b < foundEnd && foundEnd < e) e = foundEnd;
  return {b, e};
}

// Runs on the task thread from a Snapshot copy, so it needs the stream lock but not the query
// lock. The host is told the result in either case; with no segments it is -1 and no tool is
// started.
int CHollimere::TryDownloadByTool(const Found& found) {
  static constexpr char kMethod[] = "CHollimere::TryDownloadByTool";
  StreamLock hold(m_streamLock);
  const PLAYBACK_CAMERA_INFO& request = found.request;
  const std::string camera = Field(request.indexCode, sizeof request.indexCode);
  int result = -1;
  if (found.segments.empty()) {
    HOLLIMERE_LOG(5, kMethod, "%s TryStartDownload Fail Segment Empty", camera.c_str());
  } else {
    const auto [b, e] = ToolSpan(request.value224, request.value228, found.begin, found.end);
    const std::string begin = ToolTimeText(b);
    const std::string end = ToolTimeText(e);
    const HollimereSettings settings = HollimereSettings::Read();
    // The limit of 511 bytes applies to this address alone. The XML is appended afterwards and is
    // never shortened by it.
    const std::string url = Cut("zavrosk://admin:ST-" + settings.serviceTicket + "-cas@127.0.0.1:80/2/" + camera + "/" +
                                    Field(request.requestText, sizeof request.requestText) + "/range=" + begin + ";" +
                                    end,
                                511);
    TiXmlElement list("SegmentList");
    TiXmlElement segment("RecordSegment");
    AddTextElement(segment, "BeginTime", begin);
    AddTextElement(segment, "EndTime", end);
    AddTextElement(segment, "RecordType", std::to_string(request.value40));
    // An estimate is needed because the tool span may cover only part of the found segments, while
    // their lengths are known only for whole segments.
    AddTextElement(segment, "MediaDataLen",
            Format("%ld", static_cast<long>(EstimateMediaDataLen(found.segments, found.begin, found.end, b, e))));
    AddTextElement(segment, "IsLocked", "0");
    AddTextElement(segment, "PlayURL",
            Cut(Format("casc://%s:%d:%s", Field(request.serviceAddress, sizeof request.serviceAddress).c_str(),
                       request.servicePort, camera.c_str()),
                127));
    // TinyXML inserts a copy, so the segment must have all its elements by now; later changes to
    // it would not reach the list.
    list.InsertEndChild(segment);
    const std::string text = url + Printed(list);
    // The address carries the service ticket, so the log gets the text by way of MaskedText while
    // the tool gets it unchanged.
    HOLLIMERE_LOG(3, kMethod, "Download Text:%s", MaskedText(text, settings.serviceTicket, "").c_str());
    result = RunCompanionTool(kDownloadToolKey, nullptr, text);
  }
  SendMsg(PLUGIN_MSG_TOOL_START, result, nullptr);
  return result;
}

// Builds one XML request from the camera request and the parameters packed in its text. No
// segments or an unreadable parameter text end it with -1 before a tool is started.
int CHollimere::TryAnalyzeByIVA(const Found& found) {
  static constexpr char kMethod[] = "CHollimere::TryAnalyzeByIVA";
  StreamLock hold(m_streamLock);
  const PLAYBACK_CAMERA_INFO& request = found.request;
  const std::string camera = Field(request.indexCode, sizeof request.indexCode);
  if (found.segments.empty()) {
    HOLLIMERE_LOG(5, kMethod, "%s TryStartDownload Fail Segment Empty", camera.c_str());
    return -1;
  }
  IvaAnalyzeParam param;
  // The meaning of requestText depends on the request type: here it holds the analysis parameters,
  // while TryDownloadByTool puts it into the address as it stands.
  if (!ReadIvaAnalyzeParam(Field(request.requestText, sizeof request.requestText), param)) return -1;
  const auto [b, e] = ToolSpan(request.value224, request.value228, found.begin, found.end);
  TiXmlElement root("QorProtocol");
  // The elements are written in the order of this table. StartTime and EndTime are plain decimal
  // numbers, unlike the download tool's times, which go through ToolTimeText.
  const std::pair<const char*, std::string> elements[] = {
      {"Version", param.vision},
      {"PlatformType", "9500"},
      {"CASEID", param.archiveCode},
      {"UserId", param.user},
      {"RESIDS", camera},
      {"RESName", param.cameraName},
      {"StartTime", std::to_string(b)},
      {"EndTime", std::to_string(e)},
      {"WembarIp", Field(request.serviceAddress, sizeof request.serviceAddress)},
      {"WembarPort", std::to_string(request.servicePort)},
      {"StreamType", "1"},
      {"ServerIp", param.ivaAddress},
      {"ServerPort", std::to_string(param.ivaPort)},
      {"DecodeTag", Field(request.decoderTag, sizeof request.decoderTag)},
      {"UserData", param.userData},
      {"PlatformURL", param.platformUrl},
  };
  for (const auto& [name, text] : elements) AddTextElement(root, name, text);
  TiXmlElement fennow("FennowInfo");
  AddTextElement(fennow, "FennowIp", param.fennowAddress);
  AddTextElement(fennow, "FennowPort", std::to_string(param.fennowPort));
  AddTextElement(fennow, "FennowUser", param.fennowUser);
  AddTextElement(fennow, "FennowPwd", param.fennowPassword);
  // Inserted as a copy too, so it follows the last of its four elements.
  root.InsertEndChild(fennow);
  const std::string text = "Gaverlin://" + Printed(root);
  // The password element is the reason for logging by way of MaskedText; the tool needs the full
  // text.
  HOLLIMERE_LOG(3, kMethod, "%s", MaskedText(text, "<FennowPwd>", "</FennowPwd>").c_str());
  return RunCompanionTool(kAnalysisToolKey, text.c_str(), text);
}
