/*
 * Rewrites a launch line for logging by replacing the values of known secret keys with a fixed
 * mask. The line is cut at semicolons, each item is split into key and value at its first colon or
 * equals sign, and the items are joined again in their order. Keys match without regard to case,
 * and the caller can add its own.
 */
#include <strings.h>

#include <string>
#include <vector>

#include "mirrel/mirrel.h"

namespace {
const char* const kSecretKeys[] = {"fennowpwd", "fennowtoken", "loginpwd", "appsecret", "timesecret"};

bool IsSecretKey(const std::string& key, const std::vector<std::string>& extra) {
  for (const char* k : kSecretKeys) {
    if (strcasecmp(key.c_str(), k) == 0) return true;
  }
  for (const auto& k : extra) {
    if (strcasecmp(key.c_str(), k.c_str()) == 0) return true;
  }
  return false;
}

// Trims blanks and quotes that a launch line may carry around a key.
std::string KeyOf(const std::string& item) {
  size_t b = 0, e = item.size();
  while (b < e && (item[b] == ' ' || item[b] == '"' || item[b] == '\t')) ++b;
  while (e > b && (item[e - 1] == ' ' || item[e - 1] == '\t')) --e;
  return item.substr(b, e - b);
}
}  // namespace

std::string MaskLaunchSecrets(const std::string& line, const std::vector<std::string>& extraKeys) {
  std::string out;
  out.reserve(line.size());
  size_t pos = 0;
  // The bound includes the size so that a line ending in ';' gets one last empty item, and the
  // output keeps that semicolon.
  while (pos <= line.size()) {
    size_t end = line.find(';', pos);
    if (end == std::string::npos) end = line.size();
    std::string item = line.substr(pos, end - pos);
    // The first item may carry the protocol head ("QorKavrel://key:value").
    size_t head = item.find("://");
    size_t keyStart = head == std::string::npos ? 0 : head + 3;
    size_t sep = item.find_first_of(":=", keyStart);
    // An item with nothing after the separator stays as it is, so an empty value remains visible
    // as empty.
    if (sep != std::string::npos && IsSecretKey(KeyOf(item.substr(keyStart, sep - keyStart)), extraKeys) && sep + 1 < item.size()) {
      item = item.substr(0, sep + 1) + "******";
    }
    out += item;
    if (end == line.size()) break;
    out += ';';
    pos = end + 1;
  }
  return out;
}
