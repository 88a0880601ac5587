// Payload of command 32 (436 bytes): start or stop device voice talk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/PlayWndKey.h"

#pragma pack(push, 1)
// One packed block serves both start and stop. A default record addresses every cell and asks for
// a start, since action is 0, so a stop must set action to 1.
struct VOICE_TALK_PARAM {
  int32_t windowKey = PLAY_WND_KEY_ALL;
  uint32_t mainWnd = 0;
  int32_t action = 0;  // 0 start, 1 stop
  char cameraName[128] = {};
  char entrySubCode[32] = {};
  int32_t voiceSetting = 0;
  char recordFolder[260] = {};
};
#pragma pack(pop)

static_assert(sizeof(VOICE_TALK_PARAM) == 436);
static_assert(offsetof(VOICE_TALK_PARAM, mainWnd) == 4);
static_assert(offsetof(VOICE_TALK_PARAM, action) == 8);
static_assert(offsetof(VOICE_TALK_PARAM, cameraName) == 12);
static_assert(offsetof(VOICE_TALK_PARAM, entrySubCode) == 140);
static_assert(offsetof(VOICE_TALK_PARAM, voiceSetting) == 172);
// The folder comes last: 176 + 260 gives the 436 bytes of the payload.
static_assert(offsetof(VOICE_TALK_PARAM, recordFolder) == 176);
