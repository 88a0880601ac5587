#include "storesvc/LogMask.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <strings.h>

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

// The length of the "<" (or, with `escaped`, its escaped spellings "&lt;",
// "&#60;", "&#x3c;", "&amp;lt;", any case) at `pos`; 0 when there is none.
// `close` asks for ">" and its spellings instead.
size_t bracketAt(const std::string& text, size_t pos, bool close, bool escaped) {
  if (pos >= text.size()) return 0;
  if (text[pos] == (close ? '>' : '<')) return 1;
  if (!escaped || text[pos] != '&') return 0;
  static const char* const kOpen[] = {"&lt;", "&#60;", "&#x3c;", "&amp;lt;"};
  static const char* const kClose[] = {"&gt;", "&#62;", "&#x3e;", "&amp;gt;"};
  for (const char* spelling : close ? kClose : kOpen) {
    const size_t n = std::strlen(spelling);
    if (text.size() - pos >= n && strncasecmp(text.c_str() + pos, spelling, n) == 0) return n;
  }
  return 0;
}

// The length of the quote at `pos`: '"', '\'' or, in an escaped tag,
// "&quot;", "&apos;" and those escaped once more; 0 when there is none.
size_t quoteAt(const std::string& text, size_t pos, bool escaped) {
  if (pos >= text.size()) return 0;
  if (text[pos] == '"' || text[pos] == '\'') return 1;
  if (!escaped) return 0;
  for (const char* spelling : {"&quot;", "&apos;", "&amp;quot;", "&amp;apos;"}) {
    const size_t n = std::strlen(spelling);
    if (text.size() - pos >= n && strncasecmp(text.c_str() + pos, spelling, n) == 0) return n;
  }
  return 0;
}

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Attribute values inside one start tag; pos is just behind the name. Ends
// at the tag's ">" (or its escaped spelling in an escaped tag).
size_t copyTagMasked(const std::string& text, size_t pos, std::string& out, bool escaped) {
  while (pos < text.size() && bracketAt(text, pos, true, escaped) == 0) {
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
    if (const size_t q = quoteAt(text, pos, escaped)) {
      const std::string quote = text.substr(pos, q);
      out += quote;
      pos += q;
      size_t close = q == 1 ? text.find(quote[0], pos) : text.find(quote, pos);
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
      while (end < text.size() && !isBlank(text[end]) && bracketAt(text, end, true, escaped) == 0 &&
             !(text[end] == '/' && bracketAt(text, end + 1, true, escaped) != 0)) {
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

// A tag as a reader of the log sees one: "<" in any spelling, blanks, an
// optional "/" and blanks, then the name.
struct LooseTag {
  size_t open = 0;       // length of the "<" spelling; 0: no tag here
  bool escaped = false;  // "<" written as an entity
  bool spaced = false;   // blanks between "<" (or "</") and the name
  bool end = false;      // "</"
  size_t name = 0;       // where the name starts
  size_t nameEnd = 0;
};

LooseTag looseTagAt(const std::string& text, size_t pos) {
  LooseTag tag;
  tag.open = bracketAt(text, pos, false, true);
  if (tag.open == 0) return tag;
  tag.escaped = text[pos] == '&';
  size_t p = pos + tag.open;
  while (p < text.size() && isBlank(text[p])) ++p;
  if (p < text.size() && text[p] == '/') {
    tag.end = true;
    ++p;
    while (p < text.size() && isBlank(text[p])) ++p;
  }
  tag.spaced = p != pos + tag.open + (tag.end ? 1 : 0);
  tag.name = p;
  while (p < text.size() && isNameChar(text[p])) ++p;
  tag.nameEnd = p;
  return tag;
}

// The first end tag of `name` from `pos` on, in any spelling and any case;
// npos when there is none.
size_t looseEndTag(const std::string& text, size_t pos, const std::string& name) {
  for (; pos < text.size(); ++pos) {
    if (text[pos] != '<' && text[pos] != '&') continue;
    const LooseTag tag = looseTagAt(text, pos);
    if (tag.open != 0 && tag.end && tag.nameEnd - tag.name == name.size() &&
        strncasecmp(text.c_str() + tag.name, name.c_str(), name.size()) == 0) {
      return pos;
    }
  }
  return std::string::npos;
}

// The rest of a secret-named tag that the parser would not take for one,
// its name already copied: whatever stands in the tag besides blanks and a
// closing "/" is masked, and so is its content up to its end tag in any
// spelling. The position behind the content, or npos when the mask ran to
// the end of the text.
size_t copyLooseSecretTag(const std::string& text, const LooseTag& tag, const std::string& name, std::string& out) {
  size_t close = tag.nameEnd;
  while (close < text.size() && bracketAt(text, close, true, tag.escaped) == 0) ++close;
  if (close >= text.size()) {
    maskSpan(tag.nameEnd, text.size(), out);
    return std::string::npos;
  }
  size_t last = close;
  while (last > tag.nameEnd && isBlank(text[last - 1])) --last;
  const bool empty = last > tag.nameEnd && text[last - 1] == '/';
  const size_t inner = empty ? last - 1 : last;
  bool blank = true;
  for (size_t i = tag.nameEnd; i < inner; ++i) blank = blank && isBlank(text[i]);
  if (blank) {
    out.append(text, tag.nameEnd, close - tag.nameEnd);
  } else {
    out += kMask;
    if (empty) out += '/';
  }
  const size_t closeLength = bracketAt(text, close, true, tag.escaped);
  out.append(text, close, closeLength);
  const size_t content = close + closeLength;
  if (empty) return content;
  const size_t endTag = looseEndTag(text, content, name);
  if (endTag == std::string::npos) {
    maskSpan(content, text.size(), out);
    return std::string::npos;
  }
  return maskSpan(content, endTag, out);
}

// Masks the elements and attributes named as secrets. A document that
// parses has each secret element masked up to its own end tag (comments,
// CDATA and child elements inside it included); in one that does not, the
// parser's view of where a secret ends is unknown, so nothing after a
// secret-named tag is kept. A tag the parser would not take for one but a
// reader would ("< DevicePassword>", the escaped "&lt;DevicePassword&gt;")
// hides everything up to its end tag in any spelling, or to the end.
std::string maskElements(const std::string& text) {
  int wellFormed = -1;  // parsed only once a secret tag asks
  auto parses = [&] {
    if (wellFormed < 0) {
      TiXmlDocument doc;
      wellFormed = parseXmlDocument(doc, text) ? 1 : 0;
    }
    return wellFormed == 1;
  };
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lt = text.find_first_of("<&", pos);
    if (lt == std::string::npos) lt = text.size();
    out.append(text, pos, lt - pos);
    pos = lt;
    if (pos >= text.size()) break;
    const LooseTag tag = looseTagAt(text, pos);
    if (tag.open == 0 || tag.end || tag.nameEnd == tag.name) {
      // Not a start tag: copy its "<" (or "&") and go on.
      const size_t n = tag.open == 0 ? 1 : tag.open;
      out.append(text, pos, n);
      pos += n;
      continue;
    }
    const std::string name = text.substr(tag.name, tag.nameEnd - tag.name);
    const bool secret = isSecretName(name);
    const bool loose = tag.escaped || tag.spaced;
    out.append(text, pos, tag.nameEnd - pos);
    if (secret && !loose && !parses()) {
      if (tag.nameEnd < text.size() && text[tag.nameEnd] == '>') out += '>';
      out += kMask;
      return out;
    }
    if (secret && loose) {
      pos = copyLooseSecretTag(text, tag, name, out);
      if (pos == std::string::npos) return out;
      continue;
    }
    pos = copyTagMasked(text, tag.nameEnd, out, tag.escaped);
    if (pos >= text.size()) break;
    const size_t close = bracketAt(text, pos, true, tag.escaped);
    const bool empty = text[pos - 1] == '/';
    out.append(text, pos, close);
    pos += close;
    if (!secret || empty) continue;
    const size_t endTag = matchingEndTag(text, pos, name);
    // A lone CDATA section keeps its frame, which shows what the value was.
    const size_t cdataEnd = text.compare(pos, 9, "<![CDATA[") == 0 ? text.find("]]>", pos + 9) : std::string::npos;
    if (cdataEnd != std::string::npos && cdataEnd + 3 == endTag && cdataEnd > pos + 9) {
      out += "<![CDATA[";
      out += kMask;
      out += "]]>";
      pos = endTag;
    } else {
      pos = maskSpan(pos, endTag, out);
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
