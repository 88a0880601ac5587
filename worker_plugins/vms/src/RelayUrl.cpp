/*
 * Assembles one URL from left to right out of a live-view record. Each piece is formatted into a
 * shared buffer and must be appended before the next one overwrites it. Field stops at the array's
 * width, so a full array without a NUL is not overrun.
 */
#include "RelayUrl.h"

#include <cstdio>
#include <cstring>

namespace {

std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// The device type's family: type / 10000 - 1, or type / 1000 when that is above 1.
int DeviceFamily(int deviceType) {
  // 98001 gives k = 8, which is above 1, so the family is 98; 25000 gives k = 1 and the family is
  // 1.
  const int k = deviceType / 10000 - 1;
  return k > 1 ? deviceType / 1000 : k;
}

}  // namespace

std::string BuildRelayUrl(const VmsPlayRealParam& param) {
  char part[256];
  std::string url = "rtsp://";
  for (auto it = param.streamServers.rbegin(); it != param.streamServers.rend(); ++it) {
    std::snprintf(part, sizeof part, "%s:%d/", Field(it->address, sizeof it->address).c_str(), it->port);
    url += part;
  }
  if (param.accessServerValid) {
    std::snprintf(part, sizeof part, "yorlin://%s:%d:", Field(param.accessServerAddress, 16).c_str(),
                  param.accessServerPort);
  } else {
    std::snprintf(part, sizeof part, "yorlin://%s:%d:", Field(param.gatewayAddress, 16).c_str(), param.gatewayPort);
  }
  url += part;
  std::snprintf(part, sizeof part, "%s:%d:", Field(param.cameraIndexCode, sizeof param.cameraIndexCode).c_str(), 0);
  url += part;
  url += param.stream == 0 ? "MAIN" : "SUB";
  url += param.transport == 1 ? ":TCP" : ":UDP";
  std::snprintf(part, sizeof part, "?cnid=%s&pnid=1&auth=50", Field(param.channel, sizeof param.channel).c_str());
  url += part;
  if (DeviceFamily(param.deviceType) == 98) url += "&streamform=gb28181";
  return url;
}

