// The records the worker reads from its commands and sends to the client's windows.
#pragma once

#include <cstring>

#include "winapi/windows.h"

// A command's record, copied out of its payload (which holds sizeof(T) bytes).
template <typename T>
T ReadRecord(const void* data) {
  T record;
  std::memcpy(static_cast<void*>(&record), data, sizeof(T));
  return record;
}

// A record by WM_COPYDATA; nothing when the window is 0. Waits at most 5 s
// for a window that does not answer.
void SendCopyData(HWND to, ULONG_PTR id, const void* record, DWORD size);

// Tells the video window once that the worker draws into it (on) or no
// longer does; `drawing` keeps what it was last told.
void TellDrawing(HWND videoWnd, bool& drawing, bool on);
