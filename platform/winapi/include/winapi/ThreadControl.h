// Giving up on a thread that does not end in time.
//
// A thread cannot be killed safely on Linux. Instead an abandoned thread is
// parked: a message it is still sending is withdrawn (its target never
// handles it), and the thread never comes back from the layer call it is
// blocked in (SendMessage, GetMessage, a wait), nor from the next one it
// makes. Its queue is closed, so messages sent to it are answered with 0.
#pragma once

#include "winapi/wintypes.h"

BOOL AbandonThread(DWORD threadId);
