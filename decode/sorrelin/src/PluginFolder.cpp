/*
 * Finds the folder of the loaded module, derives the configuration and log paths from it, and can
 * create a folder with its parents. The search only picks paths; it creates nothing.
 */
#include "PluginFolder.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool IsFolder(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A variable counts only when it holds an absolute path; with neither usable the result is empty.
std::string StateFolder() {
  const char* state = getenv("XDG_STATE_HOME");
  if (state != nullptr && *state == '/') return std::string(state) + "/sorrelin/qorV3Log";
  const char* home = getenv("HOME");
  if (home != nullptr && *home == '/') return std::string(home) + "/.local/state/sorrelin/qorV3Log";
  return "";
}

}  // namespace

// The mkdir results are ignored because existing parents are normal, and the final check decides.
// "/a/b" makes "/a", then "/a/b".
bool MakeFolder(const std::string& path) {
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  mkdir(path.c_str(), 0755);
  return IsFolder(path);
}

PluginFolder FindPluginFolder() {
  PluginFolder result;
  Dl_info info{};
  // The address of a function in this module makes dladdr name the module's own file, not the host
  // program.
  if (dladdr(reinterpret_cast<void*>(&FindPluginFolder), &info) == 0 || info.dli_fname == nullptr) return result;
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return result;
  result.folder = path.substr(0, slash + 1);
  result.configFile = result.folder + "plug.xml";
  result.logFolder = result.folder + "qorV3Log";
  const bool writable = IsFolder(result.logFolder) ? access(result.logFolder.c_str(), W_OK) == 0
                                                   : access(result.folder.c_str(), W_OK) == 0;
  if (!writable) {
    const std::string fallback = StateFolder();
    if (!fallback.empty()) result.logFolder = fallback;
  }
  return result;
}
