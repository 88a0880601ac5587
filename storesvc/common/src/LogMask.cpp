#include "storesvc/LogMask.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace storesvc {

namespace {

const char kMask[] = "******";

bool isSecretName(std::string name) {
  static const char* const kParts[] = {"passw", "pwd", "sessionid", "ticket", "token", "secret"};
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(std::begin(kParts), std::end(kParts),
                     [&](const char* part) { return name.find(part) != std::string::npos; });
}

bool isNameChar(char c) {
  return !(std::isspace(static_cast<unsigned char>(c)) || std::strchr("<>/=\"'&?", c) != nullptr || c == '\0');
}

// Writes the mask for a non-empty span [from, to) and returns to.
size_t maskSpan(size_t from, size_t to, std::string& out) {
  if (to > from) out += kMask;
  return to;
}

// Attribute values inside one start tag; pos is just behind the name.
size_t copyTagMasked(const std::string& text, size_t pos, std::string& out) {
  while (pos < text.size() && text[pos] != '>') {
    if (!isNameChar(text[pos])) {
      out += text[pos++];
      continue;
    }
    size_t nameEnd = pos;
    while (nameEnd < text.size() && isNameChar(text[nameEnd])) ++nameEnd;
    const bool secret = isSecretName(text.substr(pos, nameEnd - pos));
    out.append(text, pos, nameEnd - pos);
    pos = nameEnd;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '=')) out += text[pos++];
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
      const char quote = text[pos];
      out += text[pos++];
      size_t close = text.find(quote, pos);
      if (close == std::string::npos) close = text.size();
      if (secret) {
        pos = maskSpan(pos, close, out);
      } else {
        out.append(text, pos, close - pos);
        pos = close;
      }
    }
  }
  return pos;
}

std::string maskElements(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lt = text.find('<', pos);
    if (lt == std::string::npos) lt = text.size();
    out.append(text, pos, lt - pos);
    pos = lt;
    if (pos >= text.size()) break;
    out += text[pos++];
    size_t nameEnd = pos;
    while (nameEnd < text.size() && isNameChar(text[nameEnd])) ++nameEnd;
    if (nameEnd == pos) continue;  // end tag, comment, declaration or stray "<"
    const bool secret = isSecretName(text.substr(pos, nameEnd - pos));
    out.append(text, pos, nameEnd - pos);
    pos = copyTagMasked(text, nameEnd, out);
    if (pos >= text.size()) break;
    const bool empty = text[pos - 1] == '/';
    out += text[pos++];
    if (!secret || empty) continue;
    if (text.compare(pos, 9, "<![CDATA[") == 0) {
      size_t close = text.find("]]>", pos + 9);
      if (close == std::string::npos) close = text.size();
      out += "<![CDATA[";
      pos = maskSpan(pos + 9, close, out);
    } else {
      size_t close = text.find('<', pos);
      pos = maskSpan(pos, close == std::string::npos ? text.size() : close, out);
    }
  }
  return out;
}

bool endsAuthority(char c) { return std::isspace(static_cast<unsigned char>(c)) || std::strchr("/?#<>\"'", c) != nullptr; }

// "scheme://user:password@host" -> "scheme://******@host".
std::string maskUserInfo(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (size_t sep; (sep = text.find("://", pos)) != std::string::npos;) {
    const size_t start = sep + 3;
    size_t end = start;
    while (end < text.size() && !endsAuthority(text[end])) ++end;
    size_t at = std::string::npos;
    for (size_t i = start; i < end; ++i) {
      if (text[i] == '@') at = i;
    }
    out.append(text, pos, start - pos);
    if (at != std::string::npos) {
      out += kMask;
      out.append(text, at, end - at);
    } else {
      out.append(text, start, end - start);
    }
    pos = end;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

// "?password=x&..." -> "?password=******&...".
std::string maskUrlParameters(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (size_t eq; (eq = text.find('=', pos)) != std::string::npos;) {
    size_t nameStart = eq;
    while (nameStart > pos && isNameChar(text[nameStart - 1]) && text[nameStart - 1] != ';') --nameStart;
    // A parameter follows "?", "&" or the ";" of an escaped "&amp;".
    const bool isParameter = nameStart > 0 && std::strchr("?&;", text[nameStart - 1]) != nullptr;
    out.append(text, pos, eq + 1 - pos);
    pos = eq + 1;
    if (!isParameter || !isSecretName(text.substr(nameStart, eq - nameStart))) continue;
    size_t end = pos;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && std::strchr("&<\"'#", text[end]) == nullptr) {
      ++end;
    }
    pos = maskSpan(pos, end, out);
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace

std::string maskSecretsForLog(const std::string& text) { return maskUrlParameters(maskUserInfo(maskElements(text))); }

}  // namespace storesvc
