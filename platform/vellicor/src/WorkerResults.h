// Results that the worker sends to the client's windows.
#pragma once

#include "winapi/windows.h"

// A record by WM_COPYDATA; nothing when the window is 0. Waits at most 5 s
// for a window that does not answer.
void SendCopyData(HWND to, ULONG_PTR id, const void* record, DWORD size);
