#include "soapframe/SoapText.h"

#include <codepage/codepage.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace soapframe {

std::string utf8ToAnsi(const std::string* utf8) {
  if (utf8 == nullptr) return std::string();
  std::string out;
  if (!codepage::Convert(*utf8, codepage::CP_UTF8, codepage::CP_ACP, out)) return std::string();
  return out;
}

std::string utf8ToAnsi(const char* utf8) {
  if (utf8 == nullptr) return std::string();
  const std::string in(utf8);
  return utf8ToAnsi(&in);
}

std::string ansiToUtf8(const char* ansi) {
  if (ansi == nullptr) return std::string();
  std::string out;
  if (!codepage::Convert(ansi, codepage::CP_ACP, codepage::CP_UTF8, out)) return std::string();
  return out;
}

char* NewText(const std::string& text) {
  char* copy = new (std::nothrow) char[text.size() + 1];
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void FreeText(char* text) { delete[] text; }

namespace {

// A GBK character takes at least one byte for every four bytes of its UTF-8
// form, so this much of the text fills any field of `width` bytes; the cut
// falls before a UTF-8 character, never inside one.
std::string_view KeptPrefix(const std::string& utf8, size_t width) {
  const size_t limit = width * 4;
  if (utf8.size() <= limit) return utf8;
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  return std::string_view(utf8.data(), n);
}

}  // namespace

void CopyAnswerField(char* dst, size_t width, const std::string& utf8) {
  if (dst == nullptr || width == 0) return;
  std::memset(dst, 0, width);
  codepage::ConvertInto(KeptPrefix(utf8, width), codepage::CP_UTF8, codepage::CP_ACP, dst, width);
}

void CopyAnswerField(char* dst, size_t width, const std::string* utf8) {
  static const std::string kEmpty;
  CopyAnswerField(dst, width, utf8 != nullptr ? *utf8 : kEmpty);
}

int32_t LeadingNumber(const char* text) {
  if (text == nullptr) return 0;
  long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int32_t>(value);
}

void DebugOutput(const char* line) { std::fputs(line, stderr); }

std::string ShownControls(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

void DebugOutputServerText(const std::string& utf8, size_t maxBytes) {
  std::string line(maxBytes + 1, '\0');
  const int n = codepage::ConvertInto(KeptPrefix(utf8, maxBytes + 1), codepage::CP_UTF8, codepage::CP_ACP,
                                      line.data(), line.size());
  line.resize(n > 0 ? static_cast<size_t>(n) : 0);
  // GBK trail bytes are never below 0x40: every byte here below 0x20 is a
  // character of its own.
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  DebugOutput((line + "\n").c_str());
}

}  // namespace soapframe
