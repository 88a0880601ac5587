/*
 * Reads the plug-in's settings from DefCfg.ini in the folder of the library that holds this code.
 * Each ReadInt opens and scans the file anew through Lookup, so an edit counts from the next read
 * on. ReadHttp builds its options from two such reads.
 */
#include "pendrova/PendrovaSettings.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>
#include <fstream>

#include "pendrova/CToWallWnd.h"

namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The first matching line wins, letter case aside; a missing file yields false, and so the
// caller's default.
bool Lookup(const char* section, const char* key, std::string& value) {
  std::ifstream in(PendrovaSettings::ModuleFolder() + "/DefCfg.ini");
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[' && t.back() == ']') {
      inSection = strcasecmp(t.substr(1, t.size() - 2).c_str(), section) == 0;
      continue;
    }
    const size_t eq = t.find('=');
    if (!inSection || eq == std::string::npos || strcasecmp(Trim(t.substr(0, eq)).c_str(), key) != 0) continue;
    value = Trim(t.substr(eq + 1)).substr(0, 1023);
    return true;
  }
  return false;
}

}  // namespace

std::string PendrovaSettings::ModuleFolder() {
  Dl_info info{};
  // The address of this very function leads to the plug-in's own file, not the host program's.
  if (dladdr(reinterpret_cast<void*>(&PendrovaSettings::ModuleFolder), &info) == 0 || info.dli_fname == nullptr) {
    return ".";
  }
  const std::string path = NormalizePath(info.dli_fname);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

int PendrovaSettings::ReadInt(const char* section, const char* key, int def) {
  std::string value;
  if (!Lookup(section, key, value)) return def;
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, 10);
  // A key present without a number gives 0, not def; "12abc" gives 12.
  return end == value.c_str() ? 0 : static_cast<int>(n);
}

PendrovaSettings::Http PendrovaSettings::ReadHttp() {
  Http http;
  const int seconds = ReadInt("APP", "SDKHttpTime", 30);
  // Only a negative time falls back to 30; 0 passes through.
  http.timeoutSeconds = seconds >= 0 ? static_cast<unsigned>(seconds) : 30;
  // With https on, the server is verified against the system's authorities.
  http.https = ReadInt("APP", "Https", 0) != 0;
  return http;
}
