#include "soapframe/SoapText.h"

#include <codepage/codepage.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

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

void CopyField(char* dst, size_t width, const std::string& src) {
  codepage::CopyField(dst, width, src.c_str());
}

void CopyField(char* dst, size_t width, const std::string* src) {
  codepage::CopyField(dst, width, src != nullptr ? src->c_str() : "");
}

int32_t LeadingNumber(const char* text) {
  if (text == nullptr) return 0;
  long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int32_t>(value);
}

void DebugOutput(const char* line) { std::fputs(line, stderr); }

}  // namespace soapframe
