// The month whose days with recordings are asked for.
#pragma once

#include <cstdint>
#include <string>

namespace storesvc {

struct storeservice_monthly_param {
  std::string cameraindexcode;
  std::string storeDeviceType;  // not sent when empty
  int32_t year = 0;
  int32_t month = 0;
};

}  // namespace storesvc
