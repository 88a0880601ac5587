// The PTZ part of a launch request.
#pragma once

#include <cstdint>

struct LAUNCH_PTZ_INFO {
  int32_t command = 27;
  int32_t action = 1;
  int32_t preset = -1;
  int32_t speed = 4;
};
