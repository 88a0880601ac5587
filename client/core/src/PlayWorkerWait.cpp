/*
 * Polls a settable state function every 500 ms while it reports starting, up to a step limit, and
 * returns the number of sleeps; with no function set it returns without waiting.
 */
#include "core/PlayWorkerWait.h"

#include <atomic>

#include "winapi/winbase.h"

namespace {

constexpr int kStarting = 1;
constexpr DWORD kStepMs = 500;

std::atomic<PlayWorkerStateFn> g_source{nullptr};

}  // namespace

void SetPlayWorkerStateSource(PlayWorkerStateFn source) { g_source = source; }

int WaitPlayWorkerStarted(int milliseconds) {
  const int limit = milliseconds / static_cast<int>(kStepMs);
  int steps = 0;
  for (;;) {
    const PlayWorkerStateFn source = g_source;
    if (source == nullptr || source() != kStarting) return steps;
    Sleep(kStepMs);
    if (steps++ >= limit) return steps;
  }
}
