// The record query of the video-management plug-in: the service tells
// where a camera's recordings are searched, every allowed record location
// is asked, and the found recordings are reported by location.
#include <algorithm>
#include <array>
#include <atomic>
#include <string>

#include "CTarrowen.h"
#include "CXmlMgr.h"
#include "TarrowenLog.h"
#include "TarrowenText.h"
#include "codepage/codepage.h"
#include "gemmroth/gemmroth.h"
#include "halvoring.h"

namespace {

using SearchCall = int32_t (*)(void*, const char*, int32_t, const char*, const char**);

struct LocationKind {
  SearchCall call;
  const char* name;
  const char* digits;  // location-text digits that ask for it
};

// The row number is the location number used as key in m_locations and as index in g_ranking, and
// CXmlMgr reads the times of location 3 in another format. Rows therefore cannot be reordered on
// their own.
const LocationKind kLocations[4] = {
    {SearchRecord_QueryEnvrRecordXml, "SearchRecord_QueryEnvrRecordXml", "35"},
    {SearchRecord_QueryNvrRecordXml, "SearchRecord_QueryNvrRecordXml", "24"},
    {SearchRecord_QueryDevRecordXml, "SearchRecord_QueryDevRecordXml", "1"},
    {SearchRecord_OskelmStoreXmlEx, "SearchRecord_OskelmStoreXmlEx", "6"},
};

// The latest result of each location, shared by every window of the
// process: locations that answered are asked first next time.
std::array<std::atomic<int>, 4> g_ranking{};

}  // namespace

// Takes m_queryLock first and m_streamLock inside StopPlay; StartQuery nests them the same way
// through its actions. Taking them in the opposite order elsewhere could deadlock.
int CTarrowen::Fun_PlayBack_StopQuery() {
  std::lock_guard<std::recursive_mutex> lock(m_queryLock);
  // Playback ends before the locations are cleared, because the stream methods look up the current
  // location in that map.
  Fun_PlayBack_StopPlay();
  m_locations.clear();
  m_currentLocation = 4;
  m_request.Clear();
  if (m_search != nullptr) SearchRecord_DestroyInstance(m_search);
  // A null handle keeps a second stop, or the next query, from destroying the same instance twice.
  m_search = nullptr;
  return PLUGIN_OK;
}

// Runs the whole query on the calling thread: stop the old one, read the search parameters, ask
// the locations, report them and run the requested action. The return value is that of the step
// that ended the chain.
int CTarrowen::Fun_PlayBack_StartQuery(PLAYBACK_CAMERA_INFO* info) {
  if (info == nullptr) return PLUGIN_ERR_NULL_RECORD;
  std::lock_guard<std::recursive_mutex> lock(m_queryLock);
  Fun_PlayBack_StopQuery();
  // Must follow the stop, which clears m_request.
  m_request = *info;
  m_request.value232 = 4;
  m_backParam.Init();
  const int read = ReadPlayBackParam();
  if (read != PLUGIN_OK) return read;
  SendMsg(PLUGIN_MSG_DEVICE_TYPE, m_backParam.deviceType, nullptr);
  if (m_backParam.cascadeId >= 0) {
    TARROWEN_LOG(5, "CTarrowen::Fun_PlayBack_StartQuery", "%s Is Cascade, Change Plugin", m_backParam.cameraIndexCode);
    // The gateway's address and port go into the caller's own record, not the copy in m_request,
    // so the caller can read them after the cascade error. No location is asked in this case.
    info->streamExt.value0 = 1;
    codepage::CopyField(info->streamExt.text, 16, m_backParam.cascadeAddress);
    info->streamExt.value36 = m_backParam.cascadePort;
    info->streamExt.value44 = 1;
    return PLUGIN_ERR_CASCADE;
  }
  // The service answer carries no value for netZone, yet BuildQueryCondition reads it from
  // m_backParam, so it is filled from the request after parsing and before the query.
  codepage::CopyField(m_backParam.netZone, FieldText(m_request.domainCode, sizeof m_request.domainCode));
  return QueryRecord(m_request.httpsFlag == 1);
}

// Fills m_backParam from the service. A missing answer has its own error code; a failed call that
// still gave text, an empty text and an unreadable one share the connect error.
int CTarrowen::ReadPlayBackParam() {
  const char* method = "CTarrowen::Fun_PlayBack_StartQuery";
  const std::string endpoint = CuServiceEndpoint(FieldText(m_request.serviceAddress, sizeof m_request.serviceAddress),
                                                 m_request.servicePort, m_request.httpsFlag != 0);
  const std::string camera = FieldText(m_request.indexCode, sizeof m_request.indexCode);
  const std::string zone = FieldText(m_request.domainCode, sizeof m_request.domainCode);
  char* answer = nullptr;
  const int ret = VmsCuClient_GetPlayBackParam(endpoint.c_str(), camera.c_str(), zone.c_str(), &answer);
  TARROWEN_LOG(3, method, "%s GetPlayBackParam from %s, return %d", camera.c_str(), endpoint.c_str(), ret);
  if (ret != 0 || answer == nullptr) {
    // Noted before the buffer is freed, since the return code depends on whether there was any
    // text.
    const bool hadText = answer != nullptr;
    VmsCuClient_FreeBuf(answer);
    return hadText ? PLUGIN_ERR_NOTICE_CONNECT : PLUGIN_ERR_NO_PLAYBACK_ANSWER;
  }
  const std::string text = answer;
  // The text has been copied, so the buffer is released once here and the later returns need no
  // cleanup.
  VmsCuClient_FreeBuf(answer);
  if (text.empty()) {
    TARROWEN_LOG(5, method, "%s GetPlayBackParam Result empty", camera.c_str());
    return PLUGIN_ERR_NOTICE_CONNECT;
  }
  if (CXmlMgr::ParsePlayBackParam(m_backParam, text) == 0) {
    TARROWEN_LOG(5, method, "%s ParsePlayBackParam Fail", camera.c_str());
    // A failed parse may already have filled some fields; they are dropped so that no half-read
    // answer remains.
    m_backParam.Init();
    return PLUGIN_ERR_NOTICE_CONNECT;
  }
  m_backParam.valid = 1;
  TARROWEN_LOG(3, method, "%s VmsPlayBackParam drumtal:%s:%d, devtype:%d", camera.c_str(),
               m_backParam.recordServerAddress, m_backParam.recordServerPort, m_backParam.deviceType);
  return PLUGIN_OK;
}

// HTTPS is set on this query's own handle: the library's process-wide
// switch would turn every later window's queries to HTTPS as well.
int CTarrowen::QueryRecord(bool https) {
  const char* method = "CTarrowen::QueryRecord";
  if (m_search != nullptr) SearchRecord_DestroyInstance(m_search);
  m_search = nullptr;
  const std::string condition = CXmlMgr::BuildQueryCondition(m_backParam, &m_request);
  TARROWEN_LOG(3, method, "%s", condition.c_str());
  if (SearchRecord_CreateInstance(&m_search) != 0 || m_search == nullptr) {
    m_search = nullptr;
    return PLUGIN_ERR_NO_LOCATION;
  }
  TARROWEN_LOG(3, method, "%s", https ? "SearchRecord_SetHttps" : "not SearchRecord_SetHttps");
  SearchRecord_SetHttps(m_search, https ? 1 : 0);
  std::array<int, 4> order{0, 1, 2, 3};
  // Higher results come first, and equal ones keep their number order because the sort is stable.
  // Results of 0, -1, 0, -1 give the order 0, 2, 1, 3; the initial zeros give 0, 1, 2, 3.
  std::stable_sort(order.begin(), order.end(), [](int a, int b) { return g_ranking[a].load() > g_ranking[b].load(); });
  int result = PLUGIN_ERR_NO_LOCATION;
  // All four are tried even after one succeeds; the ranking changes only the order. Each good
  // answer adds its own entry to m_locations.
  for (int location : order) {
    std::string answer;
    const int ret = QueryDrumtal(location, condition, answer);
    // This also stores the -1 that QueryDrumtal returns for a location the request does not allow.
    g_ranking[location].store(ret);
    if (ret < 0 || answer.empty()) continue;
    VmsRecordLocation record;
    record.location = location;
    CXmlMgr::ParseRecordSegment(answer, record);
    if (record.segments.empty()) {
      TARROWEN_LOG(3, method, "location %d ParseRecordSegment empty", location);
      // The result only improves: no location, then no recording, then OK. An empty answer after a
      // good one leaves OK in place.
      if (result == PLUGIN_ERR_NO_LOCATION) result = PLUGIN_ERR_NO_RECORDING;
      continue;
    }
    TARROWEN_LOG(3, method, "location %d ParseRecordSegment %s-%s", location, LocalTimeText(record.begin).c_str(),
                 LocalTimeText(record.end).c_str());
    m_locations[location] = std::move(record);
    result = PLUGIN_OK;
  }
  return result != PLUGIN_OK ? result : ReportLocations();
}

int CTarrowen::QueryDrumtal(int location, const std::string& condition, std::string& answer) {
  const std::string allowed = FieldText(m_request.recordLocation, sizeof m_request.recordLocation);
  const LocationKind& kind = kLocations[location];
  // An empty list allows all locations; otherwise one shared digit is enough. The list "13" asks
  // location 0 through its 3 and location 2 through its 1, and skips 1 and 3.
  if (!allowed.empty() && allowed.find_first_of(kind.digits) == std::string::npos) return -1;
  const char* text = nullptr;
  const int ret = kind.call(m_search, m_backParam.recordServerAddress, m_backParam.recordServerPort, condition.c_str(), &text);
  // The answer stays empty when the call sets no text, and QueryRecord then skips the location
  // even if the result is not negative.
  if (text != nullptr) answer = text;
  TARROWEN_LOG(3, "CTarrowen::QueryDrumtal", "%s %s LocationString:%s %d", m_backParam.cameraIndexCode, kind.name,
               allowed.c_str(), ret);
  return ret;
}

int CTarrowen::ReportLocations() {
  std::string list;
  int64_t best = 0;
  int chosen = 4;
  for (const auto& [location, record] : m_locations) {
    list += std::to_string(location);
    // The span runs from first begin to last end, gaps included, and the longest wins. Spans of
    // 1000 to 3000 and 1000 to 4000 choose the second; on a tie the one met first stays.
    if (record.end - record.begin > best) {
      best = record.end - record.begin;
      chosen = location;
    }
    for (const PLAYBACK_SEGMENT_INFO& segment : record.segments) SendMsg(PLUGIN_MSG_SEGMENT, 0, &segment);
  }
  if (m_locations.size() > 1) SendMsg(PLUGIN_MSG_LOCATIONS, 0, list.c_str());
  // No location had a span longer than zero, so the query ends with OK but without an action.
  if (chosen == 4) return PLUGIN_OK;
  // Must be set before RunAction, because the play action looks this location up at once.
  m_currentLocation = chosen;
  SendMsg(PLUGIN_MSG_LOCATION, chosen, nullptr);
  return RunAction();
}

// Still runs under the query lock that StartQuery holds, and its result becomes the result of
// StartQuery. An unknown type is refused only after the segments have been reported.
int CTarrowen::RunAction() {
  switch (m_request.requestType) {
    case 0: return StartAfterQuery();
    case 1: return TryStartDownload();
    case 2: return TryDownloadByTool();
    case 3: return TryAnalyzeByIVA();
    default: return PLUGIN_ERR_STATE;
  }
}
