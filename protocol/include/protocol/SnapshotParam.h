// A snapshot request to a worker (576 bytes, sent as a command payload), also
// the snapshot part of a launch request.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winapi/wintypes.h"

struct SNAPSHOT_PARAM {
  int32_t windowKey = 0;
  int32_t pictureFormat = 0;  // 1 = BMP
  int32_t quality = 100;
  char folder[256] = {};
  char cameraName[128] = {};
  HWND resultWindow = 0;  // receives the new file's record
  char decoderTag[32] = {};
  uint8_t useFileName = 0;  // 1 = name the picture with fileName
  char fileName[128] = {};
  int32_t pictureCount = 1;
  int32_t interval = 0;      // milliseconds between the pictures
  int32_t frameSetting = 0;  // 1 when the configured frame setting is not 0
};
static_assert(sizeof(SNAPSHOT_PARAM) == 576);
static_assert(offsetof(SNAPSHOT_PARAM, windowKey) == 0);
static_assert(offsetof(SNAPSHOT_PARAM, pictureFormat) == 4);
static_assert(offsetof(SNAPSHOT_PARAM, quality) == 8);
static_assert(offsetof(SNAPSHOT_PARAM, folder) == 12);
static_assert(offsetof(SNAPSHOT_PARAM, cameraName) == 268);
static_assert(offsetof(SNAPSHOT_PARAM, resultWindow) == 396);
static_assert(offsetof(SNAPSHOT_PARAM, decoderTag) == 400);
static_assert(offsetof(SNAPSHOT_PARAM, useFileName) == 432);
static_assert(offsetof(SNAPSHOT_PARAM, fileName) == 433);
static_assert(offsetof(SNAPSHOT_PARAM, pictureCount) == 564);
static_assert(offsetof(SNAPSHOT_PARAM, interval) == 568);
static_assert(offsetof(SNAPSHOT_PARAM, frameSetting) == 572);
