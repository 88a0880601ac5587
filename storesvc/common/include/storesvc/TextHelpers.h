// Text helpers shared by every operation of the storage-service library.
// They hold no state and may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace storesvc {

// Code page 936 <-> UTF-8; empty for empty input or a failed conversion.
// Characters that code page 936 cannot hold become "?".
std::string gbkToUtf8(const std::string& gbk);
std::string utf8ToGbk(const std::string& utf8);

// The part of `text` before the first `needle`; the whole text when the
// needle does not occur; empty for an empty needle.
std::string substrBefore(const std::string& text, const std::string& needle);

// The part of `text` after the first `marker`, with the part before it in
// `before`; without the marker `before` gets the whole text and the result
// is empty.
std::string splitAtMarker(const std::string& text, const std::string& marker, std::string& before);

// C atoi rules (leading blanks, optional sign, digits up to the first other
// character, 0 without digits), but a value beyond the 32-bit range is
// clamped to INT32_MIN or INT32_MAX instead of overflowing.
int32_t parseInt32(const char* text);

// out = 1 when the text begins with "true", else 0; untouched for NULL.
void textToBool(const char* text, int* out);
// out = parseInt32(text); untouched for NULL.
void textToInt(const char* text, int32_t* out);

// Standard Base64 with "=" padding into a new malloc'ed text (free it with
// free). Returns its length, or -1 (nothing allocated) when memory is short
// or the length is negative.
int base64Encode(int length, const unsigned char* bytes, char** out);

// Replaces &lt; &gt; &amp; &apos; &quot; one level deep; any other "&" stays.
std::string xmlUnescape(const std::string& text);

}  // namespace storesvc

namespace storesvc {

// Whether `host` can stand as the host of a URL and nothing more: letters,
// digits, ".", "-", "_", or an IPv6 address in "[...]"; not empty.
bool isHostText(const std::string& host);

}  // namespace storesvc
