#include "storesvc/TimeHelpers.h"

#include <cstdint>
#include <cstring>
#include <ctime>

#include "storesvc/TextHelpers.h"

namespace storesvc {

namespace {

// One "%d" of scanf, with the value clamped to 32 bits: blanks, an optional
// sign and at least one digit. False (p unchanged) when there is no number.
bool scanInt(const char*& p, int& out) {
  const char* q = p;
  while (*q == ' ' || (*q >= '\t' && *q <= '\r')) ++q;
  const char* digits = (*q == '+' || *q == '-') ? q + 1 : q;
  if (*digits < '0' || *digits > '9') return false;
  out = parseInt32(q);
  for (p = digits; *p >= '0' && *p <= '9'; ++p) {
  }
  return true;
}

bool scanLiteral(const char*& p, char c) {
  if (*p != c) return false;
  ++p;
  return true;
}

// a - b without overflow: fields read from outside may be INT_MIN.
int saturatingMinus(int a, int b) {
  const int64_t v = static_cast<int64_t>(a) - b;
  return v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

}  // namespace

std::string timeToText(int64_t seconds) {
  if (seconds < 0 || seconds > kLastTime) return {};
  const time_t t = static_cast<time_t>(seconds);
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return {};
  char buffer[256];
  size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S.000", &local);
  return std::string(buffer, n);
}

int64_t makeLocalTime(int hour, int minute, int second, int year, int month, int day) {
  struct tm local {};
  local.tm_sec = (second < 0 || second > 59) ? 0 : second;
  local.tm_min = (minute < 0 || minute > 59) ? 0 : minute;
  local.tm_hour = (hour < 0 || hour > 23) ? 0 : hour;
  local.tm_mday = day;
  local.tm_mon = saturatingMinus(month, 1);
  local.tm_year = saturatingMinus(year, 1900);
  local.tm_isdst = -1;
  // The original platform gives no time before 1970 or after kLastTime.
  const int64_t t = static_cast<int64_t>(std::mktime(&local));
  return (t < 0 || t > kLastTime) ? 0 : t;
}

int64_t textToTime(const std::string& text) {
  if (text.empty()) return 0;
  char buffer[256] = {};
  std::memcpy(buffer, text.data(), text.size() < 255 ? text.size() : 255);
  // The pattern "%d-%d-%dT%d:%d:%d.000Z": fields it does not reach stay 0.
  int field[6] = {};
  const char separators[] = {'-', '-', 'T', ':', ':'};
  const char* p = buffer;
  for (int i = 0; i < 6; ++i) {
    if (i > 0 && !scanLiteral(p, separators[i - 1])) break;
    if (!scanInt(p, field[i])) break;
  }
  return makeLocalTime(field[3], field[4], field[5], field[0], field[1], field[2]);
}

}  // namespace storesvc
