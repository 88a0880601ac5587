// A manual recording of the unified storage service.
#pragma once

#include <cstdint>
#include <string>

namespace storesvc {

struct storeservice_manual_param {
  std::string sessionid;
  std::string cameraindexcode;
  int32_t recordtype = 0;
  int32_t recordseconds = 0;
};

}  // namespace storesvc
