// A record query of the caller (device, NVR, eNVR, Oskelm storage, PC-NVR).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storesvc {

struct query_record_param {
  std::string Guid;
  std::vector<int32_t> RecTypes;  // document order
  int64_t BeginTime = 0;          // seconds since 1970
  int64_t EndTime = 0;
  int32_t NetZoneID = 0;
  std::string Queryuuid;
  std::string BeginTimeEx;
  std::string EndTimeEx;
};

}  // namespace storesvc
