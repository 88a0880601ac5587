// Small text helpers of the playback page: GBK conversion, fixed fields,
// printf-style formatting and the "%Y-%m-%d %H:%M:%S" stamps of its logs.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace playback_text {

std::string Gbk(const std::string& utf8);
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Local time; empty for 0.
std::string FormatTime(int64_t seconds);

template <size_t N>
std::string Field(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

}  // namespace playback_text
