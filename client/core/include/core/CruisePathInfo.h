// Cruise records: one point of a cruise path, the path sent with command 33
// (4108 bytes) and the query of command 34 (72 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/PlayWndKey.h"

#pragma pack(push, 1)

// Fixes the byte layout of the cruise records: packing removes padding, and the asserts stop the
// build when a field moves or a size changes.
struct PTZ_POINT {
  int32_t preset = 0;
  int32_t dwellSeconds = 0;
  int32_t speed = 0;
  int32_t reserved = 0;
};

// Sets the path record's size: a 12-byte head and 256 points of 16 bytes make 4108, whatever
// pointCount says.
constexpr int CRUISE_POINT_MAX = 256;

struct CRUISE_PATH_INFO {
  int32_t windowKey = PLAY_WND_KEY_ALL;
  int32_t pointCount = 0;
  int32_t routeNumber = 0;
  PTZ_POINT points[CRUISE_POINT_MAX] = {};  // beyond the count: zero
};

struct CRUISE_QUERY_PARAM {
  int32_t windowKey = PLAY_WND_KEY_ALL;
  // Starts at -1, so a query whose route was not set differs from one for route 0.
  int32_t routeNumber = -1;
  char indexCode[64] = {};
};

#pragma pack(pop)

static_assert(sizeof(PTZ_POINT) == 16);
static_assert(offsetof(PTZ_POINT, dwellSeconds) == 4);
static_assert(offsetof(PTZ_POINT, speed) == 8);
static_assert(offsetof(PTZ_POINT, preset) == 0);
static_assert(offsetof(PTZ_POINT, reserved) == 12);
static_assert(sizeof(CRUISE_PATH_INFO) == 4108);
static_assert(offsetof(CRUISE_PATH_INFO, pointCount) == 4);
static_assert(offsetof(CRUISE_PATH_INFO, routeNumber) == 8);
static_assert(offsetof(CRUISE_PATH_INFO, points) == 12);
static_assert(sizeof(CRUISE_QUERY_PARAM) == 72);
static_assert(offsetof(CRUISE_QUERY_PARAM, routeNumber) == 4);
static_assert(offsetof(CRUISE_QUERY_PARAM, indexCode) == 8);
