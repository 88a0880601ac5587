// What the test stand-in of the video-wall plug-in was called with, one line
// a call, emptied by reading.
#pragma once

#include <string>

#include "winapi/module.h"

inline constexpr char kTvwallTestPluginLib[] = "TvwallTestPlugin.dll";

inline std::string TvwallPluginCalls() {
  HMODULE module = LoadLibraryA(kTvwallTestPluginLib);
  auto calls = reinterpret_cast<const char* (*)(int)>(GetProcAddress(module, "TvwallTestPlugin_Calls"));
  std::string text = calls != nullptr ? calls(1) : "no plug-in";
  FreeLibrary(module);
  return text;
}

// Makes the stand-in's stops fail (-1) or succeed again.
inline void TvwallPluginRefuseStops(bool refuse) {
  HMODULE module = LoadLibraryA(kTvwallTestPluginLib);
  auto set = reinterpret_cast<void (*)(int)>(GetProcAddress(module, "TvwallTestPlugin_RefuseStops"));
  if (set != nullptr) set(refuse ? 1 : 0);
  FreeLibrary(module);
}
