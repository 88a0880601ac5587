// A span of a camera's recordings to lock until `expiretime`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storesvc {

struct storeservice_lock_param {
  std::string cameraindexcode;
  std::string beginTime;
  std::string endTime;
  std::string expiretime;
  std::vector<uint32_t> recTypes;
};

}  // namespace storesvc
