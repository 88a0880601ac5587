// Code-page conversion, the one place where text changes encoding.
//
// Texts inside the programs are GBK (code page 936) bytes; every wire
// boundary is UTF-8. Conversions go through iconv by way of Unicode code
// points, the same for every pair of code pages: a byte sequence that is not
// valid in the source code page, or a character the destination cannot
// hold, becomes "?" (ConvertMode::Replace) or fails the whole conversion
// (ConvertMode::Strict). Nothing reads past the input or writes past a
// caller's buffer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace codepage {

// Code page numbers of the original platform.
constexpr unsigned CP_ACP = 0;      // the system ANSI code page: GBK here
constexpr unsigned CP_GBK = 936;
constexpr unsigned CP_UTF16LE = 1200;
constexpr unsigned CP_UTF8 = 65001;

enum class ConvertMode { Replace, Strict };

// Converts `in` from code page `from` to code page `to`. Returns false (and
// leaves `out` empty) for an unknown code page, or in Strict mode for any
// invalid or unmappable character.
bool Convert(std::string_view in, unsigned from, unsigned to, std::string& out,
             ConvertMode mode = ConvertMode::Replace);

// Convenience forms in Replace mode.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// Wide text: wchar_t holds one code point (UTF-32) on this platform.
std::wstring ToWide(std::string_view in, unsigned from, ConvertMode mode = ConvertMode::Replace);
std::string FromWide(std::wstring_view in, unsigned to, ConvertMode mode = ConvertMode::Replace);

// UTF-16 for fixed wide fields of records.
std::u16string ToUtf16(std::string_view in, unsigned from, ConvertMode mode = ConvertMode::Replace);
std::string FromUtf16(std::u16string_view in, unsigned to, ConvertMode mode = ConvertMode::Replace);

// Converts and writes into dst (dstSize bytes including the terminating
// zero), cut at the buffer's size without splitting a character. Returns
// the number of bytes written without the zero, or -1 (dst holds "") when
// the conversion is impossible or the arguments are bad.
int ConvertInto(std::string_view in, unsigned from, unsigned to, char* dst, size_t dstSize,
                ConvertMode mode = ConvertMode::Replace);

// The bytes of the GBK character at `text` (its first byte not zero): 2 for
// a lead byte 0x81-0xFE followed by a trail byte 0x40-0xFE other than 0x7F,
// else 1.
size_t GbkCharLength(const char* text);

// Copies the GBK text src into a fixed-width field of `width` bytes: at most
// width - 1 bytes, cut after the last whole character that fits, always
// zero-terminated inside the field, the rest zero-filled. A null src leaves
// the field empty.
void CopyField(char* dst, size_t width, const char* src);
template <size_t N>
inline void CopyField(char (&dst)[N], const char* src) { CopyField(dst, N, src); }
template <size_t N>
inline void CopyField(char (&dst)[N], const std::string& src) { CopyField(dst, N, src.c_str()); }

}  // namespace codepage
