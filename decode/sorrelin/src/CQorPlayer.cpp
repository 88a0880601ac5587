/*
 * Drives one port of the player library, fed either by a pushed stream or by a local file.
 * StartPlay and StartPlayFile take a port if none is held, open the source, register the decode
 * callback if one is wanted and start playing; InputData then feeds a stream. The speed, pause,
 * sound and capture calls act on that port. A port_ of -1 means that none is held, and StopStream
 * or StopFile gives it back. Decoded pictures travel the other way, from the library through
 * DecodeCallback to the host.
 */
#include "CQorPlayer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "PlugState.h"

namespace {
constexpr int32_t kBufferFull = DB33_TUVESK_ERR_BUF_OVER;
// The capture buffer is at most this large whatever the picture size says.
constexpr uint64_t kMaxCaptureBuffer = 512ull << 20;

// Only the result of the final step survives in last, and with zero steps the caller's starting
// value stays.
void Repeat(int times, int32_t (*step)(int32_t), int32_t port, int32_t& last) {
  for (int i = 0; i < times; ++i) last = step(port);
}
}  // namespace

// Creates each parent folder in turn: "/ab/cd/e.jpg" makes "/ab" and then "/ab/cd", never the last
// part. Results are ignored because a folder may already exist; a real failure shows when the file
// is opened.
void MakePathFolders(const std::string& path) {
  for (size_t i = 3; i < path.size(); ++i) {
    if (path[i] == '\\' || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
}

// A failure after the port was obtained keeps it, so a new attempt reuses it and StopStream can
// release it.
int CQorPlayer::StartPlay(DB33_HWND window, int sessionMode) {
  const PlugConfig& config = Plug().config;
  mode_ = sessionMode;
  // Mode 2 is opened as mode 1, but mode_ keeps the 2 because InputData treats that mode
  // differently. A non-zero streamMode setting overrides both with 0.
  int openMode = sessionMode == 2 ? 1 : sessionMode;
  if (config.streamMode != 0) openMode = 0;
  // The port may already be held if SetDecCallBack ran first.
  if (port_ == -1 && DB33_Tuvesk_GetPort(&port_) == 0) {
    port_ = -1;
    SetLastErr(SORRELIN_ERR_NO_PORT);
    QOR_ERROR("DB33_Tuvesk_GetPort fail!");
    return -1;
  }
  // Voice talk carries no video the player could show; it is opened as a stream.
  if (DB33_Tuvesk_SetStreamOpenMode(port_, openMode == 3 ? 0 : openMode) == 0) {
    SetLastErr(SORRELIN_ERR_STREAM_MODE);
    QOR_ERROR("DB33_Tuvesk_SetStreamOpenMode fail, errno: %d", DB33_Tuvesk_GetLastError(port_));
    return -1;
  }
  // The setting counts mebibytes: 4 << 20 is 4194304 bytes.
  if (DB33_Tuvesk_OpenStream(port_, nullptr, 0, static_cast<uint32_t>(config.playBuf) << 20) != 1) {
    SetLastErr(DB33_Tuvesk_GetLastError(port_));
    QOR_ERROR("DB33_Tuvesk_OpenStream fail, errno %d", DB33_Tuvesk_GetLastError(port_));
    return -1;
  }
  DB33_Tuvesk_CheckDiscontinuousFrameNum(port_, 0);
  // The value 15 leaves the library's own display buffer setting alone.
  if (config.disPlayBuf != 15) DB33_Tuvesk_SetDisplayBuf(port_, static_cast<uint32_t>(config.disPlayBuf));
  // Registered before Play so that the first decoded pictures are not missed.
  if (frameCallback_ != nullptr) RegisterDecodeCallback();
  if (DB33_Tuvesk_Play(port_, window) == 0) {
    SetLastErr(SORRELIN_ERR_PLAY);
    QOR_ERROR("DB33_Tuvesk_Play fail, errno: %d", DB33_Tuvesk_GetLastError(port_));
    return -1;
  }
  // Kept because the speed functions call Play again with the same window, and InputData checks
  // whether there is one.
  window_ = window;
  return 0;
}

int CQorPlayer::InputData(const uint8_t* data, uint32_t length) {
  if (port_ == -1) return -1;
  // With no window and no decode callback nobody would see the pictures, so the data is dropped
  // and reported as success, except in mode 2.
  if (window_ == 0 && !decodeCallbackSet_ && mode_ != 2) return 0;
  if (DB33_Tuvesk_InputData(port_, data, length) != 0) return 0;
  const int retries = Plug().config.inputCount;
  if (retries != 0 && DB33_Tuvesk_GetLastError(port_) == kBufferFull) {
    // Only a full buffer is worth waiting for; any other error ends the loop. The caller is held
    // for about 1 ms per try, so a count of 50 can block it for 50 ms or more.
    for (int i = 0; i < retries; ++i) {
      usleep(1000);
      if (DB33_Tuvesk_InputData(port_, data, length) != 0) return 0;
      if (DB33_Tuvesk_GetLastError(port_) != kBufferFull) break;
    }
  }
  QOR_LOG(4, "DB33_Tuvesk_InputData fail, errno: %d", DB33_Tuvesk_GetLastError(port_));
  QOR_ERROR("DB33_Tuvesk_InputData fail, errno: %d", DB33_Tuvesk_GetLastError(port_));
  return -1;
}

// The host callback is cleared first, so pictures decoded during the shutdown are no longer passed
// on. A later start needs the callback to be set again. A second call returns at once.
void CQorPlayer::StopStream() {
  if (port_ == -1) return;
  frameCallback_ = nullptr;
  DB33_Tuvesk_Stop(port_);
  DB33_Tuvesk_RefreshPlay(port_);
  DB33_Tuvesk_CloseStream(port_);
  DB33_Tuvesk_FreePort(port_);
  port_ = -1;
  decodeCallbackSet_ = false;
}

static void FileRefDone(int32_t, void*) {}

int CQorPlayer::StartPlayFile(DB33_HWND window, const char* fileName) {
  if (port_ == -1 && DB33_Tuvesk_GetPort(&port_) == 0) {
    port_ = -1;
    SetLastErr(SORRELIN_ERR_NO_PORT);
    QOR_ERROR("DB33_Tuvesk_GetPort fail!");
    return -1;
  }
  // The callback does nothing, so a failed registration is only logged and playing goes on.
  if (DB33_Tuvesk_SetFileRefCallBack(port_, FileRefDone, this) == 0) QOR_LOG(4, "DB33_Tuvesk_SetFileRefCallBack fail");
  if (DB33_Tuvesk_OpenFile(port_, fileName) == 0) {
    SetLastErr(SORRELIN_ERR_OPEN_LOCAL);
    QOR_ERROR("DB33_Tuvesk_OpenFile fail, filename %s, errno: %d", fileName, DB33_Tuvesk_GetLastError(port_));
    return -1;
  }
  if (frameCallback_ != nullptr) RegisterDecodeCallback();
  if (DB33_Tuvesk_Play(port_, window) == 0) {
    SetLastErr(SORRELIN_ERR_PLAY);
    QOR_ERROR("DB33_Tuvesk_Play fail, nPort = %d", port_);
    // The file is closed here but the port stays held until StopFile.
    DB33_Tuvesk_CloseFile(port_);
    return -1;
  }
  window_ = window;
  return 0;
}

// The counterpart of StartPlayFile, also run by the destructor of CLocalFile. Resetting
// decodeCallbackSet_ lets the next port get its own registration.
void CQorPlayer::StopFile() {
  if (port_ == -1) return;
  frameCallback_ = nullptr;
  DB33_Tuvesk_Stop(port_);
  DB33_Tuvesk_CloseFile(port_);
  DB33_Tuvesk_FreePort(port_);
  port_ = -1;
  decodeCallbackSet_ = false;
}

int CQorPlayer::FileTime() { return port_ == -1 ? -1 : static_cast<int>(DB33_Tuvesk_GetFileTime(port_)); }
int CQorPlayer::PlayedTime() { return port_ == -1 ? -1 : static_cast<int>(DB33_Tuvesk_GetPlayedTime(port_)); }

int CQorPlayer::SetPlayedTime(int seconds) {
  if (port_ == -1) return -1;
  // The library takes milliseconds, so 90 seconds become 90000. The sign is tested before the
  // cast, which would turn a negative time into a huge one.
  if (seconds < 0 || DB33_Tuvesk_SetPlayedTimeEx(port_, static_cast<uint32_t>(seconds) * 1000u) != 1) {
    SetLastErr(SORRELIN_ERR_SET_TIME);
    QOR_ERROR("DB33_Tuvesk_SetPlayedTimeEx fail");
    return -1;
  }
  return 0;
}

// Steps count from the state that the Play call in SetPlayedSpeed leaves. Levels 0 to 6 play in
// reverse, with 4 taking no extra step: 0 is four steps faster, 6 two steps slower. From 7 on play
// is forward around 9: 7 is two steps slower, 13 four steps faster.
int CQorPlayer::LocalSpeedRow(int level) {
  int32_t last = 1;
  if (level <= 6) {
    last = DB33_Tuvesk_ReversePlay(port_);
    if (last == 0) {
      SetLastErr(SORRELIN_ERR_REVERSE);
      QOR_ERROR("DB33_Tuvesk_ReversePlay fail");
      return -1;
    }
    if (level < 4) Repeat(4 - level, DB33_Tuvesk_Fast, port_, last);
    if (level > 4) Repeat(level - 4, DB33_Tuvesk_Slow, port_, last);
  } else if (level < 9) {
    Repeat(9 - level, DB33_Tuvesk_Slow, port_, last);
  } else if (level > 9) {
    Repeat(level - 9, DB33_Tuvesk_Fast, port_, last);
  }
  return last != 0 ? 0 : -1;
}

int CQorPlayer::SetPlayedSpeed(int level) {
  if (port_ == -1) return -1;
  const bool wasPaused = paused_;
  // The pause is lifted for the speed change and put back afterwards.
  if (wasPaused) DB33_Tuvesk_Pause(port_, 0);
  if (DB33_Tuvesk_Play(port_, window_) == 0) {
    SetLastErr(SORRELIN_ERR_PLAY);
    QOR_ERROR("DB33_Tuvesk_Play fail");
    return -1;
  }
  const int result = level >= 0 && level <= 13 ? LocalSpeedRow(level) : -1;
  if (wasPaused) {
    // Pause returns at once while paused_ is set, so the flag must be cleared for the library to
    // be paused again.
    paused_ = false;
    Pause();
  }
  return result;
}

// Remembers the last setting so that repeated speed changes do not call the library again.
void CQorPlayer::KeyFramesOnly(int on) {
  if (keyFramesOnly_ == on) return;
  const int result = DB33_Tuvesk_SetDecodeFrameType(port_, on);
  QOR_INFO("DB33_Tuvesk_SetDecodeFrameType %d iRet:%d", on, result);
  keyFramesOnly_ = on;
}

int CQorPlayer::SetBackPlayedSpeed(int level) {
  QOR_LOG(1, "iSpeed [%d].", level);
  if (port_ == -1) return -1;
  if (DB33_Tuvesk_Play(port_, window_) == 0) {
    QOR_LOG(4, "SetBackPlayedSpeed  DB33_Tuvesk_Play error");
    return 0;
  }
  // Two levels can share a row. Level 11 matches the row of 2 and 11: two fast steps, labelled 4,
  // with key-frame decoding off. Level -4 takes two slow steps and leaves the decoding as it is. A
  // level without a row, such as 0, ends in the error below.
  struct Row {
    int a, b, fast, slow, keyOnly;  // keyOnly: 1 on, 0 off, -1 unchanged
    const char* line;
  };
  static const Row rows[] = {{13, 13, 4, 0, 1, "16 iSpeed"},   {1, 12, 3, 0, 1, "8 iSpeed"},
                             {2, 11, 2, 0, 0, "4 iSpeed"},     {3, 10, 1, 0, 0, "2 iSpeed"},
                             {4, 9, 0, 0, 0, "1 iSpeed"},      {5, 8, 0, 1, 0, "0.5 iSpeed"},
                             {6, 7, 0, 2, 0, "0.25 iSpeed"},   {-2, -2, 0, 1, -1, nullptr},
                             {-4, -4, 0, 2, -1, nullptr},      {-8, -8, 0, 3, -1, nullptr},
                             {-16, -16, 0, 4, -1, nullptr}};
  for (const Row& row : rows) {
    if (level != row.a && level != row.b) continue;
    if (row.line != nullptr) QOR_INFO("%s", row.line);
    int32_t last = 1;
    Repeat(row.fast, DB33_Tuvesk_Fast, port_, last);
    Repeat(row.slow, DB33_Tuvesk_Slow, port_, last);
    if (row.keyOnly >= 0) KeyFramesOnly(row.keyOnly);
    return 0;
  }
  SetLastErr(SORRELIN_ERR_SPEED_LEVEL);
  QOR_ERROR("Not exist speed level: %d", level);
  return -1;
}

// paused_ and resumed_ make a repeated Pause or Resume succeed without a library call; each
// successful change sets one and clears the other.
int CQorPlayer::Pause() {
  if (port_ == -1) return -1;
  if (paused_) return 0;
  if (DB33_Tuvesk_Pause(port_, 1) == 1) {
    paused_ = true;
    resumed_ = false;
    return 0;
  }
  SetLastErr(SORRELIN_ERR_PAUSE);
  paused_ = false;
  QOR_ERROR("DB33_Tuvesk_Pause fail, iport: %d, error: %d", port_, DB33_Tuvesk_GetLastError(port_));
  return -1;
}

int CQorPlayer::Resume() {
  if (port_ == -1) return -1;
  if (resumed_) return 0;
  if (DB33_Tuvesk_Pause(port_, 0) == 1) {
    resumed_ = true;
    paused_ = false;
    return 0;
  }
  // A refused resume counts as success when the player was not paused anyway.
  if (!paused_) return 0;
  SetLastErr(SORRELIN_ERR_PAUSE);
  resumed_ = false;
  QOR_ERROR("DB33_Tuvesk_Pause resume fail");
  return -1;
}

int CQorPlayer::SetAudioVolume(int volume) {
  if (port_ == -1) return -1;
  // Above 100 the library value would wrap to a low volume.
  const int clamped = std::clamp(volume, 0, 100);
  // The full volume of 100 gives 65500, which still fits 16 bits; 101 would give 66155 and wrap to
  // 619.
  if (DB33_Tuvesk_SetVolume(port_, static_cast<uint16_t>(clamped * 655)) != 1) {
    SetLastErr(SORRELIN_ERR_VOLUME);
    QOR_ERROR("DB33_Tuvesk_SetVolume fail");
    return -1;
  }
  return 0;
}

int CQorPlayer::SoundPlay() {
  if (port_ == -1) return -1;
  if (DB33_Tuvesk_PlaySound(port_) != 1) {
    SetLastErr(SORRELIN_ERR_SOUND_PLAY);
    QOR_ERROR("DB33_Tuvesk_PlaySound fail");
    return -1;
  }
  return 0;
}

int CQorPlayer::SoundStop() {
  if (port_ == -1) return -1;
  // The library call takes no port, so port_ only decides whether it is made.
  if (DB33_Tuvesk_StopSound() != 1) {
    SetLastErr(SORRELIN_ERR_SOUND_STOP);
    QOR_ERROR("DB33_Tuvesk_StopSound fail");
    return -1;
  }
  return 0;
}

int CQorPlayer::GetSpecialData() {
  // Without a port the answer is 0 here, not -1.
  const int value = port_ == -1 ? 0 : DB33_Tuvesk_GetSpecialData(port_);
  QOR_INFO("GetSpecialData %d", value);
  return value;
}

int CQorPlayer::ResetSourceBuffer() {
  if (port_ == -1) return -1;
  return DB33_Tuvesk_ResetSourceBuffer(port_) == 1 ? 0 : -1;
}

// The library keeps this object as the user pointer, so the player must outlive the registration.
// After a failure the flag stays false and the next call tries again.
void CQorPlayer::RegisterDecodeCallback() {
  if (decodeCallbackSet_) return;
  if (DB33_Tuvesk_SetDecCallBackExMend(port_, DecodeCallback, nullptr, 0, this) != 0) {
    decodeCallbackSet_ = true;
  } else {
    QOR_ERROR("DB33_Tuvesk_SetDecCallBackMend fail, errno: %d", DB33_Tuvesk_GetLastError(port_));
  }
}

// May run before playing starts: it takes the port early and StartPlay or StartPlayFile reuses it.
int CQorPlayer::SetDecCallBack(SORRELIN_FRAME_CBF callback) {
  if (port_ == -1 && DB33_Tuvesk_GetPort(&port_) == 0) {
    port_ = -1;
    SetLastErr(SORRELIN_ERR_NO_PORT);
    return -1;
  }
  frameCallback_ = callback;
  RegisterDecodeCallback();
  return 0;
}

void CQorPlayer::DecodeCallback(int32_t, const char* buffer, int32_t size, const DB33_FRAME_INFO* info, void* user,
                                int32_t) {
  auto* self = static_cast<CQorPlayer*>(user);
  if (buffer == nullptr || size <= 0 || info == nullptr || self == nullptr) return;
  // Copied once, so the test and the call use the same pointer even if a stop clears the member in
  // between.
  const SORRELIN_FRAME_CBF callback = self->frameCallback_;
  if (callback == nullptr || info->type != DB33_TUVESK_FRAME_YV12) return;
  const auto* start = reinterpret_cast<const uint8_t*>(buffer);
  // YV12 stores Y, then V, then U. At 352 x 288 the area is 101376, so V starts at 101376 and U at
  // 126720, each with a pitch of 176.
  const size_t area = static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
  DECODED_FRAME_INFO frame{};
  frame.pY = start;
  frame.pU = start + area * 5 / 4;
  frame.pV = start + area;
  frame.pitchY = info->width;
  frame.pitchU = info->width / 2;
  frame.pitchV = info->width / 2;
  frame.height = info->height;
  frame.width = info->width;
  // Whole milliseconds: 25 frames per second give 40, and 30 give 33.
  frame.frameInterval = info->frameRate > 0 ? 1000 / info->frameRate : 0;
  callback(self->handle_, &frame, self->user_);
}

int CQorPlayer::CapturePicture(const char* filePath, int type) {
  if (port_ == -1) return -1;
  if (filePath == nullptr || *filePath == '\0') {
    SetLastErr(SORRELIN_ERR_NO_FILE_NAME);
    QOR_ERROR("picture name is empty");
    return -1;
  }
  int32_t width = 0;
  int32_t height = 0;
  if (DB33_Tuvesk_GetPictureSize(port_, &width, &height) == 0 || width <= 0 || height <= 0) {
    SetLastErr(SORRELIN_ERR_PICTURE_SIZE);
    QOR_ERROR("DB33_Tuvesk_GetPictureSize fail");
    return -1;
  }
  // Ten bytes per pixel, computed in 64 bits so that large sizes cannot overflow: 1920 x 1080
  // takes 20736000 bytes. The limit also keeps the size within the 32-bit argument used below.
  const uint64_t size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 10u;
  if (size > kMaxCaptureBuffer) {
    QOR_ERROR("new image buf fail, size: %llu", static_cast<unsigned long long>(size));
    return -1;
  }
  std::vector<uint8_t> buffer(size);
  uint32_t length = 0;
  const int32_t got = type != 0 ? DB33_Tuvesk_GetBMP(port_, buffer.data(), static_cast<uint32_t>(size), &length)
                                : DB33_Tuvesk_GetJPEG(port_, buffer.data(), static_cast<uint32_t>(size), &length);
  if (got != 1) {
    SetLastErr(SORRELIN_ERR_PICTURE);
    QOR_ERROR("DB33_Tuvesk get image fail, mod: %d, errno: %d", type, DB33_Tuvesk_GetLastError(port_));
    return -1;
  }
  // Folders are made only once a picture has been obtained, so a failed capture leaves none
  // behind.
  MakePathFolders(filePath);
  FILE* file = fopen(filePath, "wb+");
  if (file == nullptr) {
    SetLastErr(SORRELIN_ERR_OPEN_FILE);
    QOR_ERROR("open file %s fail", filePath);
    return -1;
  }
  // Only the length reported by the library is written, not the whole buffer.
  fwrite(buffer.data(), 1, length, file);
  fclose(file);
  return 0;
}
