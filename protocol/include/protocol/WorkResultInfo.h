// Records a worker sends back by WM_COPYDATA (WorkResultMsg.h names the
// dwData of each). Packed, little-endian, texts in code page 936.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/PtzRecords.h"

#pragma pack(push, 1)

// One segment of a playback cell's time bar.
struct RECORD_SEGMENT_INFO {
  int32_t windowKey = 0;  // 100 + cell
  int32_t beginTime = 0;
  int32_t endTime = 0;
  int32_t recordType = 0;
};

struct IMPACT_RESULT_INFO {
  char indexCode[32] = {};
  int32_t screenTime = 0;  // seconds since 1970; 0 or less: none
};

// A new snapshot or clip file.
struct SNAP_FILE_INFO {
  int32_t clipFlag = 0;  // 1 clip, 0 picture
  int32_t value4 = 0;
  int32_t taskId = -1;  // -1 = none
  char folder[260] = {};
  char fileName[260] = {};
  int32_t value532 = 0;
  int32_t beginTime = 0;
  int32_t endTime = 0;
  int32_t value544 = 0;
  char camera[32] = {};
  char gatewayTag[32] = {};
};

// Result of a voice-talk command: not 0 means the talk did not run as
// asked (message shows why); negative means failure.
struct TALK_RESULT_INFO {
  int32_t windowKey = 0;  // 200 + cell
  int32_t result = 0;
  char camera[128] = {};
  char message[1024] = {};
  char text1160[160] = {};
  char text1320[32] = {};
  char text1352[1024] = {};
  char text2376[256] = {};
};

#pragma pack(pop)

static_assert(sizeof(RECORD_SEGMENT_INFO) == 16);
static_assert(offsetof(RECORD_SEGMENT_INFO, beginTime) == 4);
static_assert(offsetof(RECORD_SEGMENT_INFO, endTime) == 8);
static_assert(offsetof(RECORD_SEGMENT_INFO, recordType) == 12);
static_assert(sizeof(IMPACT_RESULT_INFO) == 36);
static_assert(offsetof(IMPACT_RESULT_INFO, screenTime) == 32);
static_assert(sizeof(SNAP_FILE_INFO) == 612);
static_assert(offsetof(SNAP_FILE_INFO, value4) == 4);
static_assert(offsetof(SNAP_FILE_INFO, taskId) == 8);
static_assert(offsetof(SNAP_FILE_INFO, folder) == 12);
static_assert(offsetof(SNAP_FILE_INFO, fileName) == 272);
static_assert(offsetof(SNAP_FILE_INFO, value532) == 532);
static_assert(offsetof(SNAP_FILE_INFO, beginTime) == 536);
static_assert(offsetof(SNAP_FILE_INFO, endTime) == 540);
static_assert(offsetof(SNAP_FILE_INFO, value544) == 544);
static_assert(offsetof(SNAP_FILE_INFO, camera) == 548);
static_assert(offsetof(SNAP_FILE_INFO, gatewayTag) == 580);
static_assert(offsetof(TALK_RESULT_INFO, result) == 4);
static_assert(offsetof(TALK_RESULT_INFO, camera) == 8);
static_assert(offsetof(TALK_RESULT_INFO, message) == 136);
static_assert(offsetof(TALK_RESULT_INFO, windowKey) == 0);
static_assert(offsetof(TALK_RESULT_INFO, text1160) == 1160);
static_assert(offsetof(TALK_RESULT_INFO, text1320) == 1320);
static_assert(offsetof(TALK_RESULT_INFO, text1352) == 1352);
static_assert(offsetof(TALK_RESULT_INFO, text2376) == 2376);
static_assert(sizeof(TALK_RESULT_INFO) == 2632);
