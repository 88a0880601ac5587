// One camera of a launch request.
#pragma once

#include <cstdint>

#include "core/TaskBeginInfo.h"
#include "core/TimeSpanInfo.h"

struct LAUNCH_CAMERA_INFO {
  int32_t requestType = 5;  // the request type in force when the entry was made
  TASK_BEGIN_INFO camera;
  int32_t cell = -1;  // target play cell; grid-track entries are numbered 0, 1, 2 ...
  TIME_SPAN_INFO timeSpan;
};
