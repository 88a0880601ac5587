// The streams of a storage device in the order of the answer, each with the
// store device's channel number.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "storesvc/camera_stream_record.h"

namespace storesvc {

struct camera_stream_list {
  int32_t count = 0;
  std::vector<std::pair<int32_t, camera_stream_record>> streams;
};

}  // namespace storesvc
