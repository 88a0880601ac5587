/*
 * Builds the shared mutex on first use, thread-safely since C++11.
 */
#include "StorageLock.h"

std::mutex& StorageLock() {
  static std::mutex lock;
  return lock;
}
