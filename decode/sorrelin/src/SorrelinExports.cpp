// The exported functions and their ordinal table.
#include <cstdio>
#include <ctime>
#include <string>

#include "CLocalFileMgr.h"
#include "CRtpSessionMgr.h"
#include "PlugState.h"
#include "PluginFolder.h"
#include "winapi/exports.h"

namespace {

using PlayerOp = std::function<int(CQorPlayer&)>;

// Local file first, then the session. The session is asked only when no
// local file has the handle, so a real failure keeps its last error.
int LocalThenSession(int32_t handle, const PlayerOp& op) {
  bool found = false;
  const int result = CLocalFileMgr::Instance().With(handle, -1, op, &found);
  if (found) return result;
  return SessionMgr().With(handle, -1, [&](CRtpSession& s) { return op(s); });
}

// Mirror of LocalThenSession: for a handle number known to both managers, the session answers.
int SessionThenLocal(int32_t handle, const PlayerOp& op) {
  bool found = false;
  const int result = SessionMgr().With(handle, -1, [&](CRtpSession& s) { return op(s); }, &found);
  if (found) return result;
  return CLocalFileMgr::Instance().With(handle, -1, op);
}

// Fixed-width local time, so 5 March 2024 at 07:08:09 gives "20240305070809". tm counts years from
// 1900 and months from 0, hence the two additions.
std::string TimeStamp() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[32];
  snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
           local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

// Each successful call adds one to refCount and needs its own media_terminate. The log and
// configuration steps run on every call, so a repeated call opens another log file and reads the
// settings again; the session manager is started only while the count is zero.
int32_t media_init(void) {
  const PluginFolder folder = FindPluginFolder();
  if (!folder.logFolder.empty()) {
    if (!MakeFolder(folder.logFolder)) {
      // This call has not selected its file writer yet, so the line goes to the writer still in
      // use, or to the console.
      writeLogLine(4, "", __FILE__, __func__, __LINE__, "Failed to access and make diretory [%s]",
                   folder.logFolder.c_str());
      return -1;
    }
    const std::string logFile = folder.logFolder + "/sorrelin_" + TimeStamp() + ".log";
    // Mode 3 wraps the file at 20971520 bytes, which is 20 MiB. The settings only point into
    // logFile, so that string must outlive the call below.
    const LogWriterSettings settings{logFile.c_str(), 3, 20971520};
    // A log file that cannot be opened does not stop the start-up; later lines fall back to the
    // console.
    if (selectLogWriter(LOG_WRITER_FILE, &settings) == 0) writeFuncEntry("media_init");
    QOR_LOG(1, "init log sdk");
  }
  if (!folder.configFile.empty()) {
    // Read before the line below, so the new Log value already decides whether the document text
    // is logged.
    const std::string doc = Plug().config.Read(folder.configFile);
    QOR_LOG(1, "config info: %s", doc.c_str());
  }
  if (Plug().refCount == 0 && SessionMgr().Init() != 0) return -1;
  ++Plug().refCount;
  return 0;
}

// Returns the number of users left: with two open, the first call gives 1 and the second 0. A call
// without a matching media_init gives -1. Sessions and local files are stopped only for the last
// user, before the count drops.
int32_t media_terminate(void) {
  PlugState& plug = Plug();
  if (plug.refCount == 0) return -1;
  if (plug.refCount == 1) {
    DeleteSessionMgr();
    CLocalFileMgr::Instance().StopAll();
  }
  return --plug.refCount;
}

int32_t get_lasterror(void) { return Plug().lastError; }
// The comma expression stores the pointer and then yields 0. The pointer is atomic, so it can be
// replaced while another thread reads it.
int32_t set_msgcbf(SORRELIN_MSG_CBF callback) { return Plug().msgCbf = callback, 0; }
int32_t set_streamcbf(SORRELIN_STREAM_CBF callback) { return Plug().streamCbf = callback, 0; }

// Refused with -1 while YUVBack is 0 in the configuration; this refusal leaves the last error as
// it was.
int32_t set_videodatacbf(int32_t handle, SORRELIN_FRAME_CBF callback) {
  if (Plug().config.yuvBack == 0) return -1;
  return SessionThenLocal(handle, [&](CQorPlayer& p) { return p.SetDecCallBack(callback); });
}

int32_t stop_all(void) { return SessionMgr().StopAll(), 0; }

int32_t preview_start(uint32_t wnd, int32_t session, int32_t user) {
  return SessionMgr().PreviewStart(wnd, session, user);
}
int32_t preview_stop(int32_t session) {
  SessionMgr().Stop(session);
  // The number is logged as 16 bits, so session 65537 appears as 1.
  QOR_LOG(1, "PreviewStop, session: %d", static_cast<uint16_t>(session));
  return 0;
}
// The unnamed fourth parameter is accepted but has no effect.
int32_t playback_start(uint32_t wnd, int32_t session, const char* sdp, int32_t, int32_t user) {
  return SessionMgr().PlayBackStart(wnd, session, user, sdp);
}
int32_t playback_stop(int32_t session) {
  SessionMgr().Stop(session);
  QOR_LOG(1, "PlayBackStop, session: %d", static_cast<uint16_t>(session));
  return 0;
}

// The result is dropped, so the caller learns nothing of a failure; playspeed_set makes the same
// session call and returns the result.
void set_playbackspeed(int32_t session, int32_t level) {
  SessionMgr().With(session, -1, [&](CRtpSession& s) { return s.SetBackPlayedSpeed(level); });
}

int32_t download_start(int32_t session, const char* sdp, const char* filePath, int32_t user) {
  return SessionMgr().DownloadStart(session, filePath, user, sdp);
}
void download_stop(int32_t session) { SessionMgr().Stop(session); }
int32_t record_start(int32_t session, const char* filePath) { return SessionMgr().RecordStart(session, filePath); }
void record_stop(int32_t session) { SessionMgr().RecordStop(session); }
int32_t voiceTalk_start(int32_t session, int32_t user) { return SessionMgr().VoiceTalkStart(session, user); }
int32_t voiceTalk_stop(int32_t session) {
  SessionMgr().Stop(session);
  QOR_LOG(1, "VoiceTalkStop, session: %d", static_cast<uint16_t>(session));
  return 0;
}
int32_t voiceData_send(int32_t session, uint16_t port, const char* ip, const uint8_t* data, int32_t length) {
  return SessionMgr().VoiceDataSend(session, port, ip, data, length);
}

int32_t playlocal_start(uint32_t wnd, const char* fileName, int32_t user) {
  return CLocalFileMgr::Instance().Start(wnd, fileName, user);
}
void playlocal_stop(int32_t handle) { CLocalFileMgr::Instance().Stop(handle); }
// The file time functions ask the local files only and never turn to the sessions.
int32_t fileplaytotaltime_get(int32_t handle) {
  return CLocalFileMgr::Instance().With(handle, -1, [](CQorPlayer& p) { return p.FileTime(); });
}
int32_t fileplaycurtime_get(int32_t handle) {
  return CLocalFileMgr::Instance().With(handle, -1, [](CQorPlayer& p) { return p.PlayedTime(); });
}
int32_t fileplaycurtime_set(int32_t handle, int32_t seconds) {
  return CLocalFileMgr::Instance().With(handle, -1, [&](CQorPlayer& p) { return p.SetPlayedTime(seconds); });
}

// LocalThenSession does not fit here, because a local file takes SetPlayedSpeed while a session
// takes SetBackPlayedSpeed.
int32_t playspeed_set(int32_t handle, int32_t level) {
  bool found = false;
  const int result = CLocalFileMgr::Instance().With(
      handle, -1, [&](CQorPlayer& p) { return p.SetPlayedSpeed(level); }, &found);
  if (found) return result;
  return SessionMgr().With(handle, -1, [&](CRtpSession& s) { return s.SetBackPlayedSpeed(level); });
}

// A local file that is found decides the result, even with -1. Otherwise the session manager
// handles it, where true pauses and false, as passed by play_resume, resumes.
int32_t play_pause(int32_t handle) {
  bool found = false;
  const int result = CLocalFileMgr::Instance().With(handle, -1, [](CQorPlayer& p) { return p.Pause(); }, &found);
  return found ? result : SessionMgr().Pause(handle, true);
}
int32_t play_resume(int32_t handle) {
  bool found = false;
  const int result = CLocalFileMgr::Instance().With(handle, -1, [](CQorPlayer& p) { return p.Resume(); }, &found);
  return found ? result : SessionMgr().Pause(handle, false);
}

int32_t sound_play(int32_t handle) {
  return LocalThenSession(handle, [](CQorPlayer& p) { return p.SoundPlay(); });
}
int32_t sound_stop(int32_t handle) {
  return LocalThenSession(handle, [](CQorPlayer& p) { return p.SoundStop(); });
}
// Makes the same player call as set_audio_volume but looks in the other order. For a handle known
// to both managers this one reaches the local file and the other one the session.
int32_t volume_set(int32_t handle, uint16_t volume) {
  return LocalThenSession(handle, [&](CQorPlayer& p) { return p.SetAudioVolume(volume); });
}
int32_t set_audio_volume(int32_t handle, int32_t volume) {
  return SessionThenLocal(handle, [&](CQorPlayer& p) { return p.SetAudioVolume(volume); });
}
int32_t picture_capture(int32_t handle, const char* filePath, int32_t type) {
  return SessionThenLocal(handle, [&](CQorPlayer& p) { return p.CapturePicture(filePath, type); });
}

// Unlike the lookups above, a local file that is found but gives 0 still passes the handle on to
// the sessions. A session that is not in playback sets the no-handle error and gives 0.
int32_t play_getspecialdata(int32_t handle) {
  bool found = false;
  const int value =
      CLocalFileMgr::Instance().With(handle, 0, [](CQorPlayer& p) { return p.GetSpecialData(); }, &found);
  if (found && value != 0) return value;
  return SessionMgr().With(handle, 0, [](CRtpSession& s) {
    if (s.PlayerInPlayback()) return s.GetSpecialData();
    SetLastErr(SORRELIN_ERR_NO_HANDLE);
    return 0;
  });
}

// Works like play_getspecialdata with -1 as the empty answer: a local file whose reset fails also
// passes the handle on to the sessions.
int32_t play_resetsourcebuffer(int32_t handle) {
  bool found = false;
  const int result =
      CLocalFileMgr::Instance().With(handle, -1, [](CQorPlayer& p) { return p.ResetSourceBuffer(); }, &found);
  if (found && result != -1) return result;
  return SessionMgr().With(handle, -1, [](CRtpSession& s) {
    if (s.PlayerInPlayback()) return s.ResetSourceBuffer();
    SetLastErr(SORRELIN_ERR_NO_HANDLE);
    return -1;
  });
}

}  // extern "C"
#pragma GCC visibility pop

// Ties each exported function to a fixed number, from 2 to 35 without a gap. Callers that import
// by number depend on these, so a new function needs a new number and must not shift the others.
KAVREL_ORDINAL_TABLE(
    KAVREL_ORDINAL(2, download_start), KAVREL_ORDINAL(3, download_stop), KAVREL_ORDINAL(4, fileplaycurtime_get),
    KAVREL_ORDINAL(5, fileplaycurtime_set), KAVREL_ORDINAL(6, fileplaytotaltime_get), KAVREL_ORDINAL(7, get_lasterror),
    KAVREL_ORDINAL(8, media_init), KAVREL_ORDINAL(9, media_terminate), KAVREL_ORDINAL(10, picture_capture),
    KAVREL_ORDINAL(11, play_getspecialdata), KAVREL_ORDINAL(12, play_pause), KAVREL_ORDINAL(13, play_resetsourcebuffer),
    KAVREL_ORDINAL(14, play_resume), KAVREL_ORDINAL(15, playback_start), KAVREL_ORDINAL(16, playback_stop),
    KAVREL_ORDINAL(17, playlocal_start), KAVREL_ORDINAL(18, playlocal_stop), KAVREL_ORDINAL(19, playspeed_set),
    KAVREL_ORDINAL(20, preview_start), KAVREL_ORDINAL(21, preview_stop), KAVREL_ORDINAL(22, record_start),
    KAVREL_ORDINAL(23, record_stop), KAVREL_ORDINAL(24, set_audio_volume), KAVREL_ORDINAL(25, set_msgcbf),
    KAVREL_ORDINAL(26, set_playbackspeed), KAVREL_ORDINAL(27, set_streamcbf), KAVREL_ORDINAL(28, set_videodatacbf),
    KAVREL_ORDINAL(29, sound_play), KAVREL_ORDINAL(30, sound_stop), KAVREL_ORDINAL(31, stop_all),
    KAVREL_ORDINAL(32, voiceData_send), KAVREL_ORDINAL(33, voiceTalk_start), KAVREL_ORDINAL(34, voiceTalk_stop),
    KAVREL_ORDINAL(35, volume_set))
