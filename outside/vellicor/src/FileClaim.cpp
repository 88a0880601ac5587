#include "FileClaim.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Names tried before the folder is taken to refuse new files for good.
constexpr int kMaxNumbers = 10000;

}  // namespace

std::string NumberedPath(const std::string& path, int index) {
  if (index == 0) return path;
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  const bool hasEnding = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string suffix = "_" + std::to_string(index);
  return hasEnding ? path.substr(0, dot) + suffix + path.substr(dot) : path + suffix;
}

CLAIMED_FILE ClaimFreeFile(const std::string& path, int first) {
  for (int n = first < 0 ? 0 : first, tried = 0; tried < kMaxNumbers; ++n, ++tried) {
    const std::string candidate = NumberedPath(path, n);
    // O_EXCL makes the test and the creation one step: two writers never
    // get the same name.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return {candidate, n};
    }
    if (errno != EEXIST) break;  // the folder takes no file at all
  }
  return {};
}

std::string FileNameOf(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}
