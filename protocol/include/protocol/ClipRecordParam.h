// A clip-recording request to a worker (532 bytes, sent as a command
// payload), also the clip part of a launch request.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winapi/wintypes.h"

struct CLIP_RECORD_PARAM {
  int32_t windowKey = 0;
  int32_t action = 0;  // 0 start, 1 stop
  int32_t maxFileSize = 0x40000000;
  char folder[256] = {};
  char cameraName[128] = {};
  HWND resultWindow = 0;  // receives the new file's record
  uint8_t flag = 1;
  uint8_t useFileName = 0;  // 1 = name the clip with fileName
  char fileName[128] = {};
};
static_assert(sizeof(CLIP_RECORD_PARAM) == 532);
static_assert(offsetof(CLIP_RECORD_PARAM, windowKey) == 0);
static_assert(offsetof(CLIP_RECORD_PARAM, action) == 4);
static_assert(offsetof(CLIP_RECORD_PARAM, maxFileSize) == 8);
static_assert(offsetof(CLIP_RECORD_PARAM, folder) == 12);
static_assert(offsetof(CLIP_RECORD_PARAM, cameraName) == 268);
static_assert(offsetof(CLIP_RECORD_PARAM, resultWindow) == 396);
static_assert(offsetof(CLIP_RECORD_PARAM, flag) == 400);
static_assert(offsetof(CLIP_RECORD_PARAM, useFileName) == 401);
static_assert(offsetof(CLIP_RECORD_PARAM, fileName) == 402);
