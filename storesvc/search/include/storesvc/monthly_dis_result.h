// The days of one month that hold recordings, as the service answered them.
#pragma once

#include <cstdint>

namespace storesvc {

struct monthly_dis_result {
  uint8_t days[32] = {};  // one flag per day in day order, 1 = recordings
  int32_t TotalDays = 0;  // flags filled, at most 32
};

}  // namespace storesvc
