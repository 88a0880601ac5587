// The stream block that closes the live and playback camera records: the
// cascade hand-over. The client sends it as initialised; a plug-in that
// finds the camera behind a cascade gateway writes the gateway into it.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct PLAY_STREAM_EXT {
  int32_t value0 = 0;     // cascade flag: 1 once a gateway address is written
  char text[32] = {};     // gateway address, dotted IPv4 (16 bytes copied)
  int32_t value36 = 0;    // gateway port
  int32_t value40 = 0;    // not used
  int32_t value44 = -1;   // address valid: 1 when the fields above are set

  void Init() { *this = PLAY_STREAM_EXT(); }
};
#pragma pack(pop)

static_assert(sizeof(PLAY_STREAM_EXT) == 48);
static_assert(offsetof(PLAY_STREAM_EXT, text) == 4);
static_assert(offsetof(PLAY_STREAM_EXT, value36) == 36);
static_assert(offsetof(PLAY_STREAM_EXT, value40) == 40);
static_assert(offsetof(PLAY_STREAM_EXT, value44) == 44);
