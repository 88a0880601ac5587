// A record query sent straight to a PC-based NVR.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storesvc {

struct storeservice_pcnvr_param {
  std::string cameraindexcode;
  std::vector<uint32_t> recTypes;
  int64_t begin = 0;  // seconds since 1970
  int64_t end = 0;
  int32_t netzone = 0;
};

}  // namespace storesvc
