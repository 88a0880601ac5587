// CCmdLineParseMgr::MaskCmdLine: the mask reads a launch line with the
// parsers' own item reader, so every item a parser takes for a secret is the
// one it hides, however the key is quoted, spaced or cased.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/CmdLineParseMgr.h"
#include "core/CmdLineSyntax.h"
#include "core/SystemHelpers.h"

namespace {

const char* const kSecretKeys[] = {"fennowpwd", "fennowtoken", "loginpwd", "appsecret", "timesecret", "user"};
const char* const kHeads[] = {"QorKavrel://", "qorkavrel://"};

using Span = std::pair<size_t, size_t>;  // [begin, end) of a value

bool IsSecretKey(const std::string& key) {
  for (const char* secret : kSecretKeys) {
    if (key == secret) return true;
  }
  return false;
}

// The value of one item [begin, end) of `text`, cut at its first ':' as the
// parsers cut it, when the item is a secret. No parser reads a "key=value"
// item; it is masked alike, since a person may have meant one.
void AddItemSpan(const std::string& text, size_t begin, size_t end, std::vector<Span>& spans) {
  std::string probe = text.substr(begin, end - begin);
  size_t cut = probe.find(':');
  if (cut == std::string::npos) {
    cut = probe.find('=');
    if (cut == std::string::npos) return;
    probe[cut] = ':';
  }
  std::string key;
  std::string value;
  SplitKeyValue(probe, key, value);
  if (value.empty() || !IsSecretKey(ToLowerAscii(key))) return;
  spans.push_back({begin + cut + 1, end});
}

void AddItemSpans(const std::string& text, size_t begin, size_t end, std::vector<Span>& spans) {
  for (size_t pos = begin;;) {
    const size_t stop = std::min(text.find(';', pos), end);
    AddItemSpan(text, pos, stop, spans);
    if (stop >= end) return;
    pos = stop + 1;
  }
}

// The secret values of a launch line as the parsers read it. They read the
// items behind the first head; what stands before it (the program path,
// say) is read as items of its own.
std::vector<Span> SecretSpans(const std::string& text) {
  size_t bodyStart = 0;
  for (const char* head : kHeads) {
    const size_t at = text.find(head);
    if (at != std::string::npos) {
      bodyStart = at + std::string(head).size();
      break;
    }
  }
  std::vector<Span> spans;
  AddItemSpans(text, 0, bodyStart, spans);
  AddItemSpans(text, bodyStart, text.size(), spans);
  return spans;
}

}  // namespace

std::string CCmdLineParseMgr::MaskCmdLine(const std::string& cmdLine) {
  std::vector<Span> spans = SecretSpans(cmdLine);
  // A percent-encoded line is read decoded: its secrets are found in the
  // decoded bytes and hidden where they stand in the line as given.
  if (cmdLine.find('%') != std::string::npos || cmdLine.find('+') != std::string::npos) {
    std::vector<size_t> origin;
    const std::string decoded = UrlDecodeBytes(cmdLine, &origin);
    for (const Span& span : SecretSpans(decoded)) spans.push_back({origin[span.first], origin[span.second]});
  }
  std::sort(spans.begin(), spans.end());
  std::string out;
  size_t copied = 0;
  for (const Span& span : spans) {
    if (span.second <= copied) continue;  // inside a value already hidden
    if (span.first >= copied) out += cmdLine.substr(copied, span.first - copied) + "******";
    copied = span.second;  // an overlapping one only hides more
  }
  return out + cmdLine.substr(copied);
}
