/*
 * Splits the start line at semicolons into name and value pairs, then checks the required ones
 * before filling the result.
 */
#include "VellicorStartLine.h"

#include <cerrno>
#include <cstdlib>
#include <map>

namespace {

bool ToInt(const std::string& text, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol reports overflow only through errno, which it never clears itself.
  errno = 0;
  out = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

}  // namespace

bool ParseStartLine(const std::string& line, VELLICOR_START_LINE& out) {
  std::map<std::string, std::string> items;
  size_t begin = 0;
  while (begin <= line.size()) {
    size_t end = line.find(';', begin);
    if (end == std::string::npos) end = line.size();
    const std::string item = line.substr(begin, end - begin);
    const size_t eq = item.find('=');
    // Splits at the first "=", so a value may contain more; a repeated name keeps its last value.
    if (eq != std::string::npos) items[item.substr(0, eq)] = item.substr(eq + 1);
    begin = end + 1;
  }
  long custom = 0, key = 0, wnd = 0;
  // A missing name yields an empty string here, which ToInt refuses.
  if (!ToInt(items["CustomCmdLine"], custom) || custom != 1) return false;
  if (!ToInt(items["ProcessKey"], key) || !ToInt(items["MsgHWnd"], wnd)) return false;
  out.processKey = static_cast<int>(key);
  out.checkName = items["CheckName"];
  // Handles travel as signed decimal numbers of their 32 bits.
  out.clientWnd = static_cast<HWND>(static_cast<uint32_t>(wnd));
  return true;
}
