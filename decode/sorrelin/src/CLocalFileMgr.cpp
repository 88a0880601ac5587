/*
 * Owns the local-file players and hands out their handles. One mutex guards the map and is held
 * through every start, stop and operation, so these run one at a time.
 */
#include "CLocalFileMgr.h"

#include "PlugState.h"

CLocalFileMgr& CLocalFileMgr::Instance() {
  static CLocalFileMgr manager;
  return manager;
}

int CLocalFileMgr::Start(DB33_HWND window, const char* fileName, int user) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int handle = ++lastHandle_;
  auto& entry = files_[handle];
  entry = std::make_unique<CLocalFile>(handle);
  const int result = entry->Start(window, fileName, user);
  // A failed start drops the player, whose destructor releases its port; the handle number stays
  // used up.
  if (result < 0) files_.erase(handle);
  return result;
}

void CLocalFileMgr::Stop(int handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(handle);
  if (it == files_.end()) return;
  it->second->Stop();
  files_.erase(it);
}

void CLocalFileMgr::StopAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : files_) entry.second->Stop();
  files_.clear();
}

// The operation must not call the manager again, because the mutex is not recursive. The found
// flag separates an unknown handle from an operation that returned the same value.
int CLocalFileMgr::With(int handle, int unknownResult, const std::function<int(CQorPlayer&)>& op, bool* found) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(handle);
  if (found != nullptr) *found = it != files_.end();
  if (it == files_.end()) {
    SetLastErr(SORRELIN_ERR_NO_HANDLE);
    return unknownResult;
  }
  return op(*it->second);
}
