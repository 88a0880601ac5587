#include "CPlaybackCell.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "VellicorSettings.h"
#include "WorkerResults.h"
#include "codepage/codepage.h"
#include "protocol/WorkResultMsg.h"
#include "mirrel/mirrel.h"
#include "plugin/CallbackUserTable.h"

#define PLAYBACK_LOG(level, where, fmt, ...) \
  mirrel_write(level, "Vellicor", "<%d>\t<%s>," fmt, __LINE__, where __VA_OPT__(, ) __VA_ARGS__)

using PlaybackTable = CallbackUserTable<CPlaybackCell>;

namespace {

constexpr int kNoPlugin = 10004;
constexpr int kStreamLost = 12006;
constexpr int kPlayerFailed = 12000;
// "联网网关命令响应超时": the cascade gateway did not answer in time.
constexpr int kGatewayTimeout = 2701;
// The notice code of a stream that reached the end of the span it played:
// the playback ran out, nothing was lost.
constexpr int32_t kNoticeStreamEnd = 3;
// Playback keys are 100 + the cell's index.
constexpr int kFirstPlaybackKey = 100;
// Consecutive pictures further apart than this in stream time: a jump.
constexpr int kStampJumpMs = 3000;
// Pictures kept for frame steps once the user paused: the stream pauses
// when it has brought this many (half a second at 25 a second), and goes
// on for more when fewer than half are left.
constexpr size_t kStepAhead = 12;
// Pictures drawn that backward steps of a paused recording go back through
// before the recording is asked for again: a second at 25 a second.
constexpr size_t kStepBackPictures = 25;
// How long a rewind's stream may take, once asked for, to come back to
// the picture shown: it plays at most two seconds up to it.
constexpr int kRewindLimitMs = 10000;

}  // namespace

CPlaybackCell::CPlaybackCell(int key, CPluginSet& plugins)
    : m_key(key), m_plugins(plugins), m_handle(PlaybackTable::Add(this)) {
  m_video.SetPictureSizeHandler([this](int width, int height) {
    Post([width, height](CPlaybackCell& cell) { cell.OnPictureSize(width, height); });
  });
  m_video.SetStampHandler([this](int stampMs) { OnStamp(stampMs); });
  m_video.KeepShown(kStepBackPictures);
  m_video.SetKeptHandler([this](size_t kept) {
    // Pictures fetched again may reach the count several at once.
    if (kept >= kStepAhead) Post([kept](CPlaybackCell& cell) { cell.OnKept(kept); });
  });
  // The pictures of the stream asked for again count from its first, which
  // is of the time it was asked from.
  m_video.SetAheadHandler([this](bool released) {
    if (released) Post([](CPlaybackCell& cell) { cell.OnResumed(); });
  });
  m_video.SetRewoundHandler([this](int firstStamp, bool drawn) {
    if (drawn) {
      std::lock_guard<std::mutex> hold(m_timeLock);
      m_playBase = m_rewindStart;
      m_stampBase = firstStamp;
      m_lastStamp = -1;
    }
  });
  m_video.SetRewoundShownHandler([this] { Post([](CPlaybackCell& cell) { cell.OnRewound(); }); });
  m_file.SetPositionHandler([this](int second) {
    PostMessageA(m_resultWnd, WM_PLAYBACK_TIME, static_cast<WPARAM>(m_key - kFirstPlaybackKey), second);
  });
  // A clip that reached its size limit ends as if the user had stopped it.
  m_video.SetClipFullHandler([this] { Post([](CPlaybackCell& cell) { cell.EndClip(); }); });
  m_file.SetClipFullHandler([this] { Post([](CPlaybackCell& cell) { cell.EndClip(); }); });
}

CPlaybackCell::~CPlaybackCell() {
  Post([](CPlaybackCell& cell) { cell.Stop(true); });
  PlaybackTable::Remove(m_handle);
}

void CPlaybackCell::Post(std::function<void(CPlaybackCell&)> fn) {
  m_thread.Post([this, fn = std::move(fn)] { fn(*this); });
}

void CPlaybackCell::MsgCallBack(int msg, int param, const char* data, int user) {
  PlaybackTable::With(user, [&](CPlaybackCell& cell) { cell.OnMessage(msg, param, data); });
}

void CPlaybackCell::DataCallBack(int type, const void* data, int len, int user) {
  PlaybackTable::With(user, [&](CPlaybackCell& cell) {
    if (type == PLUGIN_DATA_MEDIA) cell.m_video.Input(data, len);
    if (type != PLUGIN_DATA_NOTICE || data == nullptr || len < 4) return;
    int32_t code = 0;
    std::memcpy(&code, data, sizeof code);
    if (code == kNoticeStreamEnd || cell.m_lost.exchange(true)) return;
    PLAYBACK_LOG(5, "CPlaybackCell::DataCallBack", "Cell %d: stream lost", cell.m_key.load());
    PostMessageA(cell.m_resultWnd, WM_PLAY_START_RESULT, static_cast<WPARAM>(cell.m_key.load()), kStreamLost);
  });
}

void CPlaybackCell::OnMessage(int msg, int param, const char* data) {
  // Sent once the lock is left: a client that answers it with a command to
  // this cell must not find the cell waiting for it.
  std::optional<RECORD_SEGMENT_INFO> send;
  {
    std::lock_guard<std::mutex> hold(m_reportLock);
    OnMessageLocked(msg, param, data, send);
  }
  if (send) SendCopyData(m_resultWnd, PLAY_COPYDATA_SEGMENT, &*send, sizeof *send);
}

void CPlaybackCell::OnMessageLocked(int msg, int param, const char* data, std::optional<RECORD_SEGMENT_INFO>& send) {
  if (msg == PLUGIN_MSG_SEGMENT && data != nullptr) {
    PLAYBACK_SEGMENT_INFO segment;
    std::memcpy(&segment, data, sizeof segment);
    const RECORD_SEGMENT_INFO record{m_key, static_cast<int32_t>(segment.begin), static_cast<int32_t>(segment.end),
                                     segment.recordType};
    {
      std::lock_guard<std::mutex> time(m_timeLock);
      if (m_recordType == 0) m_recordType = segment.recordType;
      if (m_recordBegin == 0 || static_cast<int>(segment.begin) < m_recordBegin)
        m_recordBegin = static_cast<int>(segment.begin);
    }
    if (m_collecting) {
      m_reports.segments.push_back(record);
    } else {
      send = record;
    }
  } else if (msg == PLUGIN_MSG_HISTORY_ANSWER && param == 1 && m_awaitFinal && !m_reports.final) {
    m_reports.final = true;
    if (m_awaiting) {
      m_awaiting = false;
      const int query = m_query;
      Post([query](CPlaybackCell& cell) { cell.SendFinalReports(query); });
    }
  } else if (msg == PLUGIN_MSG_PLAYBACK_START) {
    int start = 0;
    if (data != nullptr) std::memcpy(&start, data, sizeof start);
    if (m_restarting) {
      // A rewind's: the cell plays on paused, as the client knows it.
      if (start != 0) m_restartedAt = start;
      m_restartSeen = true;
      m_restartResult = param;
      return;
    }
    if (start != 0) SetPlayTime(start);
    if (m_collecting) {
      m_reports.playStarted = true;
      m_reports.playResult = param;
      m_reports.playStart = start;
    } else {
      ReportPlayStart(param, start);
    }
  }
}

void CPlaybackCell::SetPlayTime(int time) {
  std::lock_guard<std::mutex> hold(m_timeLock);
  m_playBase = time;
  m_stampBase = -1;
}

// The stamps count from the first picture after a start or move: the
// server's stream begins at the time asked for. A jump of the stamps is
// where a moved stream begins: pictures of the stream before may still be
// drawn just after the move, and then the count starts again at the jump.
void CPlaybackCell::OnStamp(int stampMs) {
  int time;
  {
    std::lock_guard<std::mutex> hold(m_timeLock);
    if (m_playBase == 0) return;
    const int last = m_lastStamp;
    m_lastStamp = stampMs;
    // A step back over a few pictures kept is no jump.
    const bool jumped = last >= 0 && (stampMs < last - kStampJumpMs || stampMs - last > kStampJumpMs);
    if (jumped && m_stampBase >= 0) {
      // Pictures of a short while before the jump were the stream before the
      // move; after a longer while the jump is the server's own and the
      // time goes on from what was shown.
      if (last - m_stampBase > kStampJumpMs) m_playBase = m_playTime;
      m_stampBase = stampMs;
    }
    if (m_stampBase < 0) m_stampBase = stampMs;
    time = m_playBase + (stampMs - m_stampBase) / 1000;
    if (time == m_playTime) return;
    m_playTime = time;
  }
  PostMessageA(m_resultWnd, WM_PLAYBACK_TIME, static_cast<WPARAM>(m_key - kFirstPlaybackKey), time);
}

void CPlaybackCell::ReportPlayStart(int result, int) {
  const int key = m_key;
  PLAYBACK_LOG(3, "CPlaybackCell::ReportPlayStart", "Cell %d playback started: %d", key, result);
  PostMessageA(m_resultWnd, WM_PLAY_START_RESULT, static_cast<WPARAM>(key), result);
  if (result != 0) return;
  int type;
  {
    std::lock_guard<std::mutex> hold(m_timeLock);
    type = m_recordType;
  }
  PostMessageA(m_resultWnd, WM_PLAYBACK_ACTIVE_TYPE, static_cast<WPARAM>(key), type);
}

void CPlaybackCell::OnPictureSize(int width, int height) {
  if (!m_video.IsOpen()) return;
  TellDrawing(m_videoWnd, m_drawing, true);
  PostMessageA(m_videoWnd, WM_VIDEO_SIZE, static_cast<WPARAM>(width), height);
}

void CPlaybackCell::EndDrawing() {
  m_video.Close();
  TellDrawing(m_videoWnd, m_drawing, false);
}

void CPlaybackCell::Release() {
  {
    std::lock_guard<std::mutex> hold(m_reportLock);
    m_collecting = m_awaitFinal = m_awaiting = false;
  }
  if (m_object != nullptr) {
    m_object->Fun_PlayBack_StopQuery();
    m_host->Destroy(m_object);
  }
  m_object = nullptr;
  m_host = nullptr;
}

int CPlaybackCell::QueryOn(CPluginHost& host, PLAYBACK_CAMERA_INFO& camera, HWND debugWnd, bool awaitFinal,
                           bool& awaiting, bool& finalCame) {
  awaiting = finalCame = false;
  m_object = host.Create();
  if (m_object == nullptr) return kNoPlugin;
  m_host = &host;
  m_object->Fun_SetMsgCallBack(MsgCallBack, m_handle);
  m_object->Fun_SetDataCallBack(DataCallBack, m_handle);
  m_object->Fun_SetPlayTimeCallBack(nullptr);
  m_object->Fun_SetDebugWnd(debugWnd);
  {
    std::lock_guard<std::mutex> hold(m_reportLock);
    m_reports = Reports();
    m_collecting = true;
    m_awaitFinal = awaitFinal;
    ++m_query;
  }
  const int result = m_object->Fun_PlayBack_StartQuery(&camera);
  std::lock_guard<std::mutex> hold(m_reportLock);
  if (result == 0 && m_awaitFinal) {
    if (!m_reports.final) {
      m_awaiting = awaiting = true;
      return result;
    }
    // The final answer came between the query's start and here (the
    // plug-in's thread answers as soon as the start lets go of its lock):
    // the cell delivers it as if it had waited for it.
    finalCame = true;
    return result;
  }
  m_collecting = false;
  return result;
}

void CPlaybackCell::PlayFile(const LOCAL_FILE_PLAY_INFO& info) {
  EndClip();
  m_file.Close();
  Release();
  EndDrawing();
  m_userPaused = m_syncHeld = m_filling = false;
  CancelRewind();
  m_resultWnd = info.resultWnd;
  m_videoWnd = info.videoWnd;
  m_indexCode.assign(info.indexCode, strnlen(info.indexCode, sizeof info.indexCode));
  const std::string path(info.filePath, strnlen(info.filePath, sizeof info.filePath));
  const int length = m_file.Open(path, m_videoWnd);
  const int key = m_key;
  PLAYBACK_LOG(3, "CPlaybackCell::PlayFile", "Cell %d file %s: length %d", key, path.c_str(), length);
  if (length < 0) {
    PostMessageA(m_resultWnd, WM_PLAY_START_RESULT, static_cast<WPARAM>(key), kPlayerFailed);
    return;
  }
  TellDrawing(m_videoWnd, m_drawing, true);
  PostMessageA(m_resultWnd, WM_PLAYBACK_FILE_LENGTH, static_cast<WPARAM>(MAKELONG(key, length)), 0);
  PostMessageA(m_resultWnd, WM_PLAY_START_RESULT, static_cast<WPARAM>(key), 0);
}

void CPlaybackCell::Start(const PLAYBACK_START_INFO& info, HWND debugWnd) {
  EndClip();
  m_file.Close();
  Release();
  EndDrawing();
  m_userPaused = m_syncHeld = m_filling = false;
  CancelRewind();
  m_speed = 3;
  m_speedLost = false;
  m_resultWnd = info.resultWnd;
  m_videoWnd = info.camera.renderWnd;
  m_indexCode.assign(info.camera.indexCode, strnlen(info.camera.indexCode, sizeof info.camera.indexCode));
  m_lost = false;
  {
    std::lock_guard<std::mutex> hold(m_timeLock);
    m_playBase = m_playTime = m_recordType = m_recordBegin = 0;
    m_askedBegin = info.camera.beginTime;
    m_stampBase = m_lastStamp = -1;
  }
  PLAYBACK_CAMERA_INFO camera = info.camera;
  int result = kPlayerFailed;
  bool awaiting = false;
  bool finalCame = false;
  if (m_video.Open(m_videoWnd)) {
    result = QueryOn(m_plugins.For(info.platformKind), camera, debugWnd, false, awaiting, finalCame);
    if (result == PLUGIN_ERR_CASCADE) {
      // The camera lies behind a cascade gateway: the hand-over block names
      // it, and the cascade plug-in logs in to the record's platform address.
      Release();
      const PLAY_STREAM_EXT& ext = camera.streamExt;
      if (ext.value0 != 0 && ext.value44 == 1) {
        std::snprintf(camera.serviceAddress, sizeof camera.serviceAddress, "%.*s",
                      static_cast<int>(strnlen(ext.text, sizeof ext.text)), ext.text);
        camera.servicePort = ext.value36;
      }
      CPluginHost& cascade = m_plugins.For(CPluginSet::kCascade);
      result = cascade.Ready() ? QueryOn(cascade, camera, debugWnd, true, awaiting, finalCame) : kNoPlugin;
    }
  }
  if (awaiting) {
    WatchFinalAnswer();
  } else if (finalCame) {
    int query = 0;
    {
      std::lock_guard<std::mutex> hold(m_reportLock);
      query = m_query;
    }
    SendFinalReports(query);
  } else {
    SendReports(result);
  }
}

// The cascade gateway's final answer has no time-out of its own: a gateway
// that never sends it would leave the cell without a query result. After
// the wait the cell reports the gateway's time-out code instead.
void CPlaybackCell::WatchFinalAnswer() {
  int query = 0;
  {
    std::lock_guard<std::mutex> hold(m_reportLock);
    query = m_query;
  }
  const int handle = m_handle;
  const int waitMs = ReadVellicorSettings().cascadeAnswerMs;
  std::thread([handle, query, waitMs] {
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    PlaybackTable::With(handle, [query](CPlaybackCell& cell) {
      cell.Post([query](CPlaybackCell& c) { c.OnFinalAnswerLate(query); });
    });
  }).detach();
}

void CPlaybackCell::OnFinalAnswerLate(int query) {
  {
    std::lock_guard<std::mutex> hold(m_reportLock);
    if (query != m_query || !m_awaitFinal || !m_awaiting) return;
  }
  const int key = m_key;
  PLAYBACK_LOG(5, "CPlaybackCell::OnFinalAnswerLate", "Cell %d: no final answer of the cascade gateway", key);
  Release();
  PostMessageA(m_resultWnd, WM_PLAY_RECORD_QUERY_RESULT, static_cast<WPARAM>(key), kGatewayTimeout);
  EndDrawing();
}

// The cascade query's final answer: with no segment the query found nothing.
void CPlaybackCell::SendFinalReports(int query) {
  Reports reports;
  {
    std::lock_guard<std::mutex> hold(m_reportLock);
    if (query != m_query || !m_awaitFinal) return;
    m_collecting = m_awaitFinal = false;
    reports = m_reports;
  }
  // With segments the plug-in starts the playback after its final answer.
  Deliver(reports.segments.empty() ? PLUGIN_ERR_NO_SEGMENT : PLUGIN_OK, reports, !reports.segments.empty());
}

void CPlaybackCell::SendReports(int queryResult) {
  Reports reports;
  {
    std::lock_guard<std::mutex> hold(m_reportLock);
    reports = m_reports;
  }
  Deliver(queryResult, reports, false);
}

void CPlaybackCell::Deliver(int queryResult, const Reports& reports, bool startComes) {
  const int key = m_key;
  const bool found = !reports.segments.empty();
  PLAYBACK_LOG(3, "CPlaybackCell::Start", "Cell %d: query %d, %d segments", key, queryResult,
               static_cast<int>(reports.segments.size()));
  PostMessageA(m_resultWnd, WM_PLAY_RECORD_QUERY_RESULT, static_cast<WPARAM>(key), found ? 1 : queryResult);
  for (const RECORD_SEGMENT_INFO& segment : reports.segments)
    SendCopyData(m_resultWnd, PLAY_COPYDATA_SEGMENT, &segment, sizeof segment);
  if (reports.playStarted) ReportPlayStart(reports.playResult, reports.playStart);
  if (reports.playStarted ? reports.playResult != 0 : !startComes) EndDrawing();
}

void CPlaybackCell::PlayFrom(int time) {
  if (m_object == nullptr) return;
  if (!m_video.IsOpen() && !m_video.Open(m_videoWnd)) return;
  m_lost = false;
  m_userPaused = m_filling = false;
  CancelRewind();
  m_video.Hold(false);
  m_object->Fun_PlayBack_StartPlay(time);
}

void CPlaybackCell::Seek(int value, int mode) {
  if (mode == 0) {
    m_file.Seek(value);
    return;
  }
  if (m_object == nullptr || (mode != 1 && mode != 2)) return;
  CancelRewind();
  int target = value;
  if (mode == 1) {
    std::lock_guard<std::mutex> hold(m_timeLock);
    target = m_playTime - value;
  }
  // A restart reports the time it really starts from, after this.
  SetPlayTime(target);
  // Paused, the pictures kept are of the time left: steps show the new one.
  m_video.ForgetShown();
  if (!m_userPaused) {
    // A resume may still wait for the picture after the one shown.
    m_video.Hold(false);
    m_object->Fun_PlayBack_SeekByTime(target);
    return;
  }
  m_video.Hold(true);
  m_video.AwaitMovedStream();
  // A time before the stream's start starts the stream again; the client
  // keeps a paused cell paused through a seek, and so does the cell: the
  // start is not reported, and the new stream, which plays, goes on until
  // the pictures for steps on are kept.
  {
    std::lock_guard<std::mutex> hold(m_reportLock);
    m_restarting = true;
    m_restartSeen = false;
    m_restartedAt = 0;
  }
  m_object->Fun_PlayBack_SeekByTime(target);
  bool restarted = false;
  int result = 0;
  int start = 0;
  {
    std::lock_guard<std::mutex> hold(m_reportLock);
    m_restarting = false;
    restarted = m_restartSeen;
    result = m_restartResult;
    start = m_restartedAt;
  }
  if (!restarted) {
    // A stream paused at the server goes on from the time sought, which it
    // was moved to, until the pictures for steps on are kept.
    if (!m_filling) {
      m_filling = true;
      m_object->Fun_PlayBack_ResumeStream();
    }
    return;
  }
  if (result != 0) {
    // A stream that cannot be had again is the client's to hear of.
    ReportPlayStart(result, start);
    return;
  }
  if (start != 0) SetPlayTime(start);
  m_filling = true;
}

void CPlaybackCell::Stop(bool forget) {
  EndClip();
  const bool played = m_object != nullptr || m_file.IsOpen();
  CancelRewind();
  m_file.Close();
  if (forget) {
    Release();
  } else if (m_object != nullptr) {
    m_object->Fun_PlayBack_StopPlay();
  }
  EndDrawing();
  if (played) PostMessageA(m_resultWnd, WM_PLAY_CELL_REDRAW, static_cast<WPARAM>(m_key.load()), 0);
}

void CPlaybackCell::HoldForSync(bool hold) {
  if (hold == m_syncHeld || m_userPaused) return;
  m_syncHeld = hold;
  m_file.Pause(hold);
  if (m_object == nullptr) return;
  if (hold) {
    m_object->Fun_PlayBack_PauseStream();
  } else {
    m_object->Fun_PlayBack_ResumeStream();
  }
}

// A pause the user asked for stops the picture at once, while the stream
// goes on until it has brought the pictures the frame steps show. Steps on
// beyond them ask for the recording again (FetchAhead): a stream paused at
// the server resumes from where the stream client thinks it was, which may
// repeat or skip a picture.
void CPlaybackCell::Pause(bool pause) {
  // A pause again of a cell paused already (the client may take a cell for
  // playing once more when its start is reported after the pause) changes
  // nothing: the pictures kept for the steps stay, and so does the stream.
  if (pause && m_userPaused) return;
  m_userPaused = pause;
  m_syncHeld = false;
  m_file.Pause(pause);
  if (m_object == nullptr) return;
  const bool filling = m_filling;
  m_filling = pause;
  // The stream asked for again for the steps may be behind the picture
  // shown: the recording plays on from the picture after it, which the
  // picture held stays until.
  const bool refetched = m_refetched && !pause && m_video.ShownStamp().has_value();
  m_refetched = false;
  if (!refetched) m_video.Hold(pause);
  if (pause) return;
  CancelRewind();
  if (refetched) {
    // At another speed once it reached that picture: a rate change moves the
    // stream to where the stream client reckons it is.
    FetchAhead(true);
    return;
  }
  // The plug-in sees every pause and resume the user asked for, in order.
  if (filling) m_object->Fun_PlayBack_PauseStream();
  m_object->Fun_PlayBack_ResumeStream();
  if (m_speedLost) {
    m_speedLost = false;
    m_object->Fun_PlayBack_SpeedCtrl(m_speed);
  }
}

void CPlaybackCell::OnKept(size_t kept) {
  if (kept < kStepAhead || !m_filling || !m_userPaused || m_object == nullptr) return;
  m_filling = false;
  m_object->Fun_PlayBack_PauseStream();
}

void CPlaybackCell::Speed(int index) {
  m_file.Speed(index);
  m_speed = index;
  m_speedLost = false;
  if (m_object != nullptr) m_object->Fun_PlayBack_SpeedCtrl(index);
}

void CPlaybackCell::FrameStep(bool forward) {
  const int key = m_key;
  if (m_file.IsOpen()) {
    // The player pauses the file and steps it either way.
    m_userPaused = true;
    m_syncHeld = false;
    m_file.Step(forward);
    return;
  }
  if (!m_userPaused || m_object == nullptr) {
    PLAYBACK_LOG(3, "CPlaybackCell::FrameStep", "Cell %d: no step (forward %d, paused %d)", key, forward ? 1 : 0,
                 m_userPaused ? 1 : 0);
    return;
  }
  if (m_rewinding) {
    m_waitingSteps.push_back(forward);
    return;
  }
  if (!forward) {
    if (!m_video.StepBack() && !RewindFromServer())
      PLAYBACK_LOG(3, "CPlaybackCell::FrameStep", "Cell %d: no picture kept to step back to", key);
    return;
  }
  if (m_video.Step() >= kStepAhead / 2 || m_filling || m_aheadEnd) return;
  FetchAhead();
}

void CPlaybackCell::FetchAhead(bool resume) {
  const int key = m_key;
  int64_t lastMs = -1;
  int playBase = 0;
  int stampBase = -1;
  {
    std::lock_guard<std::mutex> hold(m_timeLock);
    playBase = m_playBase;
    stampBase = m_stampBase;
  }
  const std::optional<int> last = playBase != 0 && stampBase >= 0 ? m_video.BeginAhead(resume) : std::nullopt;
  if (!last && resume) {
    m_video.Hold(false);
    m_object->Fun_PlayBack_ResumeStream();
    return;
  }
  if (!last) {
    // No picture of a known time (a seek, its first not drawn yet): the
    // stream goes on from where it was paused, the time asked for.
    m_filling = true;
    m_object->Fun_PlayBack_ResumeStream();
    return;
  }
  lastMs = static_cast<int64_t>(playBase) * 1000 + (*last - stampBase);
  // Half a picture's time at 25 a second: the picture after the last one
  // is not before the whole second of this.
  constexpr int64_t kSlackMs = 20;
  const int from = static_cast<int>((lastMs + kSlackMs) / 1000);
  PLAYBACK_LOG(3, "CPlaybackCell::FrameStep", "Cell %d: the recording again from %d for the pictures after %lld ms on",
               key, from, static_cast<long long>(lastMs - static_cast<int64_t>(from) * 1000));
  const int fetch = ++m_rewind;
  int start = from;
  const int result = RestartQuietly(from, start);
  if (result != 0) {
    PLAYBACK_LOG(5, "CPlaybackCell::FrameStep", "Cell %d: the recording cannot be had again: %d", key, result);
    m_video.EndRewind();
    if (resume) m_video.Hold(false);
    m_filling = false;
    m_aheadEnd = true;
    PostMessageA(m_resultWnd, WM_PLAY_START_RESULT, static_cast<WPARAM>(key), result);
    return;
  }
  // Its pictures after the last one kept are kept until enough of them pause it.
  m_filling = !resume;
  m_refetched = !resume;
  m_speedLost = m_speed != 3;
  m_video.SetAheadFirst(stampBase + (start - playBase) * 1000);
  CheckLater(fetch, &CPlaybackCell::OnAheadLate);
}

void CPlaybackCell::CheckLater(int rewind, void (CPlaybackCell::*late)(int)) {
  const int handle = m_handle;
  std::thread([handle, rewind, late] {
    std::this_thread::sleep_for(std::chrono::milliseconds(kRewindLimitMs));
    PlaybackTable::With(handle, [rewind, late](CPlaybackCell& cell) {
      cell.Post([rewind, late](CPlaybackCell& c) { (c.*late)(rewind); });
    });
  }).detach();
}

void CPlaybackCell::OnResumed() {
  if (!m_speedLost || m_userPaused || m_object == nullptr) return;
  m_speedLost = false;
  m_object->Fun_PlayBack_SpeedCtrl(m_speed);
}

// The recording ended before a picture after the last one kept.
void CPlaybackCell::OnAheadLate(int fetch) {
  if (fetch != m_rewind || m_rewinding || !m_video.Gathering()) return;
  PLAYBACK_LOG(3, "CPlaybackCell::FrameStep", "Cell %d: the recording brought no picture after the last one kept",
               m_key.load());
  m_video.EndRewind();
  m_aheadEnd = true;
  if (!m_userPaused) m_video.Hold(false);
}

int CPlaybackCell::RestartQuietly(int from, int& start) {
  {
    std::lock_guard<std::mutex> hold(m_reportLock);
    m_restarting = true;
    m_restartedAt = from;
  }
  // Stopped first, so that what comes after is the stream asked for now.
  m_object->Fun_PlayBack_StopPlay();
  m_video.NewStream();
  const int result = m_object->Fun_PlayBack_StartPlay(from);
  std::lock_guard<std::mutex> hold(m_reportLock);
  m_restarting = false;
  start = m_restartedAt;
  return result;
}

bool CPlaybackCell::Capture(const std::string& path, bool bmp, int& width, int& height) {
  return m_file.IsOpen() ? m_file.Capture(path, bmp, width, height) : m_video.Capture(path, bmp, width, height);
}

bool CPlaybackCell::StartClip(const std::string& path, int64_t maxBytes, int32_t begin, const SNAP_FILE_INFO& file,
                              HWND resultWnd) {
  EndClip();
  const bool started = m_file.IsOpen() ? m_file.StartClip(path, maxBytes) : m_video.StartClip(path, maxBytes);
  if (!started) return false;
  m_clipping = true;
  m_clipBegin = begin;
  m_clipFile = file;
  m_clipResultWnd = resultWnd;
  return true;
}

void CPlaybackCell::EndClip() {
  if (!m_clipping) return;
  m_clipping = false;
  const bool written = m_file.IsOpen() ? m_file.StopClip() : m_video.StopClip();
  const int key = m_key;
  if (!written) {
    PLAYBACK_LOG(5, "CPlaybackCell::EndClip", "Cell %d: nothing went into the clip %s", key, m_clipFile.fileName);
    return;
  }
  if (m_clipResultWnd == 0) return;
  SNAP_FILE_INFO file = m_clipFile;
  file.beginTime = m_clipBegin;
  file.endTime = static_cast<int32_t>(std::time(nullptr));
  codepage::CopyField(file.camera, m_indexCode);
  SendCopyData(m_clipResultWnd, PLAY_COPYDATA_SNAPFILE, &file, sizeof file);
}

bool CPlaybackCell::RewindFromServer() {
  const int key = m_key;
  const std::optional<int> stamp = m_video.ShownStamp();
  if (!stamp) return false;
  int64_t shownMs = 0;
  int first = 0;
  {
    std::lock_guard<std::mutex> hold(m_timeLock);
    if (m_playBase == 0 || m_stampBase < 0) return false;
    shownMs = static_cast<int64_t>(m_playBase) * 1000 + (*stamp - m_stampBase);
    first = std::max(m_askedBegin, m_recordBegin);
  }
  // Half a picture's time at 25 a second.
  constexpr int64_t kSlackMs = 20;
  const int from = std::max(first, static_cast<int>((shownMs - 1000) / 1000));
  if (static_cast<int64_t>(from) * 1000 > shownMs - kSlackMs) {
    PLAYBACK_LOG(3, "CPlaybackCell::FrameStep", "Cell %d: the picture shown is the recording's first", key);
    return true;
  }
  if (!m_video.BeginRewind()) return false;
  PLAYBACK_LOG(3, "CPlaybackCell::FrameStep", "Cell %d: the recording again from %d up to %lld ms after it", key, from,
               static_cast<long long>(shownMs - static_cast<int64_t>(from) * 1000));
  m_rewinding = true;
  m_aheadEnd = false;
  const int rewind = ++m_rewind;
  int start = from;
  const int result = RestartQuietly(from, start);
  if (result != 0) {
    PLAYBACK_LOG(5, "CPlaybackCell::FrameStep", "Cell %d: the recording cannot be had again: %d", key, result);
    CancelRewind();
    m_filling = false;
    PostMessageA(m_resultWnd, WM_PLAY_START_RESULT, static_cast<WPARAM>(key), result);
    return true;
  }
  // The new stream plays at the normal speed; its pictures after the one
  // shown are kept until enough of them pause it.
  m_filling = true;
  m_refetched = true;
  m_speedLost = m_speed != 3;
  {
    std::lock_guard<std::mutex> hold(m_timeLock);
    m_rewindStart = start;
  }
  m_video.SetRewindBefore(static_cast<int>(shownMs - static_cast<int64_t>(start) * 1000));
  CheckLater(rewind, &CPlaybackCell::OnRewindLate);
  return true;
}

void CPlaybackCell::OnRewound() {
  if (!m_rewinding) return;
  m_rewinding = false;
  // Steps asked for meanwhile, until one of them rewinds again.
  while (!m_rewinding && !m_waitingSteps.empty()) {
    const bool forward = m_waitingSteps.front();
    m_waitingSteps.pop_front();
    FrameStep(forward);
  }
}

void CPlaybackCell::OnRewindLate(int rewind) {
  if (rewind != m_rewind || !m_rewinding) return;
  PLAYBACK_LOG(5, "CPlaybackCell::FrameStep", "Cell %d: the recording asked for again did not come back to the picture",
               m_key.load());
  CancelRewind();
}

void CPlaybackCell::CancelRewind() {
  m_video.EndRewind();
  m_rewinding = false;
  m_aheadEnd = false;
  ++m_rewind;
  m_waitingSteps.clear();
}

void CPlaybackCell::SetDebugWnd(HWND wnd) {
  if (m_object != nullptr) m_object->Fun_SetDebugWnd(wnd);
}
