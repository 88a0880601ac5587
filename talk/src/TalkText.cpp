/*
 * Turns UTF-8 literals into GBK, formats with them, moves text in and out of fixed-width fields
 * and finds the executable's folder.
 */
#include "TalkText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "codepage/codepage.h"
#include "winapi/module.h"

namespace talk {

std::string Gbk(const char* utf8) { return codepage::Utf8ToGbk(utf8); }

std::string Format(const char* utf8Format, ...) {
  // Only the format is converted, so string arguments must be GBK already.
  const std::string format = Gbk(utf8Format);
  char text[2048];
  va_list args;
  va_start(args, utf8Format);
  std::vsnprintf(text, sizeof text, format.c_str(), args);
  va_end(args);
  return text;
}

void CopyField(char* field, size_t width, const std::string& text) {
  if (width == 0) return;
  // With width 4, "abcdef" leaves "abc" and one zero.
  const size_t n = std::min(text.size(), width - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, width - n);
}

// strnlen stops at the width, so a full field without a zero is read within its bounds.
std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

std::string ExeFolder() {
  char path[4096] = {0};
  const DWORD length = GetModuleFileNameA(0, path, sizeof path);
  std::string folder(path, length);
  const size_t slash = folder.find_last_of("/\\");
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  return folder;
}

}  // namespace talk
