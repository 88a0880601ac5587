/*
 * Walks the path from left to right and creates each missing prefix that ends at a separator, then
 * the whole path, so a parent is there before its child is tried.
 */
#include "MakeDirs.h"

#include <sys/stat.h>

#include <cerrno>

namespace talk {

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// EEXIST is also what a plain file of that name gives, so MakeDirs asks Exists again at the end.
bool Create(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

}  // namespace

bool MakeDirs(const std::string& path) {
  std::string text = path;
  if (text.find_first_of("/\\") == std::string::npos) text += '/';
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '/' && text[i] != '\\') continue;
    text[i] = '/';
    const std::string prefix = text.substr(0, i);
    if (prefix.empty() || Exists(prefix)) continue;
    if (!Create(prefix)) break;
  }
  if (!Exists(text) && !Create(text)) return false;
  return Exists(text);
}

}  // namespace talk
