// The local-file players by handle; handles are never reused in a process.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "CLocalFile.h"

class CLocalFileMgr {
 public:
  static CLocalFileMgr& Instance();
  int Start(DB33_HWND window, const char* fileName, int user);
  void Stop(int handle);
  void StopAll();
  // Runs op on the handle's player under the lock; unknown handle: 5006 and
  // the given result.
  int With(int handle, int unknownResult, const std::function<int(CQorPlayer&)>& op, bool* found = nullptr);

 private:
  std::mutex mutex_;
  std::map<int, std::unique_ptr<CLocalFile>> files_;
  int lastHandle_ = 0;
};
