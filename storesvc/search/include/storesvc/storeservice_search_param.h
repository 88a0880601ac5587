// A camera record search of the unified storage service; the times are
// passed on as the caller wrote them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storesvc {

struct storeservice_search_param {
  std::string cameraindexcode;
  std::vector<uint32_t> recTypes;  // input order
  std::string beginTime;
  std::string endTime;
  int32_t netzone = -1;
  std::string queryuuid;
  std::string streamLinkType;
};

}  // namespace storesvc
