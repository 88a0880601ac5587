/*
 * Opens the key once and reads both values through ReadText; a missing key, or a value that is
 * absent, not REG_SZ or too long for the buffer, leaves an empty string.
 */
#include "TalkSettings.h"

#include "winapi/registry.h"

namespace talk {

namespace {

std::string ReadText(HKEY key, const char* name) {
  char value[256] = {0};
  DWORD type = 0;
  // The byte held back stays zero, which ends the text when the stored data has no terminator.
  DWORD size = sizeof value - 1;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::string();
  }
  return std::string(value);
}

}  // namespace

TalkAccount ReadTalkAccount() {
  TalkAccount account;
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kavrel\\Parlune", 0, KEY_READ, &key) != ERROR_SUCCESS) return account;
  account.user = ReadText(key, "PargossUser");
  account.password = ReadText(key, "PargossPassword");
  RegCloseKey(key);
  return account;
}

}  // namespace talk
