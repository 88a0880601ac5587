/*
 * Converts text between code pages, with wide characters as the middle step from ANSI to UTF-8. A
 * null source gives an empty string, or 0 from ConvertCodePage.
 */
#include "common/StringConv.h"

#include <cstring>

#include "codepage/codepage.h"

std::string AnsiToUtf8(const char* ansi) {
  if (ansi == nullptr) return {};
  return WideToUtf8(AnsiToWide(ansi).c_str());
}

std::string Utf8ToAnsi(const char* utf8) {
  if (utf8 == nullptr) return {};
  std::string out;
  codepage::Convert(utf8, codepage::CP_UTF8, codepage::CP_ACP, out);
  return out;
}

std::wstring AnsiToWide(const char* ansi) {
  if (ansi == nullptr) return {};
  return codepage::ToWide(ansi, codepage::CP_ACP);
}

std::string WideToUtf8(const wchar_t* wide) {
  if (wide == nullptr) return {};
  return codepage::FromWide(wide, codepage::CP_UTF8);
}

// Zero stands for bad arguments as well as a failed conversion, since a negative result is turned
// into 0.
int ConvertCodePage(const char* src, char* dst, int dstSize, unsigned srcCodePage, unsigned dstCodePage) {
  if (src == nullptr || dst == nullptr || dstSize <= 0) return 0;
  int n = codepage::ConvertInto(src, srcCodePage, dstCodePage, dst, static_cast<size_t>(dstSize));
  return n < 0 ? 0 : n;
}
