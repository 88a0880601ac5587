// PTZ command records: PTZ_CMD_INFO (280 bytes, also the body of the PTZ
// panel's message 2125) and its worker envelope PTZ_CTRL_PARAM (command 23).
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/PlayWndKey.h"
#include "plugin/PtzRecords.h"

#pragma pack(push, 1)

struct PTZ_CTRL_PARAM {
  int32_t windowKey = PLAY_WND_KEY_ALL;
  PTZ_CMD_INFO info;
};

#pragma pack(pop)

static_assert(sizeof(PTZ_CTRL_PARAM) == 284);
static_assert(offsetof(PTZ_CTRL_PARAM, info) == 4);
