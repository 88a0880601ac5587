// A clock that tests drive, so that rules of thousands of milliseconds are
// shown without waiting. While enabled, GetTickCount and every timer follow
// it; Sleep, waits and SendMessageTimeout keep real time.
#pragma once

#include "winapi/wintypes.h"

// Freezes the clock at `tick` (GetTickCount returns it until advanced).
void TestClock_Enable(DWORD tick);
// Moves the clock forward; timers that fall due are then delivered by the
// owners' message loops.
void TestClock_Advance(DWORD milliseconds);
// Back to real time, continuing from the current tick.
void TestClock_Disable();
