// One span of recordings that a gateway smart or event search found.
#pragma once

#include <cstdint>

namespace storesvc {

struct smart_segment {
  int64_t BeginTime = 0;  // seconds since 1970
  int64_t EndTime = 0;
};

}  // namespace storesvc
