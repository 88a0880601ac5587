// Kernel objects shared between processes: named mutexes and events, and
// the error codes and file attributes the callers test.
//
// Handles are 32-bit values private to the process that got them, as on the
// original platform (CloseHandle, WaitForSingleObject and the events are in
// winbase.h); the objects behind named handles are shared by every process
// of the same user (docs/platform-layer.md says how). A named mutex whose
// holder died is free again and the next wait reports WAIT_ABANDONED; a
// named object exists while some process holds a handle to it.
#pragma once

#include "winapi/winbase.h"
#include "winapi/wintypes.h"

constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;

// A mutex owned by a thread, re-entrant for that thread. With a name it is
// created or opened: an existing one gives ERROR_ALREADY_EXISTS, and
// initialOwner then has no effect. nullptr name: a mutex of this process.
// WaitForSingleObject on it gives WAIT_OBJECT_0, or WAIT_ABANDONED when the
// previous owner ended (or closed its last handle) without releasing it;
// the caller owns the mutex in both cases.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
// An existing named mutex, or 0 with ERROR_FILE_NOT_FOUND.
HANDLE OpenMutexA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

// File attributes. Paths take "\" as well as "/" between names, and a
// program path ending in ".exe" also names the program file without that
// ending (docs/platform-layer.md, "Program files and image names").
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
DWORD GetFileAttributesA(LPCSTR path);

#define CreateMutex CreateMutexA
#define OpenMutex OpenMutexA
#define GetFileAttributes GetFileAttributesA
