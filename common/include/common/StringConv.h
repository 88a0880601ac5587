// The system's text helpers between the ANSI code page (GBK) and Unicode.
// They never fail: a null input gives "", bad bytes become "?".
#pragma once

#include <string>

std::string AnsiToUtf8(const char* ansi);
std::string Utf8ToAnsi(const char* utf8);
std::wstring AnsiToWide(const char* ansi);
std::string WideToUtf8(const wchar_t* wide);
inline std::string AnsiToUtf8(const std::string& s) { return AnsiToUtf8(s.c_str()); }
inline std::string Utf8ToAnsi(const std::string& s) { return Utf8ToAnsi(s.c_str()); }

// Source code page -> Unicode -> destination code page, written into dst
// (dstSize bytes with the zero) and cut to its size. Returns the bytes
// written without the zero; 0 for a null argument or an impossible conversion.
int ConvertCodePage(const char* src, char* dst, int dstSize, unsigned srcCodePage, unsigned dstCodePage);
