/*
 * Keeps one process-wide set of launch values behind one mutex. A CLaunchPlatformLock holds the
 * mutex for its lifetime; the getters take it briefly and return copies.
 */
#include "core/LaunchPlatformData.h"

namespace {

std::recursive_mutex& PlatformMutex() {
  // Recursive, so a thread that already holds the lock can call the getters.
  static std::recursive_mutex mutex;
  return mutex;
}

LAUNCH_PLATFORM_DATA& PlatformData() {
  static LAUNCH_PLATFORM_DATA data;
  return data;
}

}  // namespace

CLaunchPlatformLock::CLaunchPlatformLock() : lock_(PlatformMutex()) {}

CLaunchPlatformLock::~CLaunchPlatformLock() = default;

LAUNCH_PLATFORM_DATA& CLaunchPlatformLock::Data() { return PlatformData(); }

LAUNCH_PLATFORM_DATA GetLaunchPlatformData() {
  CLaunchPlatformLock lock;
  return lock.Data();
}

std::string GetPreviousVersionTag() {
  CLaunchPlatformLock lock;
  return lock.Data().previousVersionTag;
}
