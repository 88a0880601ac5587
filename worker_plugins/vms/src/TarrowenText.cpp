/*
 * Small stateless formatters for fixed-width fields, times, the service address and URLs that go
 * to the logs.
 */
#include "TarrowenText.h"

#include <cstdio>
#include <cstring>
#include <ctime>

std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

std::string LocalTimeText(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // The reentrant form fills the caller's own tm, so threads formatting times at once do not share
  // a buffer.
  localtime_r(&t, &tm);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::string CuServiceEndpoint(const std::string& address, int port, bool https) {
  char endpoint[512];
  std::snprintf(endpoint, sizeof endpoint, "%s://%s:%d/vms/services/CuService", https ? "https" : "http",
                address.c_str(), port);
  return endpoint;
}

std::string MaskedUrl(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t from = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t at = url.find('@', from);
  if (at == std::string::npos || url.find_first_of("/?#", from) < at) return url;
  return url.substr(0, from) + "***" + url.substr(at);
}
