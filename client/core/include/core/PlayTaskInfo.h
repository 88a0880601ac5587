// One play request on its way from the dispatcher, the camera list, the
// preview cycle or the resume to the main dialog's task thread.
#pragma once

#include <cstdint>

#include "core/TimeSpanInfo.h"

struct PLAY_TASK_INFO {
  // 0 playback, 1 live, 4 alternation, 6 playback grid track, 7 live grid
  // track; 5 = the page the camera list shows.
  int32_t requestType = 5;
  int32_t recordId = -1;  // id of the camera's record in CTaskInfoMgr
  int32_t cell = -1;      // -1 lets the receiver choose
  TIME_SPAN_INFO timeSpan;
  int32_t playbackCellMode = 0;  // handed back unchanged at playback start
  int32_t keepSelection = 0;     // 1: do not move the page's cell selection
};
static_assert(sizeof(PLAY_TASK_INFO) == 40);
