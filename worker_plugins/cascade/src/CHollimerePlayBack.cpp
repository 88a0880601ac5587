// Playback of the found recordings through the gateway: by time over the
// whole found span or by file, its controls, and the download task.
#include <algorithm>
#include <cstdio>

#include "CHollimere.h"
#include "CWEMBARConnectMgr.h"
#include "GatewayTime.h"
#include "HollimereCallbacks.h"
#include "HollimereLog.h"
#include "HollimereText.h"
#include "stovrin/stovrin.h"

namespace {

using StreamLock = std::lock_guard<std::recursive_mutex>;

// An index into the table of GetSpeedText, where 6 gives "8".
constexpr int kFastestSpeed = 6;

}  // namespace

const char* CHollimere::GetSpeedText(int index) {
  // Each step doubles the speed and index 3 is normal speed, the value StopStreamLocked goes back
  // to. The bound in the next line must follow the length of this table.
  static const char* const kSpeeds[] = {"0.125", "0.25", "0.5", "1", "2", "4", "8"};
  return index >= 0 && index <= 6 ? kSpeeds[index] : "1";
}

// Starts playback from what the query found, at a time the host may choose. An unfinished query
// gives -1 without a start message, though a running stream has been stopped by then.
int CHollimere::AutoStartPlayBack(const Found& found) {
  StreamLock hold(m_streamLock);
  if (m_stream >= 0) StopStreamLocked();
  if (!found.done) return -1;
  int valid = 0;
  int time = 0;
  ClientPlugInPlayTimeCallBack playTime;
  {
    std::lock_guard<std::mutex> callbacks(m_callbackLock);
    // Copied so that the host's function runs without the callback lock; the stream lock is still
    // held during that call.
    playTime = m_playTimeCallback;
  }
  if (playTime != nullptr) playTime(&valid, &time);
  int64_t start = found.begin;
  // The start moves from the found begin to the query's begin and then to the host's time, if
  // these lie inside the span. With 100 to 200 found and a query from 150 it is 150; a valid host
  // time of 180 makes it 180, but one of 200 is ignored.
  if (found.begin <= found.queryBegin && found.queryBegin < found.end) start = found.queryBegin;
  if (valid != 0 && found.begin < time && time < found.end) start = time;
  int64_t used = 0;
  const int result = found.byFile ? PlayByFile(found, start) : PlayByTime(found, start, used);
  const int reported = static_cast<int>(used);
  // The start time goes along only when PlayByTime sent a new request. Playback by file leaves it
  // 0, so the host gets a null pointer.
  SendMsg(PLUGIN_MSG_PLAYBACK_START, result, reported != 0 ? &reported : nullptr);
  return result;
}

// Treats the found recordings as one span. The used time is set only for a new request and stays 0
// after a seek or an error.
int CHollimere::PlayByTime(const Found& found, int64_t t, int64_t& used) {
  used = 0;
  if (found.segments.empty()) return PLUGIN_ERR_NO_SEGMENT;
  const int64_t start = std::max(t, found.begin);
  // A running playback that covers the time is moved instead of restarted. With a stream begun at
  // 100 and a found end of 500, time 300 seeks, while time 50 lies before the stream and needs a
  // new request.
  if (m_stream >= 0 && !m_live && m_streamBegin <= start && start <= found.end) return SeekByTime(start);
  const int64_t end = std::min(found.queryEnd, found.end);
  used = start;
  // The request covers the whole span but names the first segment's file.
  return SendPlayRequestToWembar(found, start, end, found.segments.front().fileName);
}

int CHollimere::PlayByFile(const Found& found, int64_t t) {
  if (found.segments.empty()) return PLUGIN_ERR_NO_SEGMENT;
  // Zero stands for the start of the found recordings.
  const int64_t start = t != 0 ? t : found.begin;
  if (m_stream >= 0 && !m_live && m_streamBegin <= start && start <= m_currentSegment.end) return SeekByTime(start);
  auto it = std::find_if(found.segments.begin(), found.segments.end(),
                         [&](const PLAYBACK_SEGMENT_INFO& s) { return s.begin <= start && start < s.end; });
  if (it == found.segments.end()) return PLUGIN_ERR_NO_SEGMENT;
  // Survives the request below, because that one stops the old stream with StopRunningLocked,
  // which leaves the segment alone.
  m_currentSegment = *it;
  return SendPlayRequestToWembar(found, start, it->end, it->fileName);
}

int CHollimere::SendPlayRequestToWembar(const Found& found, int64_t begin, int64_t end, const char* fileName) {
  static constexpr char kMethod[] = "CHollimere::SendPlayRequestToWembar";
  CWEMBARConnectMgr* manager = CWEMBARConnectMgr::GetInstance();
  const std::string tag = Field(found.request.decoderTag, sizeof found.request.decoderTag);
  const bool workerDecodes = manager->IsDecoderOnlyGetStream(tag) == 1;
  const int configured = manager->GetTransMethod();
  // Must run before the login and the live flag change: the old stream is stopped with its own
  // login and with the call for its kind. It also gives back the old port before a new one is
  // taken.
  StopRunningLocked();
  m_login = found.login;
  m_live = false;
  m_playCamera = Field(found.request.indexCode, sizeof found.request.indexCode);

  CASC_PLAYBACK_REQ request;
  CopyText(request.indexCode, sizeof request.indexCode, m_playCamera);
  CopyText(request.decodeTag, sizeof request.decodeTag, tag);
  request.playWnd = workerDecodes ? 0 : static_cast<int32_t>(found.request.renderWnd);
  request.transport = workerDecodes ? configured : 0;
  if (request.transport == 0) {
    m_localPort = manager->TakeFreePort();
    CopyText(request.receiveAddress, sizeof request.receiveAddress, manager->GetLocalAddress());
    request.receivePort = m_localPort;
    // The test is on the window, so a request without a render window is treated like a stream the
    // worker decodes; the callback choice below does the same.
    if (request.playWnd == 0) CopyText(request.decodeTag, sizeof request.decodeTag, "quorvane");
  }
  const std::string from = GatewayTimeText(begin);
  const std::string to = GatewayTimeText(end);
  CopyText(request.beginTime, sizeof request.beginTime, from);
  CopyText(request.endTime, sizeof request.endTime, to);
  CopyText(request.fileName, sizeof request.fileName, fileName);
  request.msgCallback = CascMsgCallBack;
  if (request.playWnd == 0) request.streamCallback = CascStreamCallBack;
  request.user = m_handle;
  const int stream = CASC_StartPlayBackEx(m_login, &request);
  HOLLIMERE_LOG(3, kMethod, "CASC_StartPlayBackEx For PlayBack %s from %s to %s, retValue:%d", m_playCamera.c_str(),
                from.c_str(), to.c_str(), stream);
  // m_stream is still -1 here and m_streamBegin unchanged, so a later seek cannot take the refused
  // request for a running stream.
  if (stream < 0) {
    const std::string detail =
        request.transport == 1
            ? Format("iTransMethod TCP, iDownload %d, FileName %s ", request.download, request.fileName)
            : Format("iTransMethod UDP, decodeTag %s, RecvAddr %s:%d, PlayWnd %d, iDownload %d, FileName %s",
                     request.decodeTag, request.receiveAddress, request.receivePort, request.playWnd, request.download,
                     request.fileName);
    SendDebug(2, 8, Format("回放监控点%s联网网关取流%s-%s失败", m_playCamera.c_str(), from.c_str(), to.c_str()), detail);
    return PLUGIN_ERR_PLAYBACK;
  }
  m_stream = stream;
  SendDebug(0, 0, Format("回放监控点%s联网网关取流%s-%s成功", m_playCamera.c_str(), from.c_str(), to.c_str()));
  m_streamBegin = begin;
  return PLUGIN_OK;
}

// The running stream ends; the current segment and speed stay.
void CHollimere::StopRunningLocked() {
  if (m_stream >= 0) {
    if (m_live) {
      CASC_StopRealStreamEx(m_login, m_stream);
    } else {
      HOLLIMERE_LOG(3, "CHollimere::Fun_PlayBack_StopPlay", "Fun_PlayBack_StopPlay %d, streamHandle %d", m_login,
                    m_stream.load());
      CASC_StopPlayBackEx(m_login, m_stream);
    }
    m_stream = -1;
  }
  // Outside the stream test on purpose of the value: a port taken for a start that was refused is
  // returned here as well.
  if (m_localPort > 0) CWEMBARConnectMgr::GetInstance()->ReturnPort(m_localPort);
  m_localPort = -1;
}

// The full stop: it also forgets the segment and the speed, which StopRunningLocked keeps for a
// restart within the same playback.
void CHollimere::StopStreamLocked() {
  StopRunningLocked();
  m_currentSegment = PLAYBACK_SEGMENT_INFO();
  m_speedIndex = 3;
}

// Sends one command for the running playback. Callers that do not seek pass "0" as the seek time,
// and the caller checks that a stream runs.
int CHollimere::Control(const char* command, const char* speed, const char* seekTime) {
  CASC_PLAYBACK_CTRL control;
  CopyText(control.indexCode, sizeof control.indexCode, m_playCamera);
  CopyText(control.command, sizeof control.command, command);
  CopyText(control.speed, sizeof control.speed, speed);
  CopyText(control.seekTime, sizeof control.seekTime, seekTime);
  control.stream = m_stream;
  return CASC_StartPlayBackControlEx(m_login, &control);
}

int CHollimere::SeekByTime(int64_t t) {
  // PlayByTime and PlayByFile come here with this lock already held, which works because it is
  // recursive.
  StreamLock hold(m_streamLock);
  if (m_stream < 0 || m_live) return -1;
  const std::string seek = GatewayTimeText(t);
  const int result = Control("PLAY", "1", seek.c_str());
  HOLLIMERE_LOG(3, "CHollimere::SeekByTime", "%s CASC_StartPlayBackControlEx Seek Time %s, %d", m_playCamera.c_str(),
                seek.c_str(), result);
  if (result < 0) return -1;
  SendDebug(0, 0, Format("预览监控点%s请求定位到%s,取流速度%s倍速", m_playCamera.c_str(), seek.c_str(), "1"));
  return PLUGIN_OK;
}

int CHollimere::Fun_PlayBack_StartPlay(int time) {
  // Taken before the stream lock, since the query lock comes first wherever both are needed. The
  // copy then stays valid even if the query changes.
  const Found found = Snapshot();
  StreamLock hold(m_streamLock);
  int64_t start = found.begin;
  // Both ends are exclusive; any other time starts at the beginning of the found recordings.
  if (found.begin < time && time < found.end) start = time;
  int64_t used = 0;
  const int result = found.byFile ? PlayByFile(found, start) : PlayByTime(found, start, used);
  const int reported = static_cast<int>(used);
  SendMsg(PLUGIN_MSG_PLAYBACK_START, result, reported != 0 ? &reported : nullptr);
  return result;
}

int CHollimere::Fun_PlayBack_StopPlay() {
  StreamLock hold(m_streamLock);
  StopStreamLocked();
  return PLUGIN_OK;
}

int CHollimere::Fun_PlayBack_SpeedCtrl(int speed) {
  StreamLock hold(m_streamLock);
  if (m_stream < 0 || m_live) return -1;
  const char* text = GetSpeedText(speed);
  const int result = Control("PLAY", text, "0");
  HOLLIMERE_LOG(3, "CHollimere::Fun_PlayBack_SpeedCtrl", "%s SetWembarSpeed %s, %d", m_playCamera.c_str(), text, result);
  if (result != 0) return -1;
  SendDebug(0, 0, Format("回放监控点%s取流速度改变为%s倍速", m_playCamera.c_str(), text));
  // Kept only once the gateway has accepted it, so pause and resume repeat the speed that is
  // really in force. An index outside the table is sent as "1" and reads as "1" again later.
  m_speedIndex = speed;
  return PLUGIN_OK;
}

// A refused pause or resume is reported: the cell would show a state the
// stream does not have.
int CHollimere::Fun_PlayBack_PauseStream() {
  StreamLock hold(m_streamLock);
  if (m_stream < 0 || m_live) return -1;
  const int result = Control("PAUSE", GetSpeedText(m_speedIndex), "0");
  HOLLIMERE_LOG(3, "CHollimere::Fun_PlayBack_PauseStream", "%s PAUSE, %d", m_playCamera.c_str(), result);
  if (result != 0) return -1;
  SendDebug(0, 0, Format("预览监控点%s暂停取流", m_playCamera.c_str()));
  return PLUGIN_OK;
}

int CHollimere::Fun_PlayBack_ResumeStream() {
  StreamLock hold(m_streamLock);
  if (m_stream < 0 || m_live) return -1;
  // The speed from before the pause, as pausing does not change the index.
  const char* text = GetSpeedText(m_speedIndex);
  const int result = Control("PLAY", text, "0");
  HOLLIMERE_LOG(3, "CHollimere::Fun_PlayBack_ResumeStream", "%s PLAY %s, %d", m_playCamera.c_str(), text, result);
  if (result != 0) return -1;
  SendDebug(0, 0, Format("预览监控点%s恢复取流,速度%s倍速", m_playCamera.c_str(), text));
  return PLUGIN_OK;
}

int CHollimere::Fun_PlayBack_SeekByTime(int time) {
  const Found found = Snapshot();
  StreamLock hold(m_streamLock);
  // Times outside this range are ignored and count as success; the running stream goes on.
  if (time <= 0 || time >= found.end) return PLUGIN_OK;
  if (found.byFile) return PlayByFile(found, time);
  int64_t used = 0;
  const int result = PlayByTime(found, time, used);
  // Carries the start of a new request, or 0 when the running stream was merely moved. Playback by
  // file returns above without this message.
  SendMsg(PLUGIN_MSG_PLAY_TIME, static_cast<int>(used), nullptr);
  return result;
}

// Fits the wanted span into the found one and fetches it as a stream at the highest speed.
int CHollimere::TryStartDownload(const Found& found) {
  static constexpr char kMethod[] = "CHollimere::TryStartDownload";
  const std::string camera = Field(found.request.indexCode, sizeof found.request.indexCode);
  HOLLIMERE_LOG(3, kMethod, "%s TryStartDownload", camera.c_str());
  StreamLock hold(m_streamLock);
  if (found.segments.empty()) {
    HOLLIMERE_LOG(5, kMethod, "%s TryStartDownload Fail Segment Empty", camera.c_str());
    return -1;
  }
  int64_t b = found.request.value224;
  int64_t e = found.request.value228;
  // A partial overlap is trimmed at either end: with 1000 to 2000 found, 900 to 1500 becomes 1000
  // to 1500 and 1500 to 2500 becomes 1500 to 2000.
  if (b < found.begin && found.begin < e) b = found.begin;
  if (b < found.end && found.end < e) e = found.end;
  // A span wholly behind the recordings keeps its length and moves back to their end: 2500 to 2800
  // becomes 1700 to 2000. A longer one is cut at the found begin.
  if (found.end < b) {
    const int64_t length = e - b;
    e = found.end;
    b = std::max(e - length, found.begin);
  }
  // The mirror case, wholly before the recordings: 500 to 800 becomes 1000 to 1300.
  if (found.begin > e) {
    const int64_t length = e - b;
    b = found.begin;
    e = b + length;
  }
  // Ends the old stream while m_login still belongs to it.
  StopRunningLocked();
  m_login = found.login;
  m_live = false;
  m_playCamera = camera;
  CASC_PLAYBACK_REQ request;
  CopyText(request.indexCode, sizeof request.indexCode, camera);
  // Fixed for downloads whatever the configured method is, so no local port is taken here.
  request.transport = 1;
  const std::string from = GatewayTimeText(b);
  const std::string to = GatewayTimeText(e);
  CopyText(request.beginTime, sizeof request.beginTime, from);
  CopyText(request.endTime, sizeof request.endTime, to);
  CopyText(request.fileName, sizeof request.fileName, found.segments.front().fileName);
  request.msgCallback = CascMsgCallBack;
  request.streamCallback = CascStreamCallBack;
  request.user = m_handle;
  const int stream = CASC_StartPlayBackEx(m_login, &request);
  // Sent whether or not the start succeeded, so the host knows the end of the fitted span in both
  // cases.
  SendMsg(PLUGIN_MSG_PLAY_TIME, static_cast<int>(e), nullptr);
  if (stream < 0) {
    HOLLIMERE_LOG(3, kMethod, "CASC_StartPlayBackEx For Download %s from %s to %s Fail", camera.c_str(), from.c_str(),
                  to.c_str());
    SendMsg(PLUGIN_MSG_PLAYBACK_START, -1, nullptr);
    return -1;
  }
  m_stream = stream;
  m_streamBegin = b;
  // Needs m_stream to be set, since the speed call refuses without a stream. Its result is not
  // used: a refused speed leaves the download running at its former pace.
  Fun_PlayBack_SpeedCtrl(kFastestSpeed);
  return PLUGIN_OK;
}
