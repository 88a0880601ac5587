/*
 * Converts text in two steps: Decode turns source bytes into UTF-32 code points and Encode turns
 * those into destination bytes, so no pair of code pages needs a path of its own. Convert joins
 * the two for the narrow and UTF-16 functions, while the wide ones use a single half. Both halves
 * take descriptors from a per-thread cache and loop over iconv, growing the buffer or replacing a
 * bad character before they resume. GbkCharLength and CopyField work on GBK bytes directly,
 * without iconv.
 */
#include "codepage/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

namespace codepage {
namespace {

const char* CharsetName(unsigned cp) {
  switch (cp) {
    case CP_ACP:
    case CP_GBK:
      return "GBK";
    case CP_UTF8:
      return "UTF-8";
    case CP_UTF16LE:
      return "UTF-16LE";
    default:
      return nullptr;
  }
}

// iconv descriptors are not thread-safe, so every thread keeps its own.
class IconvCache {
 public:
  ~IconvCache() {
    for (auto& entry : cds_) iconv_close(entry.second);
  }
  // The cache keeps ownership of the descriptor, so callers must not close it. A failed open is
  // returned but not stored, so the next call tries again.
  iconv_t Get(const char* to, const char* from) {
    auto key = std::make_pair(std::string(to), std::string(from));
    auto it = cds_.find(key);
    if (it != cds_.end()) {
      iconv(it->second, nullptr, nullptr, nullptr, nullptr);  // reset shift state
      return it->second;
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
    cds_.emplace(std::move(key), cd);
    return cd;
  }

 private:
  std::map<std::pair<std::string, std::string>, iconv_t> cds_;
};

thread_local IconvCache t_cache;

constexpr char32_t kReplacement = U'?';

// Source bytes -> code points. Invalid or truncated sequences become "?"
// (one per bad byte) or fail in Strict mode.
bool Decode(std::string_view in, const char* from, std::u32string& out, ConvertMode mode) {
  out.clear();
  if (in.empty()) return true;
  iconv_t cd = t_cache.Get("UTF-32LE", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.resize(in.size() + 1);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  size_t produced = 0;
  while (srcLeft > 0) {
    char* dst = reinterpret_cast<char*>(out.data() + produced);
    size_t dstLeft = (out.size() - produced) * sizeof(char32_t);
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // iconv advances src and srcLeft itself; the count of code points comes from the space left.
    // With 5 slots and 8 bytes left, 3 are filled.
    produced = out.size() - dstLeft / sizeof(char32_t);
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ: an invalid byte; EINVAL: a sequence cut at the end.
    if (mode == ConvertMode::Strict) return false;
    if (produced == out.size()) out.resize(out.size() + 16);
    out[produced++] = kReplacement;
    // Only one byte is skipped, so a good character right after a bad byte is still read. For the
    // GBK bytes 41 81, iconv yields "A" and stops at the cut pair; 81 becomes "?", giving "A?".
    ++src;
    --srcLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(produced);
  return true;
}

// Code points -> destination bytes. A character the destination cannot
// hold becomes "?" or fails in Strict mode.
bool Encode(std::u32string_view in, const char* to, std::string& out, ConvertMode mode) {
  out.clear();
  if (in.empty()) return true;
  iconv_t cd = t_cache.Get(to, "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four bytes for each code point cover the longest UTF-8 form and a UTF-16 surrogate pair.
  out.resize(in.size() * 4 + 4);
  char* src = reinterpret_cast<char*>(const_cast<char32_t*>(in.data()));
  size_t srcLeft = in.size() * sizeof(char32_t);
  size_t produced = 0;
  while (srcLeft > 0) {
    char* dst = out.data() + produced;
    size_t dstLeft = out.size() - produced;
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    produced = out.size() - dstLeft;
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    if (mode == ConvertMode::Strict) return false;
    if (produced + 2 > out.size()) out.resize(out.size() + 16);
    // UTF-16 output needs a two-byte "?".
    out[produced++] = '?';
    if (std::strcmp(to, "UTF-16LE") == 0) out[produced++] = '\0';
    // The input is whole code points, so a bad one is skipped as four bytes, not one as in Decode.
    src += sizeof(char32_t);
    srcLeft -= sizeof(char32_t);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(produced);
  return true;
}

// Length of the longest prefix of `s` (in code page `cp`) that fits in
// `limit` bytes without cutting a character.
size_t CharBoundary(std::string_view s, unsigned cp, size_t limit) {
  if (s.size() <= limit) return s.size();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  if (cp == CP_UTF8) {
    // p[n] is the first byte left out, readable because s is longer than limit. While it is a
    // continuation byte the cut would split a character: for C3 A9 with limit 1, n drops to 0.
    size_t n = limit;
    while (n > 0 && (p[n] & 0xC0) == 0x80) --n;
    return n;
  }
  if (cp == CP_UTF16LE) return limit & ~size_t{1};
  // GBK: walk from the start, lead bytes 0x81-0xFE take two bytes.
  size_t i = 0;
  // A trail byte can have the value of a lead byte, so looking back from the cut could not tell
  // where a character starts. For C4 E3 BA C3 with limit 3, i stops at 2.
  while (i < limit) {
    size_t w = (p[i] >= 0x81 && p[i] <= 0xFE) ? 2 : 1;
    if (i + w > limit) break;
    i += w;
  }
  return i;
}

}  // namespace

bool Convert(std::string_view in, unsigned from, unsigned to, std::string& out, ConvertMode mode) {
  out.clear();
  const char* fromName = CharsetName(from);
  const char* toName = CharsetName(to);
  if (fromName == nullptr || toName == nullptr) return false;
  std::u32string points;
  if (!Decode(in, fromName, points, mode)) return false;
  if (!Encode(points, toName, out, mode)) {
    // Encode can fail partway with its oversized working buffer still in out; callers are promised
    // an empty string.
    out.clear();
    return false;
  }
  return true;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  Convert(gbk, CP_GBK, CP_UTF8, out);
  return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  Convert(utf8, CP_UTF8, CP_GBK, out);
  return out;
}

std::wstring ToWide(std::string_view in, unsigned from, ConvertMode mode) {
  static_assert(sizeof(wchar_t) == sizeof(char32_t));
  const char* fromName = CharsetName(from);
  std::u32string points;
  if (fromName == nullptr || !Decode(in, fromName, points, mode)) return {};
  return std::wstring(points.begin(), points.end());
}

std::string FromWide(std::wstring_view in, unsigned to, ConvertMode mode) {
  const char* toName = CharsetName(to);
  if (toName == nullptr) return {};
  std::u32string points(in.begin(), in.end());
  std::string out;
  if (!Encode(points, toName, out, mode)) return {};
  return out;
}

std::u16string ToUtf16(std::string_view in, unsigned from, ConvertMode mode) {
  std::string bytes;
  if (!Convert(in, from, CP_UTF16LE, bytes, mode)) return {};
  // UTF-16LE bytes are copied straight into char16_t units, which relies on a little-endian host.
  std::u16string out(bytes.size() / 2, u'\0');
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

std::string FromUtf16(std::u16string_view in, unsigned to, ConvertMode mode) {
  std::string bytes(reinterpret_cast<const char*>(in.data()), in.size() * 2);
  std::string out;
  if (!Convert(bytes, CP_UTF16LE, to, out, mode)) return {};
  return out;
}

int ConvertInto(std::string_view in, unsigned from, unsigned to, char* dst, size_t dstSize, ConvertMode mode) {
  if (dst == nullptr || dstSize == 0) return -1;
  std::string out;
  if (!Convert(in, from, to, out, mode)) {
    dst[0] = '\0';
    return -1;
  }
  // One byte is kept back for the zero. Two GBK pairs into a dstSize of 4 give a limit of 3, so
  // one pair is written and 2 returned.
  size_t n = CharBoundary(out, to, dstSize - 1);
  std::memcpy(dst, out.data(), n);
  dst[n] = '\0';
  return static_cast<int>(n);
}

size_t GbkCharLength(const char* text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x81 || lead == 0xFF) return 1;
  // Read only after a lead byte. If the text ends there, this is the terminating zero, which is no
  // trail byte, so the length is 1 and a caller never steps past the end.
  const auto trail = static_cast<unsigned char>(text[1]);
  return trail >= 0x40 && trail != 0x7F && trail != 0xFF ? 2 : 1;
}

void CopyField(char* dst, size_t width, const char* src) {
  if (dst == nullptr || width == 0) return;
  size_t n = 0;
  if (src != nullptr) {
    // Whole characters only: a field never ends in the lead byte of a pair.
    while (src[n] != '\0') {
      const size_t next = n + GbkCharLength(src + n);
      // The extra one is the terminating zero. With width 4 and two pairs, the first gives next 2
      // and fits; the second gives 4, and 5 exceeds 4, so n stays 2.
      if (next + 1 > width) break;
      n = next;
    }
    std::memcpy(dst, src, n);
  }
  // n is at most width - 1 here, so at least one zero is written.
  std::memset(dst + n, 0, width - n);
}

}  // namespace codepage
