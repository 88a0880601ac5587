// A query of the days of one month that hold recordings.
#pragma once

#include <cstdint>
#include <string>

namespace storesvc {

struct monthly_dis_param {
  std::string Guid;
  int32_t Year = 0;
  int32_t Month = 0;
  int32_t StreamType = 0;
  int32_t passbackplan = 0;
};

}  // namespace storesvc
