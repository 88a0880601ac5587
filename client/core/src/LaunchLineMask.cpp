// CCmdLineParseMgr::MaskCmdLine: the mask reads a launch line with the
// parsers' own item reader, so every item a parser takes for a secret is the
// one it hides, however the key is quoted, spaced or cased.
#include <string>

#include "core/CmdLineParseMgr.h"
#include "core/CmdLineSyntax.h"

namespace {

const char* const kSecretKeys[] = {"fennowpwd", "fennowtoken", "loginpwd", "appsecret", "timesecret", "user"};
const char* const kHeads[] = {"QorKavrel://", "qorkavrel://"};

bool IsSecretKey(const std::string& key) {
  for (const char* secret : kSecretKeys) {
    if (key == secret) return true;
  }
  return false;
}

// One item, cut at its first ':' as the parsers cut it. No parser reads a
// "key=value" item; it is masked alike, since a person may have meant one.
std::string MaskItem(const std::string& item) {
  size_t cut = item.find(':');
  std::string probe = item;
  if (cut == std::string::npos) {
    cut = item.find('=');
    if (cut == std::string::npos) return item;
    probe[cut] = ':';
  }
  std::string key;
  std::string value;
  SplitKeyValue(probe, key, value);
  if (value.empty() || !IsSecretKey(ToLowerAscii(key))) return item;
  return item.substr(0, cut + 1) + "******";
}

std::string MaskItems(const std::string& text) {
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t end = text.find(';', pos);
    out += MaskItem(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) return out;
    out += ';';
    pos = end + 1;
  }
}

}  // namespace

std::string CCmdLineParseMgr::MaskCmdLine(const std::string& cmdLine) {
  // The parsers read the items behind the first head; what stands before it
  // (the program path, say) is masked as items of its own.
  size_t bodyStart = 0;
  for (const char* head : kHeads) {
    const size_t at = cmdLine.find(head);
    if (at != std::string::npos) {
      bodyStart = at + std::string(head).size();
      break;
    }
  }
  return MaskItems(cmdLine.substr(0, bodyStart)) + MaskItems(cmdLine.substr(bodyStart));
}
