// Messages of the worker channel, from a worker to its client window.
#pragma once

#include "winapi/wintypes.h"

// SendMessage once at worker start: wParam process key, lParam the worker's
// receiving window.
constexpr UINT WM_PROCESS_IPCWND = 2023;
// PostMessage at start and every 3000 ms: wParam key, lParam the worker's
// process id.
constexpr UINT WM_PROCESS_HEARTBEAT = 2024;
// PostMessage when the worker's command queue stalls: wParam key, lParam 0.
constexpr UINT WM_PROCESS_DEADLOCK = 2039;

constexpr UINT IPC_HEARTBEAT_MS = 3000;
