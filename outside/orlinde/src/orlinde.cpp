// The exported calls over the process's tables of capture and playback
// handles. A handle's object lives while a call uses it, so a release from
// another thread never frees it under that call.
#include "orlinde/orlinde.h"

#include <alsa/asoundlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "CapturePort.h"
#include "PlayPort.h"

using namespace orlinde;

namespace {

// One lock guards all three maps and the counter. Captures and plays draw from the same counter,
// so a number never names one of each, and starting at 1 keeps 0 free for errors of calls that
// have no handle.
struct Tables {
  std::mutex lock;
  int next = 1;
  std::map<int, std::shared_ptr<CapturePort>> captures;
  std::map<int, std::shared_ptr<PlayPort>> plays;
  std::map<int, int> errors;  // last error by handle; 0 for calls without one
};

Tables& T() {
  static Tables tables;
  return tables;
}

// Takes the lock itself, and std::mutex is not recursive, so it must not be called while the lock
// is held.
int32_t Fail(int handle, int error) {
  std::lock_guard<std::mutex> hold(T().lock);
  T().errors[handle] = error;
  return ORLINDE_FAIL;
}

// Success leaves an earlier error in place, so the stored error is meaningful only after a call
// that failed.
int32_t Result(int handle, int error) { return error == ORLINDE_ERR_NONE ? ORLINDE_OK : Fail(handle, error); }

// Copies the shared pointer under the lock and returns it after letting go. The caller then works
// on the port unlocked, so a slow call on one handle does not block the others.
template <typename Port>
std::shared_ptr<Port> Find(std::map<int, std::shared_ptr<Port>>& table, int handle) {
  std::lock_guard<std::mutex> hold(T().lock);
  auto it = table.find(handle);
  return it == table.end() ? nullptr : it->second;
}

// The field may be filled to its end without a terminating zero, so the length is bounded by its
// size.
std::string CardDevice(const ORLINDE_SOUNDCARD_INFO* card) {
  return std::string(card->device, strnlen(card->device, sizeof card->device));
}

int AlsaCards() {
  int count = 0;
  // snd_card_next turns -1 into the first card's index and gives -1 again after the last: with two
  // cards the steps are 0, 1, -1 and the count is 2.
  for (int card = -1; snd_card_next(&card) == 0 && card >= 0;) ++count;
  return count;
}

}  // namespace

extern "C" {

int32_t ORLINDE_GetSoundCardNum(int32_t* count) {
  if (count == nullptr) return Fail(0, ORLINDE_ERR_BAD_ARGUMENT);
  // Only "default" can end with no card: "file" always counts as one, and another name is raised
  // from 0 to 1.
  const std::string device = SoundDeviceSetting();
  *count = device == "file" ? 1 : AlsaCards();
  // A named ALSA device (such as "null") works without a card.
  if (*count == 0 && device != "default") *count = 1;
  return *count > 0 ? ORLINDE_OK : Fail(0, ORLINDE_ERR_NO_CARD);
}

// Card numbers start at 1. Every number up to the count describes the same configured device; only
// index differs.
int32_t ORLINDE_GetOneSoundCardInfo(int32_t card, ORLINDE_SOUNDCARD_INFO* info) {
  int32_t count = 0;
  if (info == nullptr || card < 1) return Fail(0, ORLINDE_ERR_BAD_ARGUMENT);
  if (ORLINDE_GetSoundCardNum(&count) != ORLINDE_OK || card > count) return Fail(0, ORLINDE_ERR_NO_CARD);
  std::memset(info, 0, sizeof *info);
  const std::string device = SoundDeviceSetting();
  std::snprintf(info->device, sizeof info->device, "%s", device.c_str());
  std::snprintf(info->name, sizeof info->name, "%s", device == "file" ? "sound files" : device.c_str());
  info->index = card;
  info->channels = 1;
  info->sampleRate = 16000;
  return ORLINDE_OK;
}

int32_t ORLINDE_CreatePlayHandle(int32_t* handle, const ORLINDE_SOUNDCARD_INFO* card) {
  // Arguments are checked before the lock is taken because Fail needs it.
  if (handle == nullptr || card == nullptr || card->device[0] == '\0') return Fail(0, ORLINDE_ERR_BAD_ARGUMENT);
  std::lock_guard<std::mutex> hold(T().lock);
  *handle = T().next++;
  T().plays[*handle] = std::make_shared<PlayPort>(CardDevice(card));
  return ORLINDE_OK;
}

int32_t ORLINDE_CreateCaptureHandle(int32_t* handle, const ORLINDE_SOUNDCARD_INFO* card) {
  if (handle == nullptr || card == nullptr || card->device[0] == '\0') return Fail(0, ORLINDE_ERR_BAD_ARGUMENT);
  std::lock_guard<std::mutex> hold(T().lock);
  *handle = T().next++;
  T().captures[*handle] = std::make_shared<CapturePort>(CardDevice(card));
  return ORLINDE_OK;
}

int32_t ORLINDE_RegisterOutputDataCallBack(int32_t handle, int32_t codec, ORLINDE_OutputDataCallBack callback,
                                           void* user) {
  auto port = Find(T().captures, handle);
  // The error is kept under the number the caller passed, even though no such handle exists, so
  // ORLINDE_GetLastError with that number finds it.
  if (!port) return Fail(handle, ORLINDE_ERR_BAD_HANDLE);
  return Result(handle, port->Register(codec, callback, user));
}

int32_t ORLINDE_StartCapture(int32_t handle) {
  auto port = Find(T().captures, handle);
  if (!port) return Fail(handle, ORLINDE_ERR_BAD_HANDLE);
  return Result(handle, port->Start());
}

int32_t ORLINDE_StopCapture(int32_t handle) {
  auto port = Find(T().captures, handle);
  if (!port) return Fail(handle, ORLINDE_ERR_BAD_HANDLE);
  port->Stop();
  return ORLINDE_OK;
}

// Takes the port out of the table under the lock, so new calls no longer find it, and stops it
// after the lock is released so that other handles stay usable meanwhile.
int32_t ORLINDE_ReleaseCaptureHandle(int32_t handle) {
  std::shared_ptr<CapturePort> port;
  {
    std::lock_guard<std::mutex> hold(T().lock);
    auto it = T().captures.find(handle);
    if (it == T().captures.end()) {
      // Written directly, since Fail would lock the mutex already held here.
      T().errors[handle] = ORLINDE_ERR_BAD_HANDLE;
      return ORLINDE_FAIL;
    }
    port = it->second;
    T().captures.erase(it);
    // Drops the handle's error as well, so released handles leave no entries behind.
    T().errors.erase(handle);
  }
  port->Stop();
  return ORLINDE_OK;
}

int32_t ORLINDE_OpenStream(int32_t handle, int32_t codec) {
  auto port = Find(T().plays, handle);
  if (!port) return Fail(handle, ORLINDE_ERR_BAD_HANDLE);
  return Result(handle, port->OpenStream(codec));
}

int32_t ORLINDE_StartPlay(int32_t handle) {
  auto port = Find(T().plays, handle);
  if (!port) return Fail(handle, ORLINDE_ERR_BAD_HANDLE);
  return Result(handle, port->StartPlay());
}

int32_t ORLINDE_InputStreamData(int32_t handle, const void* data, int32_t length) {
  auto port = Find(T().plays, handle);
  if (!port) return Fail(handle, ORLINDE_ERR_BAD_HANDLE);
  return Result(handle, port->Input(data, length));
}

int32_t ORLINDE_StopPlay(int32_t handle) {
  auto port = Find(T().plays, handle);
  if (!port) return Fail(handle, ORLINDE_ERR_BAD_HANDLE);
  port->StopPlay();
  return ORLINDE_OK;
}

// Follows the same order as ORLINDE_ReleaseCaptureHandle: remove under the lock, then stop outside
// it. The port is destroyed when the last call still using it lets go.
int32_t ORLINDE_ReleasePlayHandle(int32_t handle) {
  std::shared_ptr<PlayPort> port;
  {
    std::lock_guard<std::mutex> hold(T().lock);
    auto it = T().plays.find(handle);
    if (it == T().plays.end()) {
      T().errors[handle] = ORLINDE_ERR_BAD_HANDLE;
      return ORLINDE_FAIL;
    }
    port = it->second;
    T().plays.erase(it);
    T().errors.erase(handle);
  }
  port->StopPlay();
  return ORLINDE_OK;
}

// Reading does not clear the error. A handle without an entry answers ORLINDE_ERR_NONE, and 0 asks
// for the last error of calls made without a handle.
int32_t ORLINDE_GetLastError(int32_t handle) {
  std::lock_guard<std::mutex> hold(T().lock);
  auto it = T().errors.find(handle);
  return it == T().errors.end() ? ORLINDE_ERR_NONE : it->second;
}

}  // extern "C"
