// The engine's settings file "DefCfg.ini" beside the library, read the way
// the private-profile functions read it: [section] lines, key=value lines,
// names without regard to ASCII case, texts cut at 1023 bytes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "winapi/module.h"

class LayoutSettings {
 public:
  static constexpr const char* kFile = "DefCfg.ini";

  // The folder of the library's file, with a trailing separator.
  static std::string GetModulePath();
  // The library's own module (its resources are found there).
  static HMODULE GetModuleInstance();
  static int ReadIniInt(const char* section, const char* key, int def, const char* file = kFile);
  static std::string ReadIniString(const char* section, const char* key, const char* def = "",
                                   const char* file = kFile);
  // Appends the non-empty parts of text between separators.
  static void SplitText(const std::string& text, char separator, std::vector<std::string>& out);
  // Alarm level -> name from [Tvwall], empty unless tvwall_alr_sig is set.
  static std::map<int, std::string> AlarmLevelNames();
};
