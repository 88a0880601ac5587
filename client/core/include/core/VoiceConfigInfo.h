// Voice settings; kept in memory only.
#pragma once

#include <cstdint>

struct VOICE_CONFIG_INFO {
  int32_t value = 0;
  char folder[260] = "C:\\Kavrel\\PlatPlayer\\Voice\\";
};
