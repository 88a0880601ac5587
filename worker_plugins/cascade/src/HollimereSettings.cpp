#include "HollimereSettings.h"

#include "winapi/registry.h"

namespace {

constexpr char kKey[] = "Software\\Kavrel\\Hollimere";

bool ReadText(HKEY key, const char* name, std::string& out) {
  char data[64] = {};
  DWORD type = 0;
  DWORD size = sizeof data - 1;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return false;
  }
  out.assign(data);
  return !out.empty();
}

bool IsFourDigits(const std::string& text) {
  return text.size() == 4 && text.find_first_not_of("0123456789") == std::string::npos;
}

bool IsTicket(const std::string& text) {
  return text.size() == 25 && text[4] == '-' && IsFourDigits(text.substr(0, 4)) &&
         text.find_first_not_of("0123456789", 5) == std::string::npos;
}

}  // namespace

HollimereSettings HollimereSettings::Read() {
  HollimereSettings settings;
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return settings;
  std::string text;
  if (ReadText(key, "ClientId", text) && text.size() < 32) settings.clientId = text;
  if (ReadText(key, "LoginCode", text) && IsFourDigits(text)) settings.loginCode = text;
  if (ReadText(key, "ServiceTicket", text) && IsTicket(text)) settings.serviceTicket = text;
  RegCloseKey(key);
  return settings;
}
