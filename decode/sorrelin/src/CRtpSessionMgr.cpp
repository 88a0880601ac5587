/*
 * Keeps the sessions in a map under one lock and runs the thread that scans them. The start calls
 * differ mainly in the mode they pass to StartSession: 0 live view, 1 playback, 2 download, 3
 * voice talk. Later calls find the session by id and work on it while lock_ is held, so the scan
 * cannot remove it meanwhile. Progress reports and time-outs on the thread need Init first;
 * Terminate stops the sessions and then the thread.
 */
#include "CRtpSessionMgr.h"

#include <unistd.h>

#include "PlugState.h"

namespace {
constexpr int kVoicePayloadMax = 1448;  // a 1460-byte packet less the header
std::unique_ptr<CRtpSessionMgr>& MgrSlot() {
  static std::unique_ptr<CRtpSessionMgr> manager;
  return manager;
}
}  // namespace

CRtpSessionMgr& SessionMgr() {
  auto& slot = MgrSlot();
  if (slot == nullptr) slot = std::make_unique<CRtpSessionMgr>();
  return *slot;
}

void DeleteSessionMgr() { MgrSlot().reset(); }

// Joins the thread too; destroying a std::thread that is still joinable ends the process.
CRtpSessionMgr::~CRtpSessionMgr() { Terminate(); }

int CRtpSessionMgr::Init() {
  quit_ = false;
  // A second call keeps the running thread. After Terminate has joined it, a new one is made.
  if (scanThread_.joinable()) return 0;
  try {
    scanThread_ = std::thread(&CRtpSessionMgr::ScanThread, this);
  } catch (...) {
    SetLastErr(SORRELIN_ERR_MANAGER_THREAD);
    return -1;
  }
  return 0;
}

void CRtpSessionMgr::ScanThread() {
  while (!quit_) {
    Scan();
    // Waits 30 x 100 ms = 3 s in short steps, so a quit is noticed after about 0.1 s instead of a
    // whole pause.
    for (int i = 0; i < 30; ++i) {
      if (quit_) return;
      usleep(100000);
    }
  }
}

void CRtpSessionMgr::Scan() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (it->second->IsTimeOut()) {
      it->second->Stop();
      // erase gives the next entry; the old iterator is no longer valid to step from.
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
}

int CRtpSessionMgr::StartSession(DB33_HWND window, int id, int user, int mode, const char* filePath, const char* sdp) {
  // Ids are cut to 16 bits, so 65541 and 5 name the same session, and the caller gets 5 back. A
  // key in use is refused and the session there stays as it is.
  const auto key = static_cast<uint16_t>(id);
  std::lock_guard<std::recursive_mutex> lock(lock_);
  if (sessions_.count(key) != 0) return -1;
  auto session = std::make_unique<CRtpSession>(key);
  if (session->Start(window, user, mode, filePath, sdp, mode == 3) != 0) return -1;
  sessions_.emplace(key, std::move(session));
  return key;
}

int CRtpSessionMgr::PreviewStart(DB33_HWND window, int id, int user) {
  const int result = StartSession(window, id, user, 0, nullptr, nullptr);
  QOR_LOG(1, "PreviewStart, session: %d, result: %d", static_cast<uint16_t>(id), result);
  return result;
}

int CRtpSessionMgr::PlayBackStart(DB33_HWND window, int id, int user, const char* sdp) {
  const int result = StartSession(window, id, user, 1, nullptr, sdp);
  QOR_LOG(1, "PlayBackStart, session: %d, result: %d", static_cast<uint16_t>(id), result);
  return result;
}

int CRtpSessionMgr::DownloadStart(int id, const char* filePath, int user, const char* sdp) {
  return StartSession(0, id, user, 2, filePath, sdp);
}

int CRtpSessionMgr::VoiceTalkStart(int id, int user) {
  const int result = StartSession(0, id, user, 3, nullptr, nullptr);
  QOR_LOG(1, "PreviewStart, session: %d, result: %d", static_cast<uint16_t>(id), result);
  return result;
}

void CRtpSessionMgr::Stop(int id) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  auto it = sessions_.find(static_cast<uint16_t>(id));
  if (it == sessions_.end()) return;
  it->second->Stop();
  sessions_.erase(it);
}

void CRtpSessionMgr::StopAll() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  for (auto& entry : sessions_) entry.second->Stop();
  sessions_.clear();
}

int CRtpSessionMgr::Terminate() {
  // StopAll lets go of lock_ before the join below. Joining with it held could hang, since Scan
  // needs the lock to finish its pass.
  StopAll();
  quit_ = true;
  if (scanThread_.joinable()) scanThread_.join();
  return 0;
}

int CRtpSessionMgr::VoiceDataSend(int id, uint16_t port, const char* ip, const uint8_t* data, int length) {
  if (ip == nullptr || data == nullptr || length <= 0) {
    QOR_LOG(1, "pDstIp == NULL || pData == NULL || len <= 0");
    return -1;
  }
  if (length > kVoicePayloadMax) return -1;
  return With(id, -1, [&](CRtpSession& s) { return s.SendData(port, ip, data, length); });
}

int CRtpSessionMgr::RecordStart(int id, const char* filePath) {
  return With(id, -1, [&](CRtpSession& s) { return s.RecordStart(filePath); });
}

void CRtpSessionMgr::RecordStop(int id) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  auto it = sessions_.find(static_cast<uint16_t>(id));
  // An unknown id is ignored here, without the error that With would set.
  if (it != sessions_.end()) it->second->RecordStop();
}

int CRtpSessionMgr::Pause(int id, bool pause) {
  return With(id, -1, [&](CRtpSession& s) {
    if (!s.PlayerInPlayback()) {
      SetLastErr(SORRELIN_ERR_NO_HANDLE);
      return -1;
    }
    s.SetPause(pause);
    // A session without a player holds its time-out only; a player that
    // refuses is reported.
    if (!s.HasPort()) return 0;
    return pause ? s.CQorPlayer::Pause() : s.Resume();
  });
}

int CRtpSessionMgr::With(int id, int unknownResult, const std::function<int(CRtpSession&)>& op, bool* found) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  auto it = sessions_.find(static_cast<uint16_t>(id));
  // Lets a caller tell an unknown id from an op that returned the same value, such as -1.
  if (found != nullptr) *found = it != sessions_.end();
  if (it == sessions_.end()) {
    SetLastErr(SORRELIN_ERR_NO_HANDLE);
    return unknownResult;
  }
  return op(*it->second);
}
