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

// Converts a UTF-8 answer text into a fixed-width field in the ANSI code
// page: at most width - 1 bytes, cut after the last whole character, always
// terminated inside the field, the rest zero-filled; null gives an empty
// field. Only as much of the text is converted as the field can keep.
void CopyAnswerField(char* dst, size_t width, const std::string* utf8);
void CopyAnswerField(char* dst, size_t width, const std::string& utf8);
template <size_t N>
inline void CopyAnswerField(char (&dst)[N], const std::string* utf8) { CopyAnswerField(dst, N, utf8); }
template <size_t N>
inline void CopyAnswerField(char (&dst)[N], const std::string& utf8) { CopyAnswerField(dst, N, utf8); }

// The leading decimal number of a text (sign allowed), 0 when there is none
// or the text is null; clamped to the 32-bit range.
int32_t LeadingNumber(const char* text);

// One diagnostic line for a developer (the debugger output of the original
// platform): written to standard error, never to a log.
void DebugOutput(const char* line);
// A server's text for a terminal or a log: control characters as "\xNN",
// a backslash as "\\", every other byte as it stands (GBK trail bytes are
// never below 0x40).
std::string ShownControls(const std::string& text);
// A text a server wrote (UTF-8), as one such line: in the ANSI code page,
// at most maxBytes bytes cut after the last whole character, control
// characters shown as blanks, so that it cannot forge further lines.
void DebugOutputServerText(const std::string& utf8, size_t maxBytes);

}  // namespace soapframe
