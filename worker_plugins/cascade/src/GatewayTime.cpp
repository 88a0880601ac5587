#include "GatewayTime.h"

#include <cstdio>
#include <ctime>

namespace {

std::tm LocalFields(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

int64_t SecondsOf(std::tm tm) {
  tm.tm_isdst = -1;  // the zone's rule decides
  return static_cast<int64_t>(std::mktime(&tm));
}

}  // namespace

std::string GatewayTimeText(int64_t seconds) {
  const std::tm tm = LocalFields(seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

bool ParseGatewayTime(const std::string& text, int64_t& seconds) {
  std::tm tm{};
  if (std::sscanf(text.c_str(), "%4d%2d%2dT%2d%2d%2dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
                  &tm.tm_sec) != 6) {
    return false;
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  seconds = SecondsOf(tm);
  return true;
}

int64_t NormalisedTime(int64_t seconds) { return SecondsOf(LocalFields(seconds)); }
