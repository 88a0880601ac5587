// Loading libraries and finding their functions by name or by ordinal.
//
// LoadLibraryA takes the names the callers give ("Elmscar.dll", a path with
// "\" or "/"): a name without a folder is looked for in the program's
// folder, then where the dynamic loader looks; "<name>.dll" also finds
// "lib<name>.so" and "<name>.so" beside it. GetProcAddress with
// MAKEINTRESOURCEA(n) resolves ordinal n through the library's ordinal table
// (winapi/exports.h); with a name, the exported symbol of that name.
#pragma once

#include "winapi/kernel.h"
#include "winapi/wintypes.h"

// Cast to the function's own type before calling.
using FARPROC = void (*)();

constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;

inline LPCSTR MAKEINTRESOURCEA(WORD ordinal) {
  return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(ordinal));
}
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

// 0 with ERROR_MOD_NOT_FOUND when nothing could be loaded. Loading the same
// library again gives the same handle and counts one more reference.
HMODULE LoadLibraryA(LPCSTR fileName);
// The library's dependencies are found as its own build records them, so
// LOAD_WITH_ALTERED_SEARCH_PATH needs nothing more; other flags must be 0.
HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE reserved, DWORD flags);
// nullptr with ERROR_PROC_NOT_FOUND when there is no such function.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
// The full path of a loaded library, or of the program for module 0; cut
// to size - 1 bytes and zero-terminated. Returns its length, 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS (the one form taken here): the
// module that holds the address, so a library finds itself and its own
// resources. A library counts one more reference unless
// GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT is given; an address in the
// program gives module 0, which the module calls take as the program.
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;
BOOL GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module);
