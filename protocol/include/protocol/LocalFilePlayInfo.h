// Payload of command 10 (376 bytes): play a local record file in a cell.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct LOCAL_FILE_PLAY_INFO {
  int32_t windowKey = 0;  // 100 + cell
  uint32_t resultWnd = 0;  // the playback page
  uint32_t videoWnd = 0;
  int32_t value12 = 0;
  int32_t value16 = 0;
  char indexCode[32] = {};
  char decoderTag[32] = {};
  char itemExtra[32] = {};  // the picture-list item's extra text
  char filePath[256] = {};
  int32_t value372 = 0;
};
#pragma pack(pop)

static_assert(sizeof(LOCAL_FILE_PLAY_INFO) == 0x178);
static_assert(offsetof(LOCAL_FILE_PLAY_INFO, resultWnd) == 4);
static_assert(offsetof(LOCAL_FILE_PLAY_INFO, videoWnd) == 8);
static_assert(offsetof(LOCAL_FILE_PLAY_INFO, value12) == 12);
static_assert(offsetof(LOCAL_FILE_PLAY_INFO, value16) == 16);
static_assert(offsetof(LOCAL_FILE_PLAY_INFO, indexCode) == 20);
static_assert(offsetof(LOCAL_FILE_PLAY_INFO, decoderTag) == 52);
static_assert(offsetof(LOCAL_FILE_PLAY_INFO, itemExtra) == 84);
static_assert(offsetof(LOCAL_FILE_PLAY_INFO, filePath) == 116);
static_assert(offsetof(LOCAL_FILE_PLAY_INFO, value372) == 372);
