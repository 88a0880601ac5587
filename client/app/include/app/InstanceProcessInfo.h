// The 8-byte record of the instance shared memory: the recorded instance and
// its main dialog window.
#pragma once

#include <cstddef>
#include <cstdint>

struct INSTANCE_PROCESS_INFO {
  int32_t processId = 0;  // 0 in a block just created
  uint32_t window = 0;
};
static_assert(sizeof(INSTANCE_PROCESS_INFO) == 8);
static_assert(offsetof(INSTANCE_PROCESS_INFO, window) == 4);
