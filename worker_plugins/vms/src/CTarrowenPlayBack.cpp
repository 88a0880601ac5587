// Playback and download of the recordings a query found: one stream session
// of the stream client plays the current location by time, moves, changes
// rate, pauses and resumes, or downloads a span.
#include <algorithm>
#include <ctime>
#include <string>

#include "CTarrowen.h"
#include "TarrowenLog.h"
#include "TarrowenSettings.h"
#include "TarrowenText.h"
#include "fendrow/fendrow.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Rate of each speed index; negative rates are slow motion.
float RateOf(int index) {
  // Index 3 is normal speed, the value a stop restores. An index outside 0 to 6 gives 1.0 and does
  // not read past the table, so index 6 plays at 8 and index 7 at 1.
  static const float kRates[7] = {-8, -4, -2, 1, 2, 4, 8};
  return index >= 0 && index < 7 ? kRates[index] : 1.0f;
}

// The stream client gets local wall-clock fields, so the result depends on the time zone of the
// process. tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become year 2024, month 1.
FENDROW_TIME StreamTime(int seconds) {
  const time_t t = seconds;
  std::tm tm{};
  localtime_r(&t, &tm);
  return FENDROW_TIME{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Both ends count as inside, so a time on the shared edge of two touching segments is held by both
// of them.
bool Holds(const PLAYBACK_SEGMENT_INFO& segment, int time) { return segment.begin <= time && time <= segment.end; }

}  // namespace

// Called by the stream client. The user value is the m_handle that OpenSession registered, and the
// object is looked up by it in the table, so no raw object pointer passes through the client.
// Types without a host equivalent are dropped before the lookup.
void CTarrowen::OnStreamData(int, int user, int type, const void* data, int length) {
  const int hostType = CRtpRelay::HostTypeOf(type);
  if (hostType < 0) return;
  CTarrowenTable::With(user, [&](CTarrowen& object) {
    // A notice raises a message and is still handed to the relay below like other data.
    if (hostType == PLUGIN_DATA_NOTICE) object.SendMsg(PLUGIN_MSG_STREAM_NOTICE, 0, nullptr);
    object.m_relay.Deliver(hostType, data, length);
  });
}

// Picks the first start after a query, the later choice winning: the location's begin, then the
// requested begin if the location covers it, then the host's play time if it is valid and strictly
// inside. With a location of 1000 to 5000, a requested begin of 2000 and a host time of 3000, play
// starts at 3000; a host time of 6000 is ignored and 2000 is used.
int CTarrowen::StartAfterQuery() {
  Lock hold(m_streamLock);
  // The stop closes the session and zeroes m_lastStart, so StartPlayAt below sends a new request
  // and cannot take its seek branch.
  Fun_PlayBack_StopPlay();
  int valid = 0;
  int time = 0;
  if (m_playTime != nullptr) m_playTime(&valid, &time);
  // at() throws for an unknown number; ReportLocations sets m_currentLocation to a found location
  // before it runs the action that leads here.
  const VmsRecordLocation& location = m_locations.at(m_currentLocation);
  int64_t start = location.begin;
  if (m_request.beginTime >= location.begin && m_request.beginTime < location.end) start = m_request.beginTime;
  if (valid != 0 && time > location.begin && time < location.end) start = time;
  int used = 0;
  const int ret = StartPlayAt(static_cast<int>(start), used);
  SendMsg(PLUGIN_MSG_PLAYBACK_START, ret, &used);
  return ret;
}

// Decides between moving the open session and sending a new request. The lock is recursive, so
// callers that already hold it may call this. The parameter used receives the start only when a
// new request is sent; it stays 0 on a refusal and on a seek.
int CTarrowen::StartPlayAt(int time, int& used) {
  Lock hold(m_streamLock);
  used = 0;
  auto it = m_locations.find(m_currentLocation);
  // Location 4 stands for none chosen; the real ones are 0 to 3.
  if (m_currentLocation == 4 || it == m_locations.end()) return PLUGIN_ERR_STATE;
  const VmsRecordLocation& location = it->second;
  if (location.segments.empty()) return PLUGIN_ERR_NO_SEGMENT;
  int64_t start = time;
  // A time before the requested span moves up to its begin: in a location that begins at 1000,
  // with a requested begin of 2000, a time of 1500 starts at 2000.
  if (m_request.beginTime >= 0 && time < m_request.beginTime) start = m_request.beginTime;
  if (time < location.begin) start = location.begin;
  // m_lastStart is where the current request began, and only times from there to the location's
  // end are reached by a seek. After a request from 2000 in a location ending at 5000, 3000 seeks
  // while 2500 would seek too, but 1900 needs a new request.
  if (m_session >= 0 && start >= m_lastStart && start <= location.end) return SeekByTime(static_cast<int>(start));
  // The stream ends at the earlier of the requested and the recorded end, so a request to 4000 in
  // a location ending at 5000 stops at 4000.
  const int64_t end = std::min<int64_t>(m_request.endTime, location.end);
  used = static_cast<int>(start);
  // Set before the outcome is known. If the request fails, the session ends up closed, and the
  // seek branch above stays shut whatever this value is.
  m_lastStart = used;
  return SendPlayRequest(used, static_cast<int>(end));
}

// A session that is open is stopped and used again; the relay is reset only
// once no data of the stream before can arrive.
bool CTarrowen::OpenSession(const char* method) {
  if (m_session < 0) {
    m_session = Fendrow_CreateSession();
  } else {
    Fendrow_Stop(m_session);
  }
  if (m_session < 0) {
    // Any negative handle is stored as -1, the one value that CloseSession also leaves behind for
    // no session.
    m_session = -1;
    TARROWEN_LOG(3, method, "startstream create session failed session is null");
    return false;
  }
  // Both callbacks are in place before the caller asks for play or download, so the first messages
  // and data already find their receiver.
  Fendrow_SetMsgCallBack(m_session, OnStreamMsg, m_handle);
  Fendrow_SetDataCallBack(m_session, OnStreamData, m_handle);
  m_relay.Reset();
  return true;
}

// Stops the stream before the session is destroyed. The handle is then -1, which makes a second
// call do nothing and lets the other methods see that no session is open.
void CTarrowen::CloseSession() {
  if (m_session < 0) return;
  Fendrow_Stop(m_session);
  Fendrow_DestroySession(m_session);
  m_session = -1;
}

// Opens or reuses the session and asks for the current location by time. The caller must have set
// m_currentLocation to an existing entry, since at() throws otherwise.
int CTarrowen::SendPlayRequest(int start, int end) {
  const char* method = "CTarrowen::SendPlayRequest";
  if (!OpenSession(method)) return PLUGIN_ERR_STATE;
  Fendrow_SetRtspTimeout(m_session, 10);
  const VmsRecordLocation& location = m_locations.at(m_currentLocation);
  const TarrowenSettings settings = TarrowenSettings::Read();
  const FENDROW_TIME from = StreamTime(start);
  const FENDROW_TIME to = StreamTime(end);
  const int ret = Fendrow_PlayBackByTime(m_session, 0, location.playUrl.c_str(), "Fendrow", FENDROW_TRANSPORT_TCP,
                                         settings.streamUser.c_str(), settings.streamPassword.c_str(), &from, &to);
  TARROWEN_LOG(3, method, "%s Fendrow_PlayBackByTime location %d url %s from %s-%s, ret %d", m_backParam.cameraIndexCode,
               m_currentLocation, MaskedUrl(location.playUrl).c_str(), LocalTimeText(start).c_str(),
               LocalTimeText(end).c_str(), ret);
  if (ret != 0) {
    // After a refused request the session is given up, so a later seek, rate change or pause
    // returns a state error and does not act on a stream that never started.
    CloseSession();
    if (m_debugWnd != 0) {
      TARROWEN_LOG(3, method, "%s回放 from %s-%s失败", m_backParam.cameraIndexCode, LocalTimeText(start).c_str(),
                   LocalTimeText(end).c_str());
      SendDebug(2, 8, "%s", "");
    }
    return PLUGIN_ERR_PLAYBACK;
  }
  SendDebug(0, 0, "回放监控点%s%s-%s取流请求成功", m_backParam.cameraIndexCode, LocalTimeText(start).c_str(),
            LocalTimeText(end).c_str());
  return PLUGIN_OK;
}

// Moves the open session without changing its address, with the end worked out as in StartPlayAt.
// Only a negative result is a failure here, while SendPlayRequest takes any nonzero result as one.
// On failure the session stays open.
int CTarrowen::SeekByTime(int time) {
  Lock hold(m_streamLock);
  if (m_session < 0) return PLUGIN_ERR_STATE;
  const VmsRecordLocation& location = m_locations.at(m_currentLocation);
  const int64_t end = std::min<int64_t>(m_request.endTime, location.end);
  const FENDROW_TIME from = StreamTime(time);
  const FENDROW_TIME to = StreamTime(static_cast<int>(end));
  const int ret = Fendrow_RandomPlayByAbs(m_session, &from, &to);
  TARROWEN_LOG(3, "CTarrowen::SeekByTime", "%s Fendrow_RandomPlayByAbs %s-%s, %d", m_backParam.cameraIndexCode,
               LocalTimeText(time).c_str(), LocalTimeText(end).c_str(), ret);
  if (ret < 0) return PLUGIN_ERR_STATE;
  const double rate = RateOf(m_speedIndex);
  TARROWEN_LOG(2, "CTarrowen::SeekByTime", "预览监控点%s请求定位到%s,取流速度%f倍速", m_backParam.cameraIndexCode,
               LocalTimeText(time).c_str(), rate);
  SendDebug(0, 0, "预览监控点%s请求定位到%s,取流速度%f倍速", m_backParam.cameraIndexCode, LocalTimeText(time).c_str(), rate);
  return PLUGIN_OK;
}

// Returns 1 only when it switched to another location. A 0 means either that the current location
// holds the time or that none does, so callers must not read it as proof of a recording.
int CTarrowen::FindLocationOfTime(int time) {
  auto current = m_locations.find(m_currentLocation);
  // The current location is tried first, so a time that several locations hold causes no switch.
  if (current != m_locations.end()) {
    const auto& segments = current->second.segments;
    if (std::any_of(segments.begin(), segments.end(), [&](const auto& s) { return Holds(s, time); })) return 0;
  }
  for (const auto& [number, location] : m_locations) {
    const auto& segments = location.segments;
    if (!std::any_of(segments.begin(), segments.end(), [&](const auto& s) { return Holds(s, time); })) continue;
    m_currentLocation = number;
    SendMsg(PLUGIN_MSG_LOCATION, number, nullptr);
    return 1;
  }
  return 0;
}

// Starts afresh, after moving to a location that holds the time. A time on or outside the edges of
// the location falls back to its begin: for 1000 to 5000, both 5000 and 6000 start at 1000.
int CTarrowen::Fun_PlayBack_StartPlay(int time) {
  Lock hold(m_streamLock);
  Fun_PlayBack_StopPlay();
  FindLocationOfTime(time);
  int start = time;
  auto it = m_locations.find(m_currentLocation);
  if (it != m_locations.end() && !(time > it->second.begin && time < it->second.end))
    start = static_cast<int>(it->second.begin);
  int used = 0;
  const int ret = StartPlayAt(start, used);
  SendMsg(PLUGIN_MSG_PLAYBACK_START, ret, &used);
  return ret;
}

int CTarrowen::Fun_PlayBack_SeekByTime(int time) {
  Lock hold(m_streamLock);
  // A new location or a time before the current request's start needs a full restart. The
  // restart's stop sets the speed index back to 3, so the index is saved first and applied again
  // once the new session exists. The result of the restart reaches the host through the message
  // that StartPlay sends.
  if (FindLocationOfTime(time) == 1 || time < m_lastStart) {
    const int speed = m_speedIndex;
    Fun_PlayBack_StartPlay(time);
    Fun_PlayBack_SpeedCtrl(speed);
    return PLUGIN_OK;
  }
  auto it = m_locations.find(m_currentLocation);
  if (it == m_locations.end()) return PLUGIN_ERR_STATE;
  // A time at or beyond the end is accepted but ignored, and the running stream stays where it is.
  if (time <= 0 || time >= it->second.end) return PLUGIN_OK;
  int used = 0;
  const int ret = StartPlayAt(time, used);
  SendMsg(PLUGIN_MSG_PLAY_TIME, used, nullptr);
  return ret;
}

// The speed and start are reset even with no session open, so each restart begins from the same
// state. The found locations and the current one are kept, and play can start again without a new
// query.
int CTarrowen::Fun_PlayBack_StopPlay() {
  Lock hold(m_streamLock);
  if (m_session >= 0) TARROWEN_LOG(2, "CTarrowen::Fun_PlayBack_StopPlay", "%s Fendrow_Stop", m_backParam.cameraIndexCode);
  CloseSession();
  m_speedIndex = 3;
  m_lastStart = 0;
  return PLUGIN_OK;
}

int CTarrowen::Fun_PlayBack_SpeedCtrl(int index) {
  Lock hold(m_streamLock);
  if (m_session < 0) return PLUGIN_ERR_STATE;
  const float rate = RateOf(index);
  const int ret = Fendrow_ChangeRate(m_session, rate);
  TARROWEN_LOG(3, "CTarrowen::Fun_PlayBack_SpeedCtrl", "%s Fendrow_ChangeRate %f", m_backParam.cameraIndexCode,
               static_cast<double>(rate));
  if (ret != 0) return PLUGIN_ERR_STATE;
  SendDebug(0, 0, "回放监控点%s取流速度改变为%f倍速", FieldText(m_request.decoderTag, sizeof m_request.decoderTag).c_str(),
            static_cast<double>(rate));
  // Stored only after the client accepted the rate, so a refused change leaves the index of the
  // rate still playing for a later restart.
  m_speedIndex = index;
  return PLUGIN_OK;
}

// The session, speed index and start stay as they are, which lets ResumeStream continue the same
// request.
int CTarrowen::Fun_PlayBack_PauseStream() {
  Lock hold(m_streamLock);
  if (m_session < 0) return PLUGIN_ERR_STATE;
  Fendrow_Pause(m_session);
  TARROWEN_LOG(3, "CTarrowen::Fun_PlayBack_PauseStream", "%s Fendrow_Pause", m_backParam.cameraIndexCode);
  SendDebug(0, 0, "预览监控点%s暂停取流", FieldText(m_request.decoderTag, sizeof m_request.decoderTag).c_str());
  return PLUGIN_OK;
}

int CTarrowen::Fun_PlayBack_ResumeStream() {
  Lock hold(m_streamLock);
  if (m_session < 0) return PLUGIN_ERR_STATE;
  Fendrow_Resume(m_session);
  TARROWEN_LOG(3, "CTarrowen::Fun_PlayBack_ResumeStream", "%s Fendrow_Resume", m_backParam.cameraIndexCode);
  SendDebug(0, 0, "预览监控点%s恢复取流", FieldText(m_request.decoderTag, sizeof m_request.decoderTag).c_str());
  return PLUGIN_OK;
}

// Takes the lowest-numbered location that has segments and meets the requested span, clips the
// span to it and makes it current. For a request of 1000 to 5000 and a location of 2000 to 4000
// the result is 2000 to 4000. When it returns false, from and to are either untouched or the
// unclipped request.
bool CTarrowen::ChooseDownloadSpan(const char* method, int64_t& from, int64_t& to) {
  for (int number = 0; number < 4; ++number) {
    auto it = m_locations.find(number);
    if (it == m_locations.end()) continue;
    const VmsRecordLocation& location = it->second;
    if (location.segments.empty()) {
      TARROWEN_LOG(5, method, "%s TryStartDownload Fail Segment Empty", m_backParam.cameraIndexCode);
      continue;
    }
    from = m_request.value224;
    to = m_request.value228;
    if (location.end < from || location.begin > to) continue;
    if (location.begin > from && location.begin < to) from = location.begin;
    if (location.end > from && location.end < to) to = location.end;
    m_currentLocation = number;
    return true;
  }
  return false;
}

// Downloads through the same session that playback uses, so a running playback is stopped by
// OpenSession. With no matching location it returns before any message is sent.
int CTarrowen::TryStartDownload() {
  const char* method = "CTarrowen::TryStartDownload";
  Lock hold(m_streamLock);
  TARROWEN_LOG(3, method, "%s TryStartDownload", m_backParam.cameraIndexCode);
  int64_t from = 0;
  int64_t to = 0;
  if (!ChooseDownloadSpan(method, from, to)) return PLUGIN_ERR_NO_RECORDING;
  int ret = PLUGIN_ERR_STATE;
  if (OpenSession(method)) {
    const VmsRecordLocation& location = m_locations.at(m_currentLocation);
    const TarrowenSettings settings = TarrowenSettings::Read();
    const FENDROW_TIME begin = StreamTime(static_cast<int>(from));
    const FENDROW_TIME end = StreamTime(static_cast<int>(to));
    ret = Fendrow_DownLoad(m_session, 0, location.playUrl.c_str(), "Fendrow", FENDROW_TRANSPORT_TCP,
                           settings.streamUser.c_str(), settings.streamPassword.c_str(), &begin, &end);
    TARROWEN_LOG(3, method, "%s Fendrow_DownLoad location %d url %s from %s-%s, ret %d", m_backParam.cameraIndexCode,
                 m_currentLocation, MaskedUrl(location.playUrl).c_str(), LocalTimeText(from).c_str(),
                 LocalTimeText(to).c_str(), ret);
    if (ret != 0) CloseSession();
  }
  // These three messages go out after a failure too; the host learns the outcome from ret in the
  // second one.
  SendMsg(PLUGIN_MSG_PLAY_TIME, static_cast<int>(to), nullptr);
  SendMsg(PLUGIN_MSG_PLAYBACK_START, ret, nullptr);
  SendMsg(PLUGIN_MSG_LOCATIONS, m_currentLocation, nullptr);
  return ret;
}
