// A span of a camera's recordings to unlock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storesvc {

struct storeservice_unlock_param {
  std::string cameraindexcode;
  std::string beginTime;
  std::string endTime;
  std::vector<uint32_t> recTypes;
};

}  // namespace storesvc
