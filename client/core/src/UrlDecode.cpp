// Percent-decoding of launch command lines, kept apart from the other
// helpers: the programs that link the launch-line mask need none of them.
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "core/SystemHelpers.h"

namespace {

int HexValue(char c) {
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - '0';  // any other character counts by its distance from "0"
}

}  // namespace

std::string UrlDecodeBytes(const std::string& in, std::vector<size_t>* origin) {
  std::string bytes;
  bytes.reserve(in.size());
  if (origin != nullptr) origin->clear();
  const size_t len = in.size();
  for (size_t i = 0; i < len; ++i) {
    if (origin != nullptr) origin->push_back(i);
    const char c = in[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < len) {
      bytes.push_back(static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  if (origin != nullptr) origin->push_back(len);
  return bytes;
}

int UrlDecode(const char* in, char* out, int outSize) {
  if (in == nullptr || out == nullptr || outSize <= 0) return 0;
  const std::string bytes = UrlDecodeBytes(in);
  codepage::ConvertInto(bytes, codepage::CP_UTF8, codepage::CP_ACP, out, static_cast<size_t>(outSize));
  return 1;
}
