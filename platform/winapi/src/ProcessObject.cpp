// Process handles over pidfds.
#include "ProcessObject.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>

int ProcessOpenPidfd(pid_t pid) {
  // pidfds are always close-on-exec.
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// The object owns the descriptor, which is why it cannot be copied.
ProcessObject::~ProcessObject() { close(pidfd_); }

bool ProcessObject::WaitAlone(DWORD milliseconds, DWORD* result) {
  // Fixed once, so a wait interrupted by a signal resumes with the time left instead of starting
  // over.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int timeout = -1;
    if (milliseconds != INFINITE) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // A passed deadline becomes 0, one last look without waiting. Very long waits are cut to 1
      // << 30 milliseconds and continue in the next round.
      timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, 1 << 30));
    }
    pollfd entry{pidfd_, POLLIN, 0};
    int ready = poll(&entry, 1, timeout);
    if (ready > 0) {
      *result = WAIT_OBJECT_0;
      return true;
    }
    // Only a poll with no time left counts as the timeout; after a longer one the loop works out
    // the rest again.
    if (ready == 0 && timeout == 0) {
      *result = WAIT_TIMEOUT;
      return true;
    }
    if (ready < 0 && errno != EINTR) {
      SetLastError(ERROR_INVALID_HANDLE);
      *result = WAIT_FAILED;
      return true;
    }
  }
}

bool ProcessObject::HasEnded() const {
  pollfd entry{pidfd_, POLLIN, 0};
  // A timeout of 0 asks without blocking.
  return poll(&entry, 1, 0) > 0;
}

bool ProcessObject::Terminate() {
  if (syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) == 0) return true;
  // A process that has already ended counts as terminated.
  return errno == ESRCH;
}
