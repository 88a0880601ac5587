#include "storesvc/TextHelpers.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "codepage/codepage.h"
#include "storesvc/CodePageBuffer.h"

namespace storesvc {

namespace {
std::string convert(const std::string& in, unsigned from, unsigned to) {
  if (in.empty()) return {};
  CodePageBuffer buffer(in, from, to);
  return std::string(buffer.data(), static_cast<size_t>(buffer.length()));
}
}  // namespace

std::string gbkToUtf8(const std::string& gbk) { return convert(gbk, codepage::CP_GBK, codepage::CP_UTF8); }

std::string utf8ToGbk(const std::string& utf8) { return convert(utf8, codepage::CP_UTF8, codepage::CP_GBK); }

std::string substrBefore(const std::string& text, const std::string& needle) {
  if (needle.empty()) return {};
  size_t pos = text.find(needle);
  return pos == std::string::npos ? text : text.substr(0, pos);
}

std::string splitAtMarker(const std::string& text, const std::string& marker, std::string& before) {
  size_t pos = marker.empty() ? std::string::npos : text.find(marker);
  if (pos == std::string::npos) {
    before = text;
    return {};
  }
  std::string after = text.substr(pos + marker.size());
  before = text.substr(0, pos);
  return after;
}

int32_t parseInt32(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Accumulate as a negative number so that INT32_MIN itself fits.
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value > kMin) value = value * 10 - (*p - '0');
    if (value < kMin) value = kMin;
  }
  if (negative) return static_cast<int32_t>(value);
  return value < -std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                      : static_cast<int32_t>(-value);
}

void textToBool(const char* text, int* out) {
  if (text == nullptr || out == nullptr) return;
  *out = std::strncmp(text, "true", 4) == 0 ? 1 : 0;
}

void textToInt(const char* text, int32_t* out) {
  if (text == nullptr || out == nullptr) return;
  *out = parseInt32(text);
}

int base64Encode(int length, const unsigned char* bytes, char** out) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (out == nullptr || length < 0 || (length > 0 && bytes == nullptr)) return -1;
  const size_t n = static_cast<size_t>(length);
  char* text = static_cast<char*>(std::malloc(4 * n / 3 + 4));
  if (text == nullptr) return -1;
  size_t w = 0;
  for (size_t i = 0; i < n; i += 3) {
    const unsigned b0 = bytes[i];
    const unsigned b1 = i + 1 < n ? bytes[i + 1] : 0;
    const unsigned b2 = i + 2 < n ? bytes[i + 2] : 0;
    text[w++] = kAlphabet[b0 >> 2];
    text[w++] = kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
    text[w++] = i + 1 < n ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
    text[w++] = i + 2 < n ? kAlphabet[b2 & 0x3F] : '=';
  }
  text[w] = '\0';
  *out = text;
  return static_cast<int>(w);
}

std::string xmlUnescape(const std::string& text) {
  static const struct {
    const char* entity;
    char value;
  } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& e : kEntities) {
        const size_t len = std::strlen(e.entity);
        if (text.compare(i, len, e.entity) == 0) {
          out += e.value;
          i += len;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

}  // namespace storesvc

namespace storesvc {

bool isHostText(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  const bool bracketed = host.front() == '[' && host.back() == ']' && host.size() > 2;
  const size_t first = bracketed ? 1 : 0;
  const size_t last = bracketed ? host.size() - 1 : host.size();
  for (size_t i = first; i < last; ++i) {
    const unsigned char ch = static_cast<unsigned char>(host[i]);
    const bool plain = std::isalnum(ch) || ch == '.' || ch == '-' || ch == '_';
    if (!plain && !(bracketed && (ch == ':' || std::isxdigit(ch)))) return false;
  }
  return true;
}

}  // namespace storesvc
