// Path rules shared by the file, process and module calls.
#include "KernelPath.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Folders usually carry the execute bit too, so the regular-file test is what keeps them out. stat
// follows symbolic links, so a link to a program counts.
bool IsRunnableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string KernelProgramFileAt(const std::string& path) {
  if (IsRunnableFile(path)) return path;
  if (KernelHasExeSuffix(path)) {
    // "tool.exe" has 8 characters, so the first 4, "tool", are tried.
    std::string bare = path.substr(0, path.size() - 4);
    if (IsRunnableFile(bare)) return bare;
  }
  return {};
}

std::string KernelNormalizeSlashes(const char* path) {
  std::string out = path != nullptr ? path : "";
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

bool KernelHasExeSuffix(const std::string& path) {
  // The length test keeps a bare ".exe" from counting, so cutting the ending never leaves an empty
  // path.
  return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".exe") == 0;
}

std::string KernelProgramPath() {
  char buffer[4096];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

std::string KernelProgramFolder() {
  std::string path = KernelProgramPath();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string KernelFindOnPath(const char* name) {
  const char* searchPath = getenv("PATH");
  std::string folders = searchPath != nullptr ? searchPath : "/usr/bin:/bin";
  size_t begin = 0;
  // An end at size() still handles the last entry: "/usr/bin:/bin" has 13 characters, begin goes
  // 0, 9, 14, and 14 stops the loop.
  while (begin <= folders.size()) {
    size_t end = folders.find(':', begin);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(begin, end - begin);
    // Only absolute folders: an empty or relative entry is the working folder.
    if (!folder.empty() && folder[0] == '/') {
      std::string found = KernelProgramFileAt(folder + "/" + name);
      if (!found.empty()) return found;
    }
    begin = end + 1;
  }
  return {};
}

std::string KernelResolveProgram(const char* path) {
  std::string normal = KernelNormalizeSlashes(path);
  if (normal.empty()) return {};
  // Any slash makes it a path relative to the working folder, as with "bin\tool" after
  // normalising; only bare names go through the search below.
  if (normal.find('/') != std::string::npos) return KernelProgramFileAt(normal);
  std::string found = KernelProgramFileAt("./" + normal);
  if (!found.empty()) return found;
  found = KernelProgramFileAt(KernelProgramFolder() + "/" + normal);
  if (!found.empty()) return found;
  return KernelFindOnPath(normal.c_str());
}
