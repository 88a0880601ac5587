// An extended direct device record query: times as the caller wrote them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storesvc/device_login_info.h"

namespace storesvc {

struct direct_query_record_param_ex {
  std::string Guid;
  std::vector<int32_t> RecTypes;
  std::string BeginTime;
  std::string EndTime;
  int32_t StreamType = 0;
  int32_t DrawFrame = 0;
  std::string Queryuuid;
  device_login_info device;
};

}  // namespace storesvc
