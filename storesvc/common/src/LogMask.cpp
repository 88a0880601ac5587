#include "storesvc/LogMask.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <tinyxml.h>

#include "storesvc/XmlText.h"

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
    } else if (secret) {
      // An unquoted value, which the parser takes as well.
      size_t end = pos;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '>' &&
             text.compare(end, 2, "/>") != 0) {
        ++end;
      }
      pos = maskSpan(pos, end, out);
    }
  }
  return pos;
}

// Whether `text` holds at `pos` a tag of exactly `name` (after "<" or "</").
bool tagNameAt(const std::string& text, size_t pos, const std::string& name) {
  if (text.compare(pos, name.size(), name) != 0) return false;
  const size_t after = pos + name.size();
  return after >= text.size() || !isNameChar(text[after]);
}

// Just behind the ">" that ends the tag starting at `pos`, quoted values
// skipped; npos when the text ends first.
size_t pastTag(const std::string& text, size_t pos) {
  char quote = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return pos + 1;
    }
  }
  return std::string::npos;
}

// The start of the end tag that closes the element `name` whose content
// begins at `pos`, skipping comments, CDATA, the attributes of inner tags and
// nested elements of the same name; npos when there is none.
size_t matchingEndTag(const std::string& text, size_t pos, const std::string& name) {
  size_t open = 1;
  while (pos != std::string::npos && (pos = text.find('<', pos)) != std::string::npos) {
    if (text.compare(pos, 4, "<!--") == 0) {
      pos = text.find("-->", pos + 4);
    } else if (text.compare(pos, 9, "<![CDATA[") == 0) {
      pos = text.find("]]>", pos + 9);
    } else if (text.compare(pos, 2, "</") == 0) {
      if (tagNameAt(text, pos + 2, name) && --open == 0) return pos;
      pos += 2;
    } else {
      const bool same = tagNameAt(text, pos + 1, name);
      pos = pastTag(text, pos + 1);
      if (same && pos != std::string::npos && text[pos - 2] != '/') ++open;
    }
  }
  return std::string::npos;
}

// Masks the elements and attributes named as secrets. A document that
// parses has each secret element masked up to its own end tag (comments,
// CDATA and child elements inside it included); in one that does not, the
// parser's view of where a secret ends is unknown, so nothing after a
// secret-named tag is kept.
std::string maskElements(const std::string& text) {
  TiXmlDocument doc;
  const bool wellFormed = parseXmlDocument(doc, text);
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
    const std::string name = text.substr(pos, nameEnd - pos);
    const bool secret = isSecretName(name);
    out += name;
    if (secret && !wellFormed) {
      if (nameEnd < text.size() && text[nameEnd] == '>') out += '>';
      out += kMask;
      return out;
    }
    pos = copyTagMasked(text, nameEnd, out);
    if (pos >= text.size()) break;
    const bool empty = text[pos - 1] == '/';
    out += text[pos++];
    if (!secret || empty) continue;
    const size_t close = matchingEndTag(text, pos, name);
    // A lone CDATA section keeps its frame, which shows what the value was.
    const size_t cdataEnd = text.compare(pos, 9, "<![CDATA[") == 0 ? text.find("]]>", pos + 9) : std::string::npos;
    if (cdataEnd != std::string::npos && cdataEnd + 3 == close && cdataEnd > pos + 9) {
      out += "<![CDATA[";
      out += kMask;
      out += "]]>";
      pos = close;
    } else {
      pos = maskSpan(pos, close, out);
    }
  }
  return out;
}

bool endsUrl(char c) { return std::isspace(static_cast<unsigned char>(c)) || std::strchr("<>\"'", c) != nullptr; }

bool allDigits(const std::string& text, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// The last "@" in [from, to), or npos. Bounded to the URL: a search back
// through the whole text for each URL of a large answer is quadratic.
size_t lastAt(const std::string& text, size_t from, size_t to) {
  for (size_t i = to; i > from; --i) {
    if (text[i - 1] == '@') return i - 1;
  }
  return std::string::npos;
}

// The "@" that ends the user part of the URL whose authority starts at
// `start`, or npos. Device passwords are often written unescaped, so a "/",
// "?" or "#" may stand inside one: an "@" further on still ends the user
// part when a "user:" comes before the first of them and is not a port.
size_t userInfoEnd(const std::string& text, size_t start, size_t end) {
  size_t authority = start;
  while (authority < end && std::strchr("/?#", text[authority]) == nullptr) ++authority;
  const size_t at = lastAt(text, start, end);
  if (at == std::string::npos) return std::string::npos;
  const size_t before = lastAt(text, start, authority);
  if (before != std::string::npos) return before;
  const size_t colon = text.find(':', start);
  if (colon >= authority || allDigits(text, colon + 1, authority)) return std::string::npos;
  return at;
}

// "scheme://user:password@host" -> "scheme://******@host".
std::string maskUserInfo(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (size_t sep; (sep = text.find("://", pos)) != std::string::npos;) {
    const size_t start = sep + 3;
    size_t end = start;
    while (end < text.size() && !endsUrl(text[end])) ++end;
    const size_t at = userInfoEnd(text, start, end);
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
