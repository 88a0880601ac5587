// Handles live in one table; a callback runs outside the table's lock so
// it may feed or free other handles.
#include "pargoss_playctrl/PPlay.h"

#include <map>
#include <mutex>

namespace {

// What the table keeps for one handle. open is set by the header and stays set until the entry is
// removed.
struct Play {
  int32_t mode = 0;
  bool open = false;
  PPLAY_TransFormatCB callback = nullptr;
  void* user = nullptr;
};

std::mutex g_lock;
int g_inits = 0;
// Not reset by the last PPLAY_Fini, so a handle kept from before does not name a newer play.
int32_t g_next = 1;
std::map<int32_t, Play> g_plays;

// Shared path of header and data. Callback and user value are copied under the lock and used after
// it is released, because the callback may call back into this library and the mutex is not
// recursive.
bool Emit(int32_t handle, int32_t type, const uint8_t* data, uint32_t length, bool opening) {
  PPLAY_TransFormatCB callback = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_plays.find(handle);
    // Checked before open is set, so a null or empty header leaves the stream closed.
    if (it == g_plays.end() || data == nullptr || length == 0) return false;
    if (opening) it->second.open = true;
    if (!it->second.open) return false;
    callback = it->second.callback;
    user = it->second.user;
  }
  // Without a callback the block is dropped but still counts as accepted.
  if (callback != nullptr) {
    callback(handle, type, const_cast<uint8_t*>(data), static_cast<int32_t>(length), user);
  }
  return true;
}

}  // namespace

extern "C" {

int PPLAY_Init(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  ++g_inits;
  return 1;
}

int PPLAY_Fini(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Extra stops leave the count at 0. The last matching stop removes every handle, also those
  // never freed.
  if (g_inits > 0 && --g_inits == 0) g_plays.clear();
  return 1;
}

int32_t PPLAY_GetPlayHandle(int32_t) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_inits == 0) return -1;
  const int32_t handle = g_next++;
  g_plays[handle] = Play{};
  return handle;
}

int PPLAY_FreePlayHandle(int32_t handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Does not wait for a callback that Emit has already copied on another thread, so the user value
  // must stay valid until that feeding call returns.
  return g_plays.erase(handle) == 1 ? 1 : 0;
}

int PPLAY_SetStreamOpenMode(int32_t handle, int32_t mode) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_plays.find(handle);
  if (it == g_plays.end()) return 0;
  it->second.mode = mode;
  return 1;
}

int PPLAY_SetTransFormatCallback(int32_t handle, PPLAY_TransFormatCB callback, void* user) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_plays.find(handle);
  if (it == g_plays.end()) return 0;
  it->second.callback = callback;
  it->second.user = user;
  return 1;
}

int PPLAY_OpenStream(int32_t handle, const uint8_t* header, uint32_t length, uint64_t) {
  return Emit(handle, 1, header, length, true) ? 1 : 0;
}

int PPLAY_InputStreamData(int32_t handle, const uint8_t* data, uint32_t length, uint32_t) {
  return Emit(handle, 2, data, length, false) ? 1 : 0;
}

}  // extern "C"
