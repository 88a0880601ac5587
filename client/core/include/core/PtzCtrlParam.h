// PTZ command records: PTZ_CMD_INFO (280 bytes, also the body of the PTZ
// panel's message 2125) and its worker envelope PTZ_CTRL_PARAM (command 23).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/PlayWndKey.h"

#pragma pack(push, 1)

struct PTZ_CMD_INFO {
  int32_t command = 27;
  int32_t action = 1;
  int32_t param = -1;  // for example a preset number
  int32_t speed = 4;
  int32_t value16 = 0;
  char cameraName[256] = {};
  uint32_t value276 = 0;
};

struct PTZ_CTRL_PARAM {
  int32_t windowKey = PLAY_WND_KEY_ALL;
  PTZ_CMD_INFO info;
};

#pragma pack(pop)

static_assert(sizeof(PTZ_CMD_INFO) == 280);
static_assert(offsetof(PTZ_CMD_INFO, action) == 4);
static_assert(offsetof(PTZ_CMD_INFO, param) == 8);
static_assert(offsetof(PTZ_CMD_INFO, speed) == 12);
static_assert(offsetof(PTZ_CMD_INFO, value16) == 16);
static_assert(offsetof(PTZ_CMD_INFO, cameraName) == 20);
static_assert(offsetof(PTZ_CMD_INFO, value276) == 276);
static_assert(sizeof(PTZ_CTRL_PARAM) == 284);
static_assert(offsetof(PTZ_CTRL_PARAM, info) == 4);
