#include "Session.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "UserFolder.h"
#include "winapi/DisplaySession.h"

namespace winapi {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string FindSession() {
  if (std::string named = Variable("KAVREL_SESSION"); !named.empty()) return named;
  if (std::string display = Variable("DISPLAY"); !display.empty()) return DisplaySession(display);
  return "headless";
}

// Letters, digits, "_", "-" and "." stay, every other byte is %XX; a long
// name keeps a prefix and a hash, so socket paths in the folder stay short.
std::string FolderName(const std::string& session) {
  static const char* hex = "0123456789ABCDEF";
  std::string name = "session.";
  for (unsigned char c : session) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '.';
    if (plain) {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += hex[c >> 4];
      name += hex[c & 15];
    }
  }
  if (name.size() > 48) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : session) hash = (hash ^ c) * 1099511628211ull;
    char tail[20];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
    name = name.substr(0, 31) + tail;
  }
  return name;
}

}  // namespace

std::string DisplaySession(std::string display) {
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return display;
  const size_t dot = display.find('.', colon);
  if (dot != std::string::npos) display.erase(dot);
  if (display.compare(0, colon, "unix") == 0) display.erase(0, colon);
  return display;
}

std::string SessionFolder(const std::string& userFolder) {
  if (userFolder.empty()) return {};
  // Fixed at the first call, for the life of the process.
  static const std::string name = FolderName(FindSession());
  std::string folder = userFolder + "/" + name;
  return UsableFolder(folder) ? folder : std::string();
}

}  // namespace winapi
