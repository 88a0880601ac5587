/*
 * Loads the settings from the registry over the built-in defaults, one value at a time, so a
 * missing key or value leaves its default standing.
 */
#include "TarrowenSettings.h"

#include <cstdlib>
#include <cstring>

#include "winapi/registry.h"

namespace {

constexpr char kKey[] = "Software\\Kavrel\\Tarrowen";

bool ReadText(HKEY key, const char* name, std::string& out) {
  char data[256] = {};
  DWORD type = 0;
  // Keeps the last byte zero, so data stored without a NUL still ends; a value longer than 255
  // bytes fails the query and counts as missing.
  DWORD size = sizeof data - 1;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS) return false;
  // A number is accepted as well as a text: a DWORD of 5000 becomes "5000".
  if (type == REG_DWORD && size == 4) {
    DWORD value = 0;
    std::memcpy(&value, data, 4);
    out = std::to_string(value);
    return true;
  }
  out.assign(data);
  return true;
}

}  // namespace

TarrowenSettings TarrowenSettings::Read() {
  TarrowenSettings settings;
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return settings;
  std::string text;
  if (ReadText(key, "GatewayUser", text)) settings.gatewayUser = text;
  if (ReadText(key, "GatewayPassword", text)) settings.gatewayPassword = text;
  if (ReadText(key, "StreamUser", text)) settings.streamUser = text;
  if (ReadText(key, "StreamPassword", text)) settings.streamPassword = text;
  if (ReadText(key, "DownloadToolUser", text)) settings.downloadToolUser = text;
  if (ReadText(key, "ServiceTicket", text)) settings.serviceTicket = text;
  // Zero, a negative number or a text without leading digits keeps the default wait.
  if (ReadText(key, "NoticeWaitMs", text) && std::atoi(text.c_str()) > 0) settings.noticeWaitMs = std::atoi(text.c_str());
  RegCloseKey(key);
  return settings;
}
