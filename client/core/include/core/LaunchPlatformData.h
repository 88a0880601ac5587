// The process-wide launch values. The launch parsers write them on the
// user-interface thread while the play-task thread reads and completes them,
// so every access goes through the lock below or takes a copy under it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "core/PelmoraLaunchParam.h"
#include "winapi/wintypes.h"

struct LAUNCH_PLATFORM_DATA {
  std::string analysisToolAddress;
  int32_t analysisToolPort = 0;
  char storageAddress[32] = {};
  int32_t storagePort = 0;
  char storageUser[128] = {};
  char storagePassword[128] = {};
  char storageToken[256] = {};
  char wsAddress[32] = {};
  int32_t wsPort = 0;
  char platformUser[128] = {};
  char platformData[512] = {};
  char archiveCode[32] = {};
  std::string appType;  // emptied at the start of every parse
  std::string previousVersionTag;  // the platform generation now in use
  HWND hostWindow = 0;  // the host control's window in embedded mode
  PELMORA_LAUNCH_PARAM pelmora;
};

// Holds the lock of the process-wide values for its lifetime. The lock is
// recursive, so a holder may call code that reads the values itself. Keep
// it only around quick edits: never across a network call or a message
// sent to another thread.
class CLaunchPlatformLock {
 public:
  CLaunchPlatformLock();
  ~CLaunchPlatformLock();
  CLaunchPlatformLock(const CLaunchPlatformLock&) = delete;
  CLaunchPlatformLock& operator=(const CLaunchPlatformLock&) = delete;
  LAUNCH_PLATFORM_DATA& Data();

 private:
  std::unique_lock<std::recursive_mutex> lock_;
};

// A consistent copy of the process-wide values.
LAUNCH_PLATFORM_DATA GetLaunchPlatformData();
std::string GetPreviousVersionTag();
