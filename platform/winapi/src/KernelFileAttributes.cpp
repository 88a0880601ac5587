// File attributes as the callers test them.
#include <sys/stat.h>

#include "KernelPath.h"
#include "winapi/kernel.h"

namespace {

// Maps a path's stat result to a single attribute, trying a program file when an .exe name is not
// found as given. Directories are tested first, so the write bit matters for other files only:
// mode 0444 gives read-only, 0644 normal.
DWORD AttributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return (st.st_mode & S_IWUSR) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

}  // namespace

DWORD GetFileAttributesA(LPCSTR path) {
  if (path == nullptr || *path == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string normal = KernelNormalizeSlashes(path);
  struct stat st {};
  if (stat(normal.c_str(), &st) == 0) return AttributesOf(st);
  if (KernelHasExeSuffix(normal)) {
    std::string program = KernelProgramFileAt(normal);
    if (!program.empty() && stat(program.c_str(), &st) == 0) return AttributesOf(st);
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return INVALID_FILE_ATTRIBUTES;
}
