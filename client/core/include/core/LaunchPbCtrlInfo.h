// The playback-control part of a launch request.
#pragma once

#include <cstdint>

struct LAUNCH_PBCTRL_INFO {
  int32_t cell = 0;  // the dispatcher copies the window select into it
  int32_t controlType = 0;
  int32_t speedStep = 3;
};
