// The record query: one history query per location digit through the
// gateway, the answers as they come, and the task the final answer starts.
#include <chrono>
#include <cstring>
#include <thread>

#include "CHollimere.h"
#include "CWEMBARConnectMgr.h"
#include "GatewayTime.h"
#include "HistoryAnswer.h"
#include "HollimereCallbacks.h"
#include "HollimereLog.h"
#include "HollimereText.h"
#include "LiveQuerySet.h"
#include "stovrin/stovrin.h"

namespace {

using QueryLock = std::lock_guard<std::recursive_mutex>;

// Bounds how long Fun_PlayBack_StartQuery blocks its caller once the requests are out; running out
// of it is not an error.
constexpr auto kFirstAnswerWait = std::chrono::seconds(6);
// How long the other locations' final answers are waited for after the
// first one came.
constexpr auto kOtherLocationsWait = std::chrono::seconds(6);
// A failed login takes at least 1.5 seconds in all when the gateway is really tried:
// ConnectToWembar sleeps 500 ms after each of the two attempts, and this pause lies between them.
constexpr auto kLoginRetryPause = std::chrono::milliseconds(500);

}  // namespace

std::string CHollimere::Camera() const { return Field(m_request.indexCode, sizeof m_request.indexCode); }

// Returns PLUGIN_OK once the gateway has accepted the queries, whether or not an answer has come;
// segments and completion reach the host through SendMsg. The query lock stays held from here to
// the end of QueryRecord, so no answer is parsed while the query is still being set up.
int CHollimere::Fun_PlayBack_StartQuery(PLAYBACK_CAMERA_INFO* info) {
  static constexpr char kMethod[] = "CHollimere::Fun_PlayBack_StartQuery";
  if (info == nullptr) return PLUGIN_ERR_NULL_RECORD;
  // Ends an earlier query and its task before the query lock is taken: the
  // task may wait for that lock.
  Fun_PlayBack_StopQuery();
  QueryLock hold(m_queryLock);
  m_request = *info;
  const std::string address = Field(info->serviceAddress, sizeof info->serviceAddress);
  const int port = info->servicePort;
  CWEMBARConnectMgr* manager = CWEMBARConnectMgr::GetInstance();
  int login = manager->ConnectToWembar(address, port);
  if (login < 0) {
    SendDebug(2, 3, Format("回放监控点%s连接联网网关(IP=%s 客户端端口=%d)失败", Camera().c_str(), address.c_str(), port));
    HOLLIMERE_LOG(5, kMethod, "Connect to Wembar %s%d Fail", address.c_str(), port);
    std::this_thread::sleep_for(kLoginRetryPause);
    // ConnectToWembar stores only logins that succeeded, so this second call really logs in again.
    login = manager->ConnectToWembar(address, port);
    HOLLIMERE_LOG(3, kMethod, "CASC_GetHistoryFile TryAgain, %d", login);
    if (login < 0) return PLUGIN_ERR_CASCADE_CONNECT;
  }
  m_queryLogin = login;
  // In this mode the answers are still reported, but no task of the request is run on what was
  // found.
  m_byFile = info->value44 != 0;
  return QueryRecord(*info);
}

// Must be called with the query lock held and m_request and m_queryLogin already set. It resets
// the state of the query, sends one request per location and then waits for the first sign of an
// answer.
int CHollimere::QueryRecord(const PLAYBACK_CAMERA_INFO& request) {
  static constexpr char kMethod[] = "CHollimere::QueryRecord";
  CASC_HISTORY_QUERY query;
  const std::string camera = Camera();
  CopyText(query.indexCode, sizeof query.indexCode, camera);
  const std::string begin = GatewayTimeText(request.beginTime);
  const std::string end = GatewayTimeText(request.endTime);
  CopyText(query.beginTime, sizeof query.beginTime, begin);
  CopyText(query.endTime, sizeof query.endTime, end);
  query.value100 = 23;
  query.value104 = 1;
  query.value108 = 5000;
  query.msgCallback = CascMsgCallBack;
  query.user = m_handle;
  m_state = HISTORY_QUERY_STATE();
  m_state.queryBegin = NormalisedTime(request.beginTime);
  m_state.queryEnd = NormalisedTime(request.endTime);
  m_openQueries.clear();
  m_segments.clear();
  {
    // Reset before a request goes out, because an answer may set the flag while the loop below is
    // still sending.
    std::lock_guard<std::mutex> arrived(m_arrivedLock);
    m_answerArrived = false;
  }
  // Added before the first request, so that an answer coming at once already finds this handle
  // registered.
  LiveQuerySet::Add(m_handle);

  HOLLIMERE_LOG(3, kMethod, "CASC_GetHistoryFile indexcode:%s from %s to %s Begin", camera.c_str(), begin.c_str(),
                end.c_str());
  const std::string locations = Field(request.recordLocation, sizeof request.recordLocation);
  int handle = 0;
  int failure = 0;  // the first refusal: a later success must not hide it
  for (int digit = 1; digit <= 6; ++digit) {
    // A text of "13" sends two requests, with location 1 and location 3; the order and repetition
    // of digits in the text make no difference.
    if (locations.find(static_cast<char>('0' + digit)) == std::string::npos) continue;
    query.location = digit;
    handle = CASC_GetHistoryFile(m_queryLogin, &query);
    if (handle < 0 && failure == 0) failure = handle;
    // An answer to this handle may already be waiting in ParseQueryResult. It gets the query lock
    // only after the loop, so it finds its handle in the set.
    if (handle >= 0) m_openQueries.insert(handle);
  }
  // One refused location fails the whole query. If location 1 returns -5 and location 3 returns
  // 12, handle ends as -5 and the accepted query 12 is dropped below with the rest.
  if (failure != 0) handle = failure;
  HOLLIMERE_LOG(3, kMethod, "CASC_GetHistoryFile indexcode:%s from %s to %s End, retHandle:%d", camera.c_str(),
                begin.c_str(), end.c_str(), handle);
  SendDebug(0, 0, Format("回放监控点%s开始查询%s-%s录像文件信息", camera.c_str(), begin.c_str(), end.c_str()));
  if (handle < 0) {
    SendDebug(2, 6, Format("回放监控点%s开始查询%s-%s录像文件信息失败", camera.c_str(), begin.c_str(), end.c_str()),
              "向联网网关查询文件失败，检查联网网关服务是否正常");
    LiveQuerySet::Remove(m_handle);
    m_openQueries.clear();
    return PLUGIN_ERR_CASCADE_QUERY;
  }
  // The answer handler sets the flag before it waits for the query lock,
  // which this holds.
  std::unique_lock<std::mutex> arrived(m_arrivedLock);
  // The predicate covers an answer that came before the wait began. The result is not looked at,
  // as a slow gateway may still answer later.
  m_arrivedChanged.wait_for(arrived, kFirstAnswerWait, [&] { return m_answerArrived; });
  return PLUGIN_OK;
}

// Takes one answer of one location: code 0 is a part with more to come, code 1 with a text is the
// final one, and other codes are reported as a failure. Segments go to the host one by one,
// followed by one message for the answer as a whole.
void CHollimere::ParseQueryResult(int handle, int code, const char* text) {
  {
    // Must come before the query lock: QueryRecord holds that lock while it waits for this flag,
    // and would otherwise sit out its full six seconds.
    std::lock_guard<std::mutex> arrived(m_arrivedLock);
    m_answerArrived = true;
    m_arrivedChanged.notify_all();
  }
  QueryLock hold(m_queryLock);
  // After the final answer, or an answer of a query that was ended.
  if (m_state.done || m_openQueries.count(handle) == 0) return;
  const std::string camera = Camera();
  m_state.lastCode = code;
  std::vector<PLAYBACK_SEGMENT_INFO> fresh;
  bool final = false;
  if (code != 0 && code != 1) {
    SendDebug(2, 7, Format("回放监控点%s查询录像文件信息失败", camera.c_str()),
              Format("联网网关返回失败错误码为%d，请对照联网网关错误码列表查看具体含义及建议", code));
  } else if (text == nullptr) {
    m_state.lastCode = -1;
  } else {
    final = code == 1;
    fresh = ParseHistoryFileAnswer(text, m_state.location);
  }
  // A thread stays joinable after it has run until StopTask joins it, so this holds for one final
  // answer per query at most and the task cannot start twice.
  const bool firstFinal = final && !m_task.joinable();
  if (final) {
    m_openQueries.erase(handle);
    // The query ends with the last location's final answer; until then
    // this one counts as one of several.
    if (m_openQueries.empty()) {
      m_state.done = true;
    } else {
      // With locations 1 and 3 open, the first final answer is passed on as code 0 and only the
      // second as code 1, so the host sees a single end.
      m_state.lastCode = 0;
    }
  }
  for (const PLAYBACK_SEGMENT_INFO& segment : fresh) {
    // Zero stands for "nothing found yet". Segments 100 to 200 and 50 to 150 give a found span of
    // 50 to 200, whatever order they come in.
    if (m_state.foundBegin == 0 || segment.begin < m_state.foundBegin) m_state.foundBegin = segment.begin;
    if (m_state.foundEnd == 0 || segment.end > m_state.foundEnd) m_state.foundEnd = segment.end;
    SendMsg(PLUGIN_MSG_SEGMENT, m_state.lastCode, &segment);
    const Calendar from(segment.begin);
    const Calendar to(segment.end);
    HOLLIMERE_LOG(3, "CHollimere::ParseQueryResult",
                  "QueryResult Handle:%d Segment From %d-%d-%d %d:%d:%d to %d-%d-%d %d:%d:%d", handle, from.year,
                  from.month, from.day, from.hour, from.minute, from.second, to.year, to.month, to.day, to.hour,
                  to.minute, to.second);
    SendDebug(0, 0,
              Format("%s录像片段 %04d-%02d-%02d %02d:%02d:%02d 到 %04d-%02d-%02d %02d:%02d:%02d 大小%d 存储类型%d \r\n",
                     camera.c_str(), from.year, from.month, from.day, from.hour, from.minute, from.second, to.year,
                     to.month, to.day, to.hour, to.minute, to.second, segment.mediaLength, segment.location));
    m_segments.push_back(segment);
  }
  if (m_state.done) SendDebug(0, 0, Format("监控点%s查询录像文件信息完成", camera.c_str()));
  SendMsg(PLUGIN_MSG_HISTORY_ANSWER, m_state.lastCode, nullptr);
  if (m_state.done) {
    // The task lock is taken inside the query lock here. StartPlayBackThread lets go of it before
    // asking for the query lock, which keeps the two from blocking each other.
    std::lock_guard<std::mutex> task(m_taskLock);
    m_allFinal = true;
    m_taskWake.notify_all();
  }
  // The task thread waits for the other locations when there are any.
  const bool task = !m_byFile && !m_segments.empty();
  // While other locations are open the thread starts even without segments, since a later answer
  // may bring some. If this answer ended the query, m_allFinal is already set and the thread does
  // not wait.
  if (firstFinal && (task || !m_state.done)) m_task = std::thread([this] { StartPlayBackThread(); });
}

// The caller holds the query lock. Setting done makes ParseQueryResult drop late answers, and the
// host gets the closing code 1 that the last location would have brought.
void CHollimere::FinishQueryLocked() {
  m_state.done = true;
  m_openQueries.clear();
  m_state.lastCode = 1;
  SendDebug(0, 0, Format("监控点%s查询录像文件信息完成", Camera().c_str()));
  SendMsg(PLUGIN_MSG_HISTORY_ANSWER, m_state.lastCode, nullptr);
}

// The query's one task: it waits for the final answers of the other
// locations (at most kOtherLocationsWait; those that did not come are given
// up), then runs the task of the request on this thread.
void CHollimere::StartPlayBackThread() {
  static constexpr char kMethod[] = "CHollimere::StartPlayBackThread";
  {
    std::unique_lock<std::mutex> task(m_taskLock);
    m_taskWake.wait_for(task, kOtherLocationsWait, [&] { return m_taskStop || m_allFinal; });
    // Fun_PlayBack_StopQuery is ending the query, so nothing more is reported and no task runs.
    if (m_taskStop) return;
  }
  Found found;
  {
    QueryLock hold(m_queryLock);
    if (!m_state.done) {
      HOLLIMERE_LOG(5, kMethod, "%s: %d locations gave no final answer in time", Camera().c_str(),
                    static_cast<int>(m_openQueries.size()));
      FinishQueryLocked();
    }
    // The task works on this copy with the query lock released, so answers and a stop are not held
    // up by it. Snapshot takes the lock again, which the recursive mutex allows.
    found = Snapshot();
  }
  const int type = found.request.requestType;
  HOLLIMERE_LOG(3, kMethod, "StartPlayBackThread Start %d", type);
  if (!found.byFile && !found.segments.empty()) {
    if (type == 0) AutoStartPlayBack(found);
    if (type == 1) TryStartDownload(found);
    if (type == 2) TryDownloadByTool(found);
    if (type == 3) TryAnalyzeByIVA(found);
  }
  HOLLIMERE_LOG(3, kMethod, "StartPlayBackThread End %d", type);
}

// Must not be called with the query lock held: the task may be waiting for that lock, and the join
// would then never return.
void CHollimere::StopTask() {
  {
    std::lock_guard<std::mutex> task(m_taskLock);
    m_taskStop = true;
    m_taskWake.notify_all();
  }
  // The stop flag cuts short only the wait at the start of the thread; a task already past it is
  // waited for here.
  if (m_task.joinable()) m_task.join();
  std::lock_guard<std::mutex> task(m_taskLock);
  // Cleared only after the join, so that the old thread still sees the stop and the next query
  // starts with both flags down.
  m_taskStop = false;
  m_allFinal = false;
}

CHollimere::Found CHollimere::Snapshot() {
  QueryLock hold(m_queryLock);
  Found found;
  found.login = m_queryLogin;
  found.done = m_state.done;
  found.byFile = m_byFile;
  found.queryBegin = m_state.queryBegin;
  found.queryEnd = m_state.queryEnd;
  found.begin = m_state.foundBegin;
  found.end = m_state.foundEnd;
  found.segments = m_segments;
  found.request = m_request;
  return found;
}

int CHollimere::Fun_PlayBack_StopQuery() {
  {
    // No answer can start a task after this.
    QueryLock hold(m_queryLock);
    // With the open set empty, ParseQueryResult returns early for answers still under way. The
    // lock is released at the end of this block so that StopTask can join.
    LiveQuerySet::Remove(m_handle);
    m_openQueries.clear();
  }
  StopTask();
  QueryLock hold(m_queryLock);
  Fun_PlayBack_StopPlay();
  m_request.Clear();
  m_segments.clear();
  m_state = HISTORY_QUERY_STATE();
  // Only the number is forgotten; the login stays with CWEMBARConnectMgr, which hands it out again
  // for the same gateway.
  m_queryLogin = -1;
  std::lock_guard<std::mutex> arrived(m_arrivedLock);
  m_answerArrived = false;
  return PLUGIN_OK;
}
