/*
 * Turns the decoded launch line into mode flags, then turns those flags into the names of the
 * shared objects. The camera list is weighed last because it can overturn the first choice:
 * several cameras cancel a compact request, while at most one lets the configuration ask for
 * compact.
 */
#include "app/LaunchMode.h"

namespace {

// Found at an index of at least 1, as the launch rules count a match.
bool HasAfterStart(const std::string& text, const char* what) {
  const size_t at = text.find(what);
  return at != std::string::npos && at >= 1;
}

}  // namespace

std::string CLaunchMode::CameraListItem(const std::string& cmdLine) {
  const size_t begin = cmdLine.find("CamList");
  if (begin == std::string::npos) return {};
  const size_t end = cmdLine.find(';', begin);
  if (end == std::string::npos) return {};
  return cmdLine.substr(begin, end - begin);
}

LAUNCH_MODE CLaunchMode::Choose(const std::string& cmdLine, const std::function<int()>& miniUIEnable) {
  LAUNCH_MODE mode;
  if (HasAfterStart(cmdLine, "MiniUI:1")) {
    mode.compact = 1;
  } else {
    constexpr char kParent[] = ";ParentWnd:";
    const size_t at = cmdLine.find(kParent);
    if (at != std::string::npos && at >= 1) {
      // sizeof counts the terminating zero, hence the minus 1. From ";ParentWnd:66048;" the host
      // text is "66048" and the base name "g_MainUI_OCX_66048".
      const size_t begin = at + sizeof kParent - 1;
      const size_t end = cmdLine.find(';', begin);
      mode.hostText = cmdLine.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
      mode.baseName = "g_MainUI_OCX_" + mode.hostText;
      mode.embedded = 1;
    }
  }
  const bool several = HasAfterStart(CameraListItem(cmdLine), ",");
  if (mode.compact == 1) {
    if (several) {
      mode.compact = 0;
      mode.multiMini = 1;
    }
  } else if (!several) {
    mode.configLoaded = true;
    if (miniUIEnable && miniUIEnable() != 0) mode.compact = 1;
  }
  return mode;
}

INSTANCE_NAMES CLaunchMode::Names(const LAUNCH_MODE& mode) {
  INSTANCE_NAMES names;
  // Compact players get empty names, which the callers take as having no instance to share or
  // record.
  if (mode.compact == 1) return names;
  names.singleMutex = mode.embedded == 1 ? mode.baseName + "Client" : "Ferrowind";
  names.lockMutex = mode.baseName + "_Mutex";
  names.sharedBlock = mode.baseName + "_SharedMemery_Main";
  return names;
}
