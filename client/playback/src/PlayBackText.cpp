/*
 * Builds strings: UTF-8 to GBK, printf-style text and local date-times.
 */
#include "playback/PlayBackText.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "codepage/codepage.h"

namespace playback_text {

std::string Gbk(const std::string& utf8) { return codepage::Utf8ToGbk(utf8.c_str()); }

// Text past 1023 bytes is cut off.
std::string Format(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Zero means no time and gives an empty string.
std::string FormatTime(int64_t seconds) {
  if (seconds == 0) return "";
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace playback_text
