// The storage device whose camera streams are listed.
#pragma once

#include <cstdint>
#include <string>

namespace storesvc {

struct storeservice_stream_query_param {
  int32_t storeDeviceType = 51;
  std::string storeDeviceIp;
  int32_t storeDevicePort = 0;
  std::string storeDeviceUserName;
  std::string storeDevicePassword;
  std::string storeDeviceIndexCode;
  std::string storeDeviceName;
};

}  // namespace storesvc
