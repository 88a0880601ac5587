// The stream block that closes the live and playback start records. The
// client sends it as initialised; its meaning belongs to the worker.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct PLAY_STREAM_EXT {
  int32_t value0 = 0;
  char text[32] = {};
  int32_t value36 = 0;
  int32_t value40 = 0;
  int32_t value44 = -1;

  void Init() { *this = PLAY_STREAM_EXT(); }
};
#pragma pack(pop)

static_assert(sizeof(PLAY_STREAM_EXT) == 48);
static_assert(offsetof(PLAY_STREAM_EXT, text) == 4);
static_assert(offsetof(PLAY_STREAM_EXT, value36) == 36);
static_assert(offsetof(PLAY_STREAM_EXT, value40) == 40);
static_assert(offsetof(PLAY_STREAM_EXT, value44) == 44);
