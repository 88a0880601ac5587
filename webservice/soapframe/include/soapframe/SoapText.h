// Texts across the library boundary: code-page conversion of answers,
// fixed-width field copies and the texts a library hands to its caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace soapframe {

// UTF-8 to the ANSI code page (GBK); null or unconvertible input gives "".
std::string utf8ToAnsi(const std::string* utf8);
std::string utf8ToAnsi(const char* utf8);
// The ANSI code page to UTF-8; null input gives "".
std::string ansiToUtf8(const char* ansi);

// A heap copy of `text` for the caller, allocated for its length plus one.
// Freed only by FreeText, through the library's own free export.
char* NewText(const std::string& text);
void FreeText(char* text);

// Copies into a fixed-width field: at most width - 1 bytes, terminated.
void CopyField(char* dst, size_t width, const std::string& src);
template <size_t N>
inline void CopyField(char (&dst)[N], const std::string& src) { CopyField(dst, N, src); }
// The same for an optional text; null leaves the field empty.
void CopyField(char* dst, size_t width, const std::string* src);
template <size_t N>
inline void CopyField(char (&dst)[N], const std::string* src) { CopyField(dst, N, src); }

// The leading decimal number of a text (sign allowed), 0 when there is none
// or the text is null; clamped to the 32-bit range.
int32_t LeadingNumber(const char* text);

// One diagnostic line for a developer (the debugger output of the original
// platform): written to standard error, never to a log.
void DebugOutput(const char* line);

}  // namespace soapframe
