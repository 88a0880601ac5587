// The receiving side of the message filter (winuser.h,
// ChangeWindowMessageFilterEx): which messages of another process a window
// takes. From WM_USER up every message is a program's own and crosses as
// plain numbers, so a receiver that reads one of its parameters as a pointer
// must never get it from outside; the filter lets through only what the
// window, or its class, admits, and never a record message.
#pragma once

#include "MessageHub.h"

namespace winapi {

// Whether `w` takes `msg` from process `senderPid` (0, or our own id: this
// process). Hub mutex held.
bool AdmitsLocked(CMessageHub& hub, const WindowRecord& w, UINT msg, DWORD senderPid);

// The log line of a refused message; at most 10 lines in any 10 seconds,
// the next line after a quiet spell says how many were left out.
void LogRefused(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD senderPid, bool posted);

}  // namespace winapi
