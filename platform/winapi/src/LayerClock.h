// The layer's millisecond clock: real monotonic time, or the test clock
// while a test drives it. Timers and GetTickCount read it.
#pragma once

#include <chrono>
#include <cstdint>

namespace winapi {

uint64_t ClockNowMs();
bool ClockIsDriven();
// The real steady-clock point at which the layer clock reaches `dueMs`
// (only meaningful while the clock is not driven).
std::chrono::steady_clock::time_point ClockRealPoint(uint64_t dueMs);

}  // namespace winapi
