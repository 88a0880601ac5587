// An extended record query: times as the caller wrote them, paging and the
// pass-back plan. The existence query fills only Guid and the times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storesvc {

struct query_record_param_ex {
  std::string Guid;
  std::string Queryuuid;
  std::vector<int32_t> RecTypes;
  std::string BeginTime;  // passed to the service as it is
  std::string EndTime;
  int32_t StreamType = 0;
  int32_t DrawFrame = 0;
  int32_t NetZoneID = 0;
  int32_t limitNumber = 0;  // querylimitinfo/stripnumber/number
  int32_t passbackplan = 0;
};

}  // namespace storesvc
