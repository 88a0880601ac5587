// Kernel objects of the window layer: handles, waits, mutexes, events and
// the file attributes the callers test.
//
// Handles are 32-bit values private to the process that got them, as on the
// original platform; the objects behind named handles are shared by every
// process of the same user (docs/platform-layer.md says how). A named mutex
// whose holder died is free again and the next wait reports WAIT_ABANDONED;
// a named object exists while some process holds a handle to it.
#pragma once

#include "winapi/kernel_error.h"
#include "winapi/wintypes.h"

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;

// Closes any kernel handle (mutex, event, file mapping, process). The object
// lives on while other handles or mapped views hold it.
BOOL CloseHandle(HANDLE handle);

// Waits for a mutex, an event or a process. Milliseconds, or INFINITE.
// WAIT_OBJECT_0, WAIT_ABANDONED (a mutex whose holder ended without
// releasing it: the caller owns it now), WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// A mutex owned by a thread, re-entrant for that thread. With a name it is
// created or opened: an existing one gives ERROR_ALREADY_EXISTS, and
// initialOwner then has no effect. nullptr name: a mutex of this process.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
// An existing named mutex, or 0 with ERROR_FILE_NOT_FOUND.
HANDLE OpenMutexA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

// A manual- or auto-reset event; named ones as for CreateMutexA
// (initialState has no effect on an existing one).
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
// An existing named event, or 0 with ERROR_FILE_NOT_FOUND.
HANDLE OpenEventA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// File attributes. Paths take "\" as well as "/" between names, and a
// program path ending in ".exe" also names the program file without that
// ending (docs/platform-layer.md, "Program files").
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
DWORD GetFileAttributesA(LPCSTR path);
