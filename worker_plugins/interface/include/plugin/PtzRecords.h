// PTZ and cruise records shared by the client, the worker and the plug-ins:
// the PTZ command (280 bytes), a cruise path (command 33, 4108 bytes), its
// query (command 34, 72 bytes), and the results that come back from the
// plug-in and go on to the client unchanged (1676 and 5124 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct PTZ_CMD_INFO {
  int32_t command = 27;  // its absolute value is the gateway's command number
  int32_t action = 1;    // stop flag: 1 ends a continuous action
  int32_t param = -1;    // preset, track or cruise number
  int32_t speed = 4;
  int32_t value16 = 0;   // lock value of command 200
  char cameraName[256] = {};
  uint32_t value276 = 0;
};

struct PTZ_POINT {
  int32_t preset = 0;
  int32_t dwellSeconds = 0;
  int32_t speed = 0;
  int32_t reserved = 0;
};

constexpr int CRUISE_POINT_MAX = 256;

struct CRUISE_PATH_INFO {
  int32_t windowKey = -1;  // the cell's key; -1 all cells
  int32_t pointCount = 0;
  int32_t routeNumber = 0;
  PTZ_POINT points[CRUISE_POINT_MAX] = {};  // beyond the count: zero
};

struct CRUISE_QUERY_PARAM {
  int32_t windowKey = -1;
  int32_t routeNumber = -1;
  char indexCode[64] = {};
};

struct PTZ_RESULT_INFO {
  int32_t value0 = 0;   // the gateway login handle, -1 before a login
  int32_t path = 0;     // result: 0, 11600 to 11602 or the gateway's error; 11602 selects the live page's alternate path
  int32_t command = 0;  // 37 and 38 are treated apart; negated for the end of a continuous action
  char text[1024] = {};          // message text, empty when nothing came back
  char cameraIndexCode[128] = {};
  char description[512] = {};
};

struct CRUISE_RESULT_INFO {
  int32_t pointCount = 0;  // negative: failure
  char text[1024] = {};
  PTZ_POINT points[CRUISE_POINT_MAX] = {};
};

#pragma pack(pop)

static_assert(sizeof(PTZ_CMD_INFO) == 280);
static_assert(offsetof(PTZ_CMD_INFO, action) == 4);
static_assert(offsetof(PTZ_CMD_INFO, param) == 8);
static_assert(offsetof(PTZ_CMD_INFO, speed) == 12);
static_assert(offsetof(PTZ_CMD_INFO, value16) == 16);
static_assert(offsetof(PTZ_CMD_INFO, cameraName) == 20);
static_assert(offsetof(PTZ_CMD_INFO, value276) == 276);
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
static_assert(sizeof(PTZ_RESULT_INFO) == 1676);
static_assert(offsetof(PTZ_RESULT_INFO, path) == 4);
static_assert(offsetof(PTZ_RESULT_INFO, command) == 8);
static_assert(offsetof(PTZ_RESULT_INFO, text) == 12);
static_assert(offsetof(PTZ_RESULT_INFO, cameraIndexCode) == 1036);
static_assert(offsetof(PTZ_RESULT_INFO, description) == 1164);
static_assert(sizeof(CRUISE_RESULT_INFO) == 5124);
static_assert(offsetof(CRUISE_RESULT_INFO, text) == 4);
static_assert(offsetof(CRUISE_RESULT_INFO, points) == 1028);
