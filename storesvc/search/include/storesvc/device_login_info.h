// The device login of a direct query, which the record server uses to reach
// the device itself.
#pragma once

#include <cstdint>
#include <string>

namespace storesvc {

struct device_login_info {
  std::string DeviceIp;
  int32_t DevicePort = 0;
  std::string DeviceUseName;
  std::string DevicePassword;
  std::string ManufacturerType;
  int32_t ChannelNo = 0;
};

}  // namespace storesvc
