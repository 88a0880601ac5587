// The recordings one record location answered with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/ClientPlugIn.h"

struct VmsRecordLocation {
  int location = 0;  // 0 recorder of the record server, 1 NVR, 2 device, 3 pool storage
  std::string playUrl;
  int64_t begin = 0;  // seconds since 1970
  int64_t end = 0;
  std::vector<PLAYBACK_SEGMENT_INFO> segments;
};
