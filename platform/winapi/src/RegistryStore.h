// The registry file: every key with its values, read and written whole.
//
// Format (text, one item per line, bytes outside printable ASCII and the
// characters "%", "=", "[", "]" written as %XX):
//   KAVREL-REGISTRY 1
//   [HKEY_CLASSES_ROOT\qorkavrel\shell\open\command]
//   @=1:%22/opt/kavrel/bin/Kavrel.exe%22%20%22%251%22%00
// A key line names the key's full path; each value line under it holds the
// value name ("@" for the default value), the type number and the data
// bytes. Unreadable lines are skipped, so a damaged file loses only them.
#pragma once

#include <map>
#include <string>

#include "winapi/wintypes.h"

struct RegistryValue {
  std::string name;  // as first written
  DWORD type = 0;
  std::string data;
};

struct RegistryKey {
  std::string path;  // full path as first written, "ROOT\a\b"
  std::map<std::string, RegistryValue> values;  // by lower-case name
};

class RegistryStore {
 public:
  // Keys by lower-case full path. Roots exist without an entry.
  std::map<std::string, RegistryKey> keys;

  static std::string Fold(const std::string& text);
  bool HasKey(const std::string& path) const;
  bool HasSubKeys(const std::string& path) const;
  // Adds the key and the keys above it; true when the key was new.
  bool AddKey(const std::string& path);

  // False (and an empty store) when the text is not a registry file.
  bool Parse(const std::string& text);
  std::string Serialise() const;
};
