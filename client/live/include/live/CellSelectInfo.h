// What the live page reads of a selected cell (it gets its address with
// the selection message).
#pragma once

#include <cstdint>

#include "winapi/wintypes.h"

struct CELL_SELECT_INFO {
  int32_t key = -1;
  char indexCode[32] = {};
  char appCode[32] = {};
  char cameraName[256] = {};
  char reserved[4096] = {};
  HWND cellWnd = 0;
  uint32_t zoom3D = 0;  // low byte 1 while 3D positioning is on
  int32_t cascadeLevel = 0;
  uint8_t ptzLock = 0;
  uint8_t autoScan = 0;
  uint8_t locusRecording = 0;
  uint8_t locusPlaying = 0;
  uint8_t wiper = 0;
  uint8_t light = 0;

  void Reset() { *this = CELL_SELECT_INFO(); }
};
