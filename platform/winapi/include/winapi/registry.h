// The registry: a file-backed store of keys and typed values.
//
// The store is one file: the environment variable KAVREL_REGISTRY names it;
// without it, "$XDG_CONFIG_HOME/kavrel/registry" (or "~/.config/kavrel/
// registry"). Every call reads the file; changes are written whole to a new
// file that replaces the old one, under a lock shared by all processes, so
// readers never see half a change. Key paths use "\" between names; key
// and value names compare without regard to ASCII case. The predefined
// roots are separate trees (HKEY_CLASSES_ROOT is not a view of the others).
// The results are error codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ...),
// as on the original platform.
#pragma once

#include "winapi/kernel.h"
#include "winapi/wintypes.h"

using HKEY = uint32_t;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// The file is not a registry file: it is left as it is.
constexpr DWORD ERROR_BADDB = 1009;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// ERROR_FILE_NOT_FOUND when the key does not exist. A null or empty subKey
// opens the key itself again.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// Creates the key and any missing keys above it; disposition (may be null)
// tells which happened.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                        REGSAM desired, const void* security, PHKEY result, DWORD* disposition);
// valueName null or "" is the key's default value. data null: only the
// type and size; a buffer too small gives ERROR_MORE_DATA and the size.
// Data are the bytes given to RegSetValueExA (strings with their zero as
// the caller stored them).
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* dataSize);
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataSize);
// Deletes a key without sub-keys (ERROR_ACCESS_DENIED when it has some).
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
LSTATUS RegCloseKey(HKEY key);
