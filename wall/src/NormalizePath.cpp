#include <cctype>
#include <string>

#include "pendrova/CToWallWnd.h"

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // Searching again from the same place folds whole runs: "///" becomes "//", then "/". The loop
  // ends because the replacement is shorter.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
  }
}

bool DriveRoot(const std::string& text, size_t at) {
  return text.size() >= at + 3 && std::isalpha(static_cast<unsigned char>(text[at])) && text[at + 1] == ':' &&
         text[at + 2] == '/';
}

}  // namespace

std::string NormalizePath(const std::string& path) {
  std::string prefix;
  std::string rest = path;
  if (rest.rfind("\\\\", 0) == 0) {
    const size_t next = rest.find('\\', 2);
    const size_t cut = next == std::string::npos ? rest.size() : next + 1;
    prefix = rest.substr(0, cut);
    rest = rest.substr(cut);
  }
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  ReplaceAll(rest, "//", "/");
  ReplaceAll(rest, "/./", "/");
  if (rest.rfind("./", 0) == 0) rest.erase(0, 2);
  if (rest == "/.") {
    rest = "/";
  } else if (rest.size() == 4 && DriveRoot(rest, 0) && rest[3] == '.') {
    rest.erase(3);
  } else if (rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "/.") == 0) {
    rest.erase(rest.size() - 2);
  }
  const bool root = rest == "/" || (rest.size() == 3 && DriveRoot(rest, 0));
  if (!root && !rest.empty() && rest.back() == '/') rest.pop_back();
  return prefix + rest;
}
