// The small payload records of the cell commands (stop, pause, speed, seek,
// frame step, zoom, instant playback, impact, synchronous playback, video
// parameters, time correction). Each cross a process as it stands: packed,
// little-endian, handles as 32-bit values; every field starts at its
// initial value, so a sender writes only what it knows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/PlayWndKey.h"
#include "protocol/VideoParamInfo.h"
#include "winapi/wintypes.h"

#pragma pack(push, 1)

// Command 13.
struct REALPLAY_STOP_PARAM {
  int32_t windowKey = PLAY_WND_KEY_ALL;
};

// Commands 2 (the grid's value for the cell), 4 (clear flag: 1 also resets
// the cell) and 16 (the new slider position).
struct PLAY_WND_HANDLE_PARAM {
  int32_t windowKey = PLAY_WND_KEY_ALL;
  uint32_t value = 0;
};

// Commands 5 and 17: flag 1 pause, 0 resume.
struct PLAY_WND_FLAG_PARAM {
  int32_t windowKey = 0;
  int32_t flag = 0;
};

// Command 6: speed index 0 1/8x, 1 1/4x, 2 1/2x, 3 1x, 4 2x, 5 4x, 6 8x.
struct PLAYBACK_SPEED_PARAM {
  int32_t windowKey = 0;
  int32_t speedIndex = 3;
};

// Command 3: mode 2 jumps to an absolute time, 1 jumps back by seconds,
// 0 moves to a position within a local file.
struct PLAYBACK_SEEK_PARAM {
  int32_t windowKey = PLAY_WND_KEY_ALL;
  int32_t value = 0;
  int32_t mode = 2;
};

// Command 20.
struct FRAME_STEP_PARAM {
  int32_t windowKey = 0;
  int32_t source = 0;  // 1 playback cell, 0 instant playback of a live cell
  int32_t step = 1;
  uint32_t secondVideoWnd = 0;
};

// Command 21: mode 0 on, 1 off (from the live bar), 2 to 5 with a mouse
// point and the video window's client size (from the play cell).
struct DIGITAL_ZOOM_PARAM {
  int32_t windowKey = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t reserved = 0;
  int32_t mode = 2;
};

// Command 22: points scaled to 0..255 of the video window's client size.
struct ZOOM3D_PARAM {
  int32_t windowKey = 0;
  int32_t mode = 1;  // 0 on, 1 off, 2 dragging, 3 released
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  int32_t reserved = 4;
};

// value * 255 / size in integer division, as the 3D-zoom points are sent;
// 0 for a window without size.
constexpr int32_t ScaleZoom3DPoint(int32_t value, int32_t size) {
  return size == 0 ? 0 : value * 255 / size;
}

// Command 14.
struct INSTANT_PLAYBACK_PARAM {
  int32_t windowKey = 0;
  int32_t start = 0;  // 1 start, 0 stop
  uint32_t resultWnd = 0;  // the live page
  uint32_t videoWnd = 0;
  uint8_t reserved[12] = {};
};

// Command 15.
struct INSTANT_SAVE_PARAM {
  int32_t windowKey = PLAY_WND_KEY_ALL;
  uint32_t mainWnd = 0;
  char filePath[512] = {};
};

// Command 31.
struct CELL_IMPACT_PARAM {
  int32_t windowKey = 0;
  uint32_t mainWnd = 0;
  char indexCode[32] = {};
};

// Command 9: per cell 1 holds (ahead of the slowest), 0 plays on, -1 idle.
struct SYNC_PLAY_GROUP {
  int32_t wait[PLAY_WND_CELL_COUNT] = {};
  int32_t active = 0;
};

// Command 27.
struct VIDEO_PARAM {
  int32_t windowKey = 0;
  VIDEO_PARAM_INFO param;
};

// Command 28: position 0 left, 1 top, 2 right, 3 bottom, 4 top-left,
// 5 bottom-left, 6 top-right, 7 bottom-right.
struct TIME_CORRECT_PARAM {
  int32_t windowKey = 0;
  int32_t enable = 0;
  int32_t correctedTime = 0;
  int32_t position = 0;
};

#pragma pack(pop)

static_assert(sizeof(REALPLAY_STOP_PARAM) == 4);
static_assert(sizeof(PLAY_WND_HANDLE_PARAM) == 8);
static_assert(offsetof(PLAY_WND_HANDLE_PARAM, value) == 4);
static_assert(sizeof(PLAY_WND_FLAG_PARAM) == 8);
static_assert(offsetof(PLAY_WND_FLAG_PARAM, flag) == 4);
static_assert(sizeof(PLAYBACK_SPEED_PARAM) == 8);
static_assert(offsetof(PLAYBACK_SPEED_PARAM, speedIndex) == 4);
static_assert(sizeof(PLAYBACK_SEEK_PARAM) == 12);
static_assert(offsetof(PLAYBACK_SEEK_PARAM, value) == 4);
static_assert(offsetof(PLAYBACK_SEEK_PARAM, mode) == 8);
static_assert(sizeof(FRAME_STEP_PARAM) == 16);
static_assert(offsetof(FRAME_STEP_PARAM, source) == 4);
static_assert(offsetof(FRAME_STEP_PARAM, step) == 8);
static_assert(offsetof(FRAME_STEP_PARAM, secondVideoWnd) == 12);
static_assert(sizeof(DIGITAL_ZOOM_PARAM) == 28);
static_assert(offsetof(DIGITAL_ZOOM_PARAM, x) == 4);
static_assert(offsetof(DIGITAL_ZOOM_PARAM, y) == 8);
static_assert(offsetof(DIGITAL_ZOOM_PARAM, width) == 12);
static_assert(offsetof(DIGITAL_ZOOM_PARAM, height) == 16);
static_assert(offsetof(DIGITAL_ZOOM_PARAM, reserved) == 20);
static_assert(offsetof(DIGITAL_ZOOM_PARAM, mode) == 24);
static_assert(sizeof(ZOOM3D_PARAM) == 28);
static_assert(offsetof(ZOOM3D_PARAM, mode) == 4);
static_assert(offsetof(ZOOM3D_PARAM, x1) == 8);
static_assert(offsetof(ZOOM3D_PARAM, y1) == 12);
static_assert(offsetof(ZOOM3D_PARAM, x2) == 16);
static_assert(offsetof(ZOOM3D_PARAM, y2) == 20);
static_assert(offsetof(ZOOM3D_PARAM, reserved) == 24);
static_assert(sizeof(INSTANT_PLAYBACK_PARAM) == 28);
static_assert(offsetof(INSTANT_PLAYBACK_PARAM, start) == 4);
static_assert(offsetof(INSTANT_PLAYBACK_PARAM, resultWnd) == 8);
static_assert(offsetof(INSTANT_PLAYBACK_PARAM, videoWnd) == 12);
static_assert(offsetof(INSTANT_PLAYBACK_PARAM, reserved) == 16);
static_assert(sizeof(INSTANT_SAVE_PARAM) == 520);
static_assert(offsetof(INSTANT_SAVE_PARAM, mainWnd) == 4);
static_assert(offsetof(INSTANT_SAVE_PARAM, filePath) == 8);
static_assert(sizeof(CELL_IMPACT_PARAM) == 40);
static_assert(offsetof(CELL_IMPACT_PARAM, mainWnd) == 4);
static_assert(offsetof(CELL_IMPACT_PARAM, indexCode) == 8);
static_assert(sizeof(SYNC_PLAY_GROUP) == 104);
static_assert(offsetof(SYNC_PLAY_GROUP, active) == 100);
static_assert(sizeof(VIDEO_PARAM) == 76);
static_assert(offsetof(VIDEO_PARAM, param) == 4);
static_assert(sizeof(TIME_CORRECT_PARAM) == 16);
static_assert(offsetof(TIME_CORRECT_PARAM, enable) == 4);
static_assert(offsetof(TIME_CORRECT_PARAM, correctedTime) == 8);
static_assert(offsetof(TIME_CORRECT_PARAM, position) == 12);
