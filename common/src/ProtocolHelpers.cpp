// The URL-protocol program lookup and the file-existence test.
#include "common/ProtocolHelpers.h"

#include <cstring>

#include "winapi/kernel.h"
#include "winapi/registry.h"

// Reads the key's default value and returns the program path in it, or an empty string on any
// failure.
std::string GetProtocolExePath(const char* subKey) {
  HKEY key = 0;
  if (subKey == nullptr || RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char command[256] = {};
  DWORD size = sizeof command;
  LSTATUS status = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(command), &size);
  RegCloseKey(key);
  // A longer value is not read at all, and is no program.
  if (status != ERROR_SUCCESS) return {};
  // The stored size may count the terminator; strnlen drops it and also copes with a value that
  // has none.
  std::string text(command, strnlen(command, size));
  size_t exe = text.find("exe");
  if (exe == std::string::npos) return {};
  // Skips the opening quote: in "/a.exe" with its quotes, exe is 4, so six characters from index 1
  // remain.
  std::string path = text.substr(1, exe + 3 - 1);
  return IsFileExist(path.c_str(), true) ? path : std::string();
}

bool IsFileExist(const char* path, bool filesOnly) {
  if (path == nullptr) return false;
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  return !filesOnly || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
