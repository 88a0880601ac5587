/*
 * Keeps one millisecond clock that follows the steady clock or, once enabled for a test, stands
 * still until it is advanced. All functions read or change a single ClockState under its mutex,
 * and the tick counts add a base to the same reading. Enable, Advance and Disable release that
 * mutex before waking the message queues, so the clock's and the hub's locks are not held together
 * here.
 */
#include "LayerClock.h"

#include <mutex>

#include "MessageHub.h"
#include "winapi/TestClock.h"
#include "winapi/winbase.h"

namespace winapi {
namespace {

using Steady = std::chrono::steady_clock;

struct ClockState {
  std::mutex mutex;
  Steady::time_point origin = Steady::now();
  bool driven = false;
  uint64_t drivenMs = 0;
  // Added to the elapsed real time, so the clock never runs backwards when a
  // test enables or releases it.
  int64_t offsetMs = 0;
  // GetTickCount = low 32 bits of (now + tickBase).
  uint64_t tickBase = 0;
};

ClockState& State() {
  static ClockState* state = new ClockState;
  return *state;
}

// The caller must hold the state's mutex.
uint64_t RealMsLocked(const ClockState& s) {
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - s.origin).count();
  return static_cast<uint64_t>(elapsed + s.offsetMs);
}

void WakeQueues() {
  auto& hub = CMessageHub::Instance();
  std::lock_guard<std::mutex> lock(hub.mutex);
  hub.WakeAllLocked();
}

}  // namespace

uint64_t ClockNowMs() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.driven ? s.drivenMs : RealMsLocked(s);
}

bool ClockIsDriven() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.driven;
}

std::chrono::steady_clock::time_point ClockRealPoint(uint64_t dueMs) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Reverses RealMsLocked: with an offset of 400, a due time of 1000 lies 600 ms after origin.
  return s.origin + std::chrono::milliseconds(static_cast<int64_t>(dueMs) - s.offsetMs);
}

}  // namespace winapi

using winapi::State;

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

uint64_t GetTickCount64() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  uint64_t now = s.driven ? s.drivenMs : winapi::RealMsLocked(s);
  return now + s.tickBase;
}

void TestClock_Enable(DWORD tick) {
  {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The driven clock starts from the present reading, so due times keep their distance. Enabling
    // it again while driven keeps the time and changes only the tick base.
    uint64_t now = s.driven ? s.drivenMs : winapi::RealMsLocked(s);
    s.driven = true;
    s.drivenMs = now;
    // Only the low 32 bits are seen; choose the base so they read `tick`.
    s.tickBase = static_cast<uint32_t>(tick - static_cast<uint32_t>(now));
  }
  winapi::WakeQueues();
}

void TestClock_Advance(DWORD milliseconds) {
  {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.driven) return;
    s.drivenMs += milliseconds;
  }
  winapi::WakeQueues();
}

void TestClock_Disable() {
  {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.driven) return;
    s.driven = false;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.origin);
    // With drivenMs 9000 and 2500 ms elapsed the offset becomes 6500, so real time continues from
    // 9000. tickBase stays as it was, which keeps the tick count continuous too.
    s.offsetMs = static_cast<int64_t>(s.drivenMs) - elapsed.count();
  }
  winapi::WakeQueues();
}
