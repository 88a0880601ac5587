/*
 * Rewrites a path as text alone, so ".." stays as it is and the named file need not exist. The
 * program's path comes from the /proc/self/exe link and passes through the same rewriting, and the
 * folder is cut from that result at its last "/".
 */
#include "NormalizePath.h"

#include <cctype>
#include <filesystem>

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // Each search starts from the front again, so "///" shrinks to "/". The loop ends only if the
  // replacement does not contain the text it replaces.
  for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
}

bool IsDriveRoot(const std::string& text) {
  return text.size() == 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
         text[2] == '/';
}

}  // namespace

std::string NormalizePath(const char* path) {
  if (path == nullptr) return "";
  std::string text = path;
  std::string head;
  if (text.rfind("\\\\", 0) == 0) {
    // For "\\server\share\dir\" the head becomes "\\server\" and only "share\dir\" is rewritten;
    // without a further backslash the whole path is head.
    size_t server = text.find('\\', 2);
    size_t cut = server == std::string::npos ? text.size() : server + 1;
    head = text.substr(0, cut);
    text = text.substr(cut);
  }
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  ReplaceAll(text, "//", "/");
  ReplaceAll(text, "/./", "/");
  if (text.rfind("./", 0) == 0) text.erase(0, 2);
  // Here the final "/" is the root itself, so only the dot goes: "C:/." gives "C:/".
  if (text == "/." || (text.size() == 4 && IsDriveRoot(text.substr(0, 3)) && text[3] == '.')) {
    text.pop_back();
    return head + text;
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "/.") == 0) text.erase(text.size() - 2);
  if (text == "/" || IsDriveRoot(text)) return head + text;
  if (!text.empty() && text.back() == '/') text.pop_back();
  return head + text;
}

std::string GetProgramPath() {
  std::error_code ec;
  // If the link cannot be read the path is empty, and the result is "".
  return NormalizePath(std::filesystem::read_symlink("/proc/self/exe", ec).c_str());
}

std::string GetProgramFolder() {
  std::string path = GetProgramPath();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}
