// The plug-in's settings file "DefCfg.ini" in the plug-in's own folder,
// read as the private-profile functions read it.
#pragma once

#include <string>

class PendrovaSettings {
 public:
  struct Http {
    unsigned timeoutSeconds = 30;
    bool https = false;
  };

  // The folder of the plug-in's file, normalised, without a trailing '/'.
  static std::string ModuleFolder();
  static int ReadInt(const char* section, const char* key, int def);
  // [APP] SDKHttpTime (seconds), Https (0/1).
  static Http ReadHttp();
};
