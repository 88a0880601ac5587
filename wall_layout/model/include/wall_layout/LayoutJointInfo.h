// A joint (spliced) window as the owner describes it.
#pragma once

#include <cstdint>
#include <vector>

struct LayoutJointInfo {
  int32_t head = -1;    // written on output; not read on input
  int32_t bindId = -1;
  int32_t areaId = -1;
  std::vector<int32_t> cells;  // more than one makes a joint headed by the smallest
};
