// The program's mode, chosen once from the decoded launch command line, and
// the names of the named objects that keep one instance per mode key.
#pragma once

#include <functional>
#include <string>

struct LAUNCH_MODE {
  int compact = 0;    // 1: the compact one-camera player
  int multiMini = 0;  // 1: the main dialog in its reduced multi-camera layout
  int embedded = 0;   // 1: inside the player-container control
  std::string baseName = "g_MainUI";
  std::string hostText;  // the host window handle as written on the line
  bool configLoaded = false;  // the configuration was read to decide
};

struct INSTANCE_NAMES {
  std::string singleMutex;  // empty in compact mode
  std::string lockMutex;
  std::string sharedBlock;
};

class CLaunchMode {
 public:
  // `miniUIEnable` reads the configuration's "MiniUIEnable"; it is called
  // only for a main-dialog request naming at most one camera.
  static LAUNCH_MODE Choose(const std::string& cmdLine, const std::function<int()>& miniUIEnable);
  static INSTANCE_NAMES Names(const LAUNCH_MODE& mode);
  // The text from the first "CamList" up to the next ";" (exclusive); empty
  // without either.
  static std::string CameraListItem(const std::string& cmdLine);
};
