// The buffer lock is one for all wall playbacks of the process; the
// buffer's own lock is only ever taken inside it. A full buffer holds the
// writer back until the push thread made room (or the playback stopped):
// emptying it would cut the stream in the middle of a picture group.
#include "pendrova/CTvwallPlayBack.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "druvex/Druvex.h"
#include "mirrel/mirrel.h"
#include "pargoss_playctrl/PPlay.h"

namespace {

// Guards the buffer_ pointer as well as what it points to, so it must be held for each use of
// either.
std::mutex g_bufferLock;
// Shared by all playbacks, so a wake-up may be meant for another one. Waiters therefore test their
// own condition again, and notifiers must use notify_all.
std::condition_variable g_bufferRoom;
constexpr const char* kFile = "CTvwallPlayBack.cpp";

}  // namespace

CTvwallPlayBack::CTvwallPlayBack(Periods periods) : link_(periods.keepAliveMs), periods_(periods) {}

// The stop comes first because ending the push decode still needs the login. Fini is called
// separately since a login can exist without a finished Init, in which case StopPlayBack returns
// at once.
CTvwallPlayBack::~CTvwallPlayBack() {
  StopPlayBack();
  Fini();
}

bool CTvwallPlayBack::Init(const std::string& address, int port, const std::string& user,
                           const std::string& password, int channel) {
  channel_ = channel;
  // The literal text null for both user and password selects the raw link, which needs no login.
  // If just one of them is null, the device login is used.
  if (user == "null" && password == "null") {
    raw_ = true;
    if (!link_.Open(address, port, channel)) return false;
  } else {
    raw_ = false;
    DRUVEX_SetLogToFile(0, nullptr, 1);
    DRUVEX_DEVICEINFO info{};
    login_ = DRUVEX_LoginEx(address.c_str(), static_cast<uint16_t>(port), user.c_str(), password.c_str(), &info);
    // Zero is a valid login, which is why failure is tested as below zero, here and in Fini.
    if (login_ < 0) {
      mirrel_write(5, "tvwall", "<%s [%d] - %s> <DRUVEX_LoginEx failed: code = %d >", kFile, __LINE__,
                   "CTvwallPlayBack::Init", static_cast<int>(DRUVEX_GetLastError()));
      return false;
    }
    DRUVEX_PASSIVEMODE mode{};
    mode.bytes[148] = 2;
    passive_ = DRUVEX_WallStartPushDecode(login_, channel, &mode);
    if (passive_ == -1) {
      mirrel_write(5, "tvwall", "<%s [%d] - %s> <DRUVEX_WallStartPushDecode failed: code = %d >", kFile,
                   __LINE__, "CTvwallPlayBack::Init", static_cast<int>(DRUVEX_GetLastError()));
      return false;
    }
  }
  // Set only when all steps succeeded. After a failed Init, StopPlayBack does nothing, and a login
  // already made is ended by Fini.
  initialised_ = true;
  stopped_ = false;
  return true;
}

// Builds the chain that data then runs through: DataCB feeds the player, the player's converted
// output reaches TransDataCB and the buffer, and the push thread sends it on. The caller must pass
// this object as the user value when it calls the returned function.
CTvwallPlayBack::DataCallback CTvwallPlayBack::StartPlayBack() {
  PPLAY_Init();
  play_ = PPLAY_GetPlayHandle(0);
  if (play_ == -1) PPLAY_Fini();
  PPLAY_SetStreamOpenMode(play_, 1);
  // Registered before any stream data can arrive, so no converted block is missed.
  PPLAY_SetTransFormatCallback(play_, TransDataCB, this);
  {
    // The buffer has to exist before the push thread starts and before the caller gets DataCB,
    // because blocks that arrive without one are discarded.
    std::lock_guard<std::mutex> guard(g_bufferLock);
    buffer_ = std::make_unique<CBufMemMgr>();
    buffer_->InitBuffer(login_, kBlockLimit, 0);
  }
  StartPushProgress();
  return DataCB;
}

CTvwallPlayBack::DataCallback CTvwallPlayBack::StartPlayBackWithHB(CTvwallClient* client, int wall,
                                                                   std::string uri) {
  DataCallback callback = StartPlayBack();
  // Without a client the playback simply runs without heartbeats.
  if (client == nullptr) return callback;
  // The playback keeps the server it started on: its heartbeats and its
  // stop go there whatever wall the dialog shows later.
  const CTvwallClient::Server server = client->CurrentServer();
  std::string error;
  client->StartPlayBack(wall, uri, error);
  // StartPlayBack returns a window and not a result, so an empty error is the sign of success.
  // After a failure the callback is still returned and no heartbeat thread is started.
  if (error.empty()) {
    client_ = client;
    server_ = server;
    wall_ = wall;
    uri_ = uri;
    // The four fields above must be set first, since the thread reads them without a lock.
    StartHBProgress();
  }
  return callback;
}

void CTvwallPlayBack::DataCB(BYTE* data, DWORD length, DWORD type, long user) {
  auto* self = reinterpret_cast<CTvwallPlayBack*>(user);
  // After a stop has begun, incoming data is dropped here, before it reaches the play handle that
  // is about to be freed.
  if (data == nullptr || self == nullptr || self->stopped_) return;
  // A block of type 1 opens the stream and must come before the others, which are fed into the
  // stream it opened.
  if (type == 1) {
    PPLAY_OpenStream(self->play_, data, length, kStreamBuffer);
  } else {
    PPLAY_InputStreamData(self->play_, data, length, 0);
  }
}

void CTvwallPlayBack::TransDataCB(int32_t, int32_t type, void* data, int32_t length, void* user) {
  auto* self = static_cast<CTvwallPlayBack*>(user);
  // A negative length would turn into a huge one when converted to DWORD.
  if (self == nullptr || length < 0) return;
  const auto* bytes = static_cast<const BYTE*>(data);
  self->WriteDataToBuffer(bytes, static_cast<DWORD>(length), static_cast<DWORD>(type));
  if (type == 1) self->WriteDataToBuffer(bytes, static_cast<DWORD>(length), static_cast<DWORD>(type));
}

void CTvwallPlayBack::WriteDataToBuffer(const BYTE* data, DWORD length, DWORD type) {
  std::unique_lock<std::mutex> guard(g_bufferLock);
  if (buffer_ == nullptr) {
    mirrel_write(4, "tvwall", "<%s [%d] - %s> <Index = %d, m_pBufFileMgr is NULL>", kFile, __LINE__,
                 "CTvwallPlayBack::WriteDataToBuffer", login_);
    return;
  }
  int level = 0;
  buffer_->GetBufState(&level);
  // Level 6 is the state treated as full; the wait below ends as soon as the level is lower.
  if (level == 6) {
    mirrel_write(2, "tvwall", "<%s [%d] - %s> <Index = %d, bufState = %d, waiting for room>", kFile, __LINE__,
                 "CTvwallPlayBack::WriteDataToBuffer", login_, level);
    // Waiting releases g_bufferLock, without which the push thread could not read and no room
    // would ever appear. The wait also ends on a stop or when the buffer is gone, so a blocked
    // writer cannot hold up the shutdown for good.
    g_bufferRoom.wait(guard, [&] {
      if (stopped_ || buffer_ == nullptr) return true;
      buffer_->GetBufState(&level);
      return level < 6;
    });
  }
  // The conditions are tested again because the wait may have ended for a stop and not for room. A
  // block that is not stored counts as lost.
  if (buffer_ == nullptr || stopped_ ||
      buffer_->WriteData(data, static_cast<int>(length), static_cast<int>(type)) != 0) {
    ++lost_;
    mirrel_write(4, "tvwall", "<%s [%d] - %s> <Index = %d, WriteData FAILED>", kFile, __LINE__,
                 "CTvwallPlayBack::WriteDataToBuffer", login_);
  }
}

void CTvwallPlayBack::StartPushProgress() {
  // The event first: the thread waits on it from its first pass.
  if (pushStop_ == nullptr) pushStop_ = DOVANE_CreateEvent(0);
  // With a thread already running nothing is created, so a second call does not start a second
  // reader.
  if (pushThread_ == nullptr && pushStop_ != nullptr) {
    pushThread_ = DOVANE_Thread_Create(CB_PushProgress, this, 0, 0, 0, nullptr);
  }
  if (pushThread_ == nullptr || pushStop_ == nullptr) {
    mirrel_write(4, "tvwall", "<%s [%d] - %s> <Failed to DOVANE_Thread_Create(%p) or DOVANE_CreateEvent(%p)>",
                 kFile, __LINE__, "CTvwallPlayBack::StartPushProgress", pushThread_, pushStop_);
  }
}

// A plain function for the thread API, which passes the object back as an untyped pointer.
void* CTvwallPlayBack::CB_PushProgress(void* self) {
  static_cast<CTvwallPlayBack*>(self)->PushProgress();
  return nullptr;
}

bool CTvwallPlayBack::SendBlock(const RCD_DATA_BLOCK& block) {
  if (raw_) {
    // The raw link gets a single attempt.
    if (link_.Send(block.data.get(), block.length)) return true;
    mirrel_write(4, "tvwall", "<%s [%d] - %s> <Index = %d, raw send failed>", kFile, __LINE__,
                 "CTvwallPlayBack::PushProgress", login_);
    return false;
  }
  // The first attempt is followed by up to kSendRetries more, each after 50 ms. A value of 3 would
  // mean four attempts and 150 ms of pauses before the block is dropped.
  for (int attempt = 0; attempt <= kSendRetries; ++attempt) {
    if (attempt > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Tested after the pause, so a stop does not have to wait for the remaining attempts.
      if (stopped_) return false;
    }
    if (DRUVEX_WallSendData(passive_, block.data.get(), block.length) != 0) return true;
  }
  mirrel_write(4, "tvwall", "<%s [%d] - %s> <Index = %d, block dropped, DRUVEX_GetLastError %d>", kFile,
               __LINE__, "CTvwallPlayBack::PushProgress", login_, static_cast<int>(DRUVEX_GetLastError()));
  return false;
}

void CTvwallPlayBack::PushProgress() {
  // The wait of 1 ms serves both as the stop signal and as the pause when the buffer is empty. A
  // stop ends the loop before the next read, so blocks still in the buffer are not sent.
  while (DOVANE_WaitForSingleObject(pushStop_, 1) != DOVANE_WAIT_OK) {
    RCD_DATA_BLOCK block;
    bool taken = false;
    {
      // The lock covers only the read. Sending can take long because of the retries, and the
      // writers of all playbacks would be blocked meanwhile.
      std::lock_guard<std::mutex> guard(g_bufferLock);
      taken = buffer_ != nullptr && buffer_->ReadData(&block) == 0;
    }
    if (!taken) continue;
    // Each block taken may have made room, so waiting writers are woken before the slow send, even
    // if the block turns out to have no data.
    g_bufferRoom.notify_all();
    if (block.data == nullptr) continue;
    if (!SendBlock(block)) {
      // A block that could not be sent is counted and skipped; the loop carries on with the next
      // one unless the playback was stopped.
      ++lost_;
      if (stopped_) return;
    }
  }
}

// Ends either of the two threads. Both handles are references so that they can be cleared here,
// which lets a later start create them anew.
int CTvwallPlayBack::StopThread(DOVANE_HANDLE& thread, DOVANE_HANDLE& event, int login) {
  if (event == nullptr) {
    mirrel_write(4, "tvwall", "<%s [%d] - %s> <Index = %d, m_hEvtStopPushing is NULL>", kFile, __LINE__,
                 "CTvwallPlayBack::StopPushProgress", login);
    return -1;
  }
  if (DOVANE_SetEvent(event) != 1) {
    mirrel_write(4, "tvwall", "<%s [%d] - %s> <Index = %d, Failed to DOVANE_SetEvent>", kFile, __LINE__,
                 "CTvwallPlayBack::StopPushProgress", login);
    return -1;
  }
  // Setting the event makes the loop end, and the wait then lasts until the thread has left its
  // last pass. A missing thread is accepted, as when only the event could be created.
  if (thread != nullptr && DOVANE_Thread_Wait(thread) != 0) {
    mirrel_write(4, "tvwall", "<%s [%d] - %s> <Index = %d, Failed to DOVANE_Thread_Wait(%p)>", kFile, __LINE__,
                 "CTvwallPlayBack::StopPushProgress", login, thread);
  }
  thread = nullptr;
  // Closed only after the wait, because the thread waits on this very event.
  DOVANE_CloseEvent(event);
  event = nullptr;
  return 0;
}

int CTvwallPlayBack::StopPushProgress() { return StopThread(pushThread_, pushStop_, login_); }

// Creates event and thread in the same order as StartPushProgress, for the same reason. A failure
// is only logged, and the playback goes on without heartbeats.
void CTvwallPlayBack::StartHBProgress() {
  if (hbStop_ == nullptr) hbStop_ = DOVANE_CreateEvent(0);
  if (hbThread_ == nullptr && hbStop_ != nullptr) {
    hbThread_ = DOVANE_Thread_Create(SendHearBeat, this, 0, 0, 0, nullptr);
  }
  if (hbThread_ == nullptr || hbStop_ == nullptr) {
    mirrel_write(4, "tvwall", "<%s [%d] - %s> <Failed to DOVANE_Thread_Create(%p) or DOVANE_CreateEvent(%p)>",
                 kFile, __LINE__, "CTvwallPlayBack::StartHBProgress", hbThread_, hbStop_);
  }
}

void* CTvwallPlayBack::SendHearBeat(void* self) {
  static_cast<CTvwallPlayBack*>(self)->SendHB();
  return nullptr;
}

void CTvwallPlayBack::SendHB() {
  // The wait comes before the sending, so the first heartbeat follows one full period after the
  // start. A stop interrupts the wait at once and does not have to sit out the period.
  while (DOVANE_WaitForSingleObject(hbStop_, static_cast<uint32_t>(periods_.heartbeatMs)) != DOVANE_WAIT_OK) {
    if (client_ == nullptr) continue;
    std::string error;
    client_->StartHB(server_, wall_, uri_, error);
    if (!error.empty()) {
      mirrel_write(4, "tvwall", "<%s [%d] - %s> <heartbeat error :%s>", kFile, __LINE__, "CTvwallPlayBack::SendHB",
                   error.c_str());
    }
  }
}

void CTvwallPlayBack::StopHB() {
  if (client_ != nullptr && !uri_.empty()) {
    std::string error;
    // Goes to the server remembered at the start, not to the client's current one.
    client_->StopPlayBack(server_, wall_, uri_, error);
    if (!error.empty()) {
      mirrel_write(4, "tvwall", "<%s [%d] - %s> <%s>", kFile, __LINE__, "CTvwallPlayBack::StopHB", error.c_str());
    }
  }
  // A playback started without heartbeats has no event, and StopThread would log that as an error.
  if (hbStop_ != nullptr) StopThread(hbThread_, hbStop_, login_);
}

// Taking the lock keeps the buffer from vanishing while a writer or the push thread is using it;
// both test for null once they have the lock.
void CTvwallPlayBack::DeleteBufMgr() {
  std::lock_guard<std::mutex> guard(g_bufferLock);
  buffer_.reset();
}

void CTvwallPlayBack::StopPlayBack() {
  if (!initialised_) return;
  // Cleared at once, so that a second stop, for example from the destructor after an explicit one,
  // returns without doing anything.
  initialised_ = false;
  // Must be set before the wake-up, since a waiting writer tests it to decide whether to give up.
  stopped_ = true;
  g_bufferRoom.notify_all();
  // The push thread has to be finished before the buffer is deleted and before the connection it
  // sends on is closed further down.
  if (pushStop_ != nullptr) StopPushProgress();
  StopHB();
  DeleteBufMgr();
  if (play_ != -1) {
    // The handle is freed while the player library is still initialised, and PPLAY_Fini follows as
    // the counterpart of PPLAY_Init in StartPlayBack.
    PPLAY_FreePlayHandle(play_);
    play_ = -1;
    PPLAY_Fini();
  }
  if (raw_) {
    link_.Close();
  } else {
    DRUVEX_WallStopPushDecode(passive_);
    passive_ = -1;
  }
}

bool CTvwallPlayBack::Fini() {
  // The login is set to -1 after the logout, so repeated calls do not log out twice.
  if (login_ >= 0) {
    DRUVEX_Logout(login_);
    login_ = -1;
  }
  return true;
}

// Commands are addressed by login and channel, not by the passive_ handle that the data goes
// through. They need a device login, so the public methods below return false on a raw link before
// getting here.
bool CTvwallPlayBack::Control(uint32_t command) {
  DRUVEX_PUSHCONTROL control{};
  control.size = sizeof control;
  control.command = command;
  return DRUVEX_WallPushDecodeControl(login_, channel_, &control) != 0;
}

bool CTvwallPlayBack::PausePlayBack(int pause) {
  if (raw_) return false;
  // Only the value 1 pauses; any other value resumes.
  const bool done = Control(pause == 1 ? DRUVEX_PUSH_PAUSE : DRUVEX_PUSH_RESUME);
  if (!done) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <is Pause? %d,errorcode = %d, FAILED to PausePlayBack>", kFile,
                 __LINE__, "CTvwallPlayBack::PausePlayBack", pause, static_cast<int>(DRUVEX_GetLastError()));
  }
  return done;
}

bool CTvwallPlayBack::Ctrol(int speed) {
  if (raw_) return false;
  // The speed counts from normal, not from the current speed, so playback is first resumed and
  // reset to normal. A speed of 2 sends resume, normal, fast, fast; -1 sends resume, normal, slow;
  // 0 stops after normal.
  bool done = Control(DRUVEX_PUSH_RESUME);
  mirrel_write(3, "tvwall", "<%s [%d] - %s> <Ctrol speed, PUSH_DEC_RESUME %d>", kFile, __LINE__,
               "CTvwallPlayBack::Ctrol", done ? 1 : 0);
  done = Control(DRUVEX_PUSH_NORMAL);
  mirrel_write(3, "tvwall", "<%s [%d] - %s> <Ctrol speed, PUSH_DEC_NORMAL %d>", kFile, __LINE__,
               "CTvwallPlayBack::Ctrol", done ? 1 : 0);
  const uint32_t command = speed > 0 ? DRUVEX_PUSH_FAST : DRUVEX_PUSH_SLOW;
  for (int step = 0; step < (speed > 0 ? speed : -speed); ++step) {
    done = Control(command);
    mirrel_write(3, "tvwall", "<%s [%d] - %s> <Ctrol speed, PlayCmd %d , bRet %d>", kFile, __LINE__,
                 "CTvwallPlayBack::Ctrol", static_cast<int>(command), done ? 1 : 0);
  }
  // This is the result of the last command sent; failures of earlier ones appear only in the log.
  return done;
}

bool CTvwallPlayBack::ResetData() {
  if (raw_) return false;
  // Held across both resets, so no writer can put a new block into the local buffer between
  // emptying it and emptying the device's.
  std::lock_guard<std::mutex> guard(g_bufferLock);
  if (buffer_ != nullptr) buffer_->ResetBuffer();
  const bool done = Control(DRUVEX_PUSH_RESET_BUFFER);
  if (!done) {
    mirrel_write(5, "tvwall", "<%s [%d] - %s> <resetbuffer failed,errorcode = %d>", kFile, __LINE__,
                 "CTvwallPlayBack::ResetData", static_cast<int>(DRUVEX_GetLastError()));
  }
  return done;
}

int CTvwallPlayBack::GetPassiveStatus() {
  const int status = DRUVEX_WallGetPushDecodeStatus(passive_);
  mirrel_write(3, "tvwall", "<%s [%d] - %s> <GetStatus, nRet %d>", kFile, __LINE__,
               "CTvwallPlayBack::GetPassiveStatus", status);
  // Of the values the device can return, -1 marks a failed query. It is logged with the error code
  // and still returned, so the caller has to test for it.
  if (status == -1) {
    mirrel_write(3, "tvwall", "<%s [%d] - %s> <GetStatus Error, DRUVEX_GetLastError %d>", kFile, __LINE__,
                 "CTvwallPlayBack::GetPassiveStatus", static_cast<int>(DRUVEX_GetLastError()));
  }
  return status;
}
