// Play settings of the client and of its worker program.
#pragma once

#include <cstdint>

struct PLAY_CONFIG_INFO {
  int32_t skinMode = 0;  // 1 the dark skin and colour table 1; otherwise the blue skin and table 0
  int32_t playbackSeekTime = 15;  // seconds
  int32_t fillSpeed = 8;
  int32_t liveBufferMode = 1;
  int32_t ignoreStreamHead = 0;
  int32_t showPlayBack = 1;
  int32_t skorvaRequestInterval = 3000;
  int32_t synPlayWait = 0;
  char transport[32] = "UDP";
};
