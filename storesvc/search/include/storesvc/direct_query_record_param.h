// A direct device record query.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storesvc/device_login_info.h"

namespace storesvc {

struct direct_query_record_param {
  std::string Guid;
  std::vector<int32_t> RecTypes;
  int64_t BeginTime = 0;
  int64_t EndTime = 0;
  std::string Queryuuid;
  device_login_info device;
};

}  // namespace storesvc
