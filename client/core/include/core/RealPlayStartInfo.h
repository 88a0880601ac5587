// Payload of the live start (command 12, 1956 bytes): the cell, the
// platform kind, the window that gets the results and the camera block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/PlayStreamExt.h"
#include "winapi/wintypes.h"

#pragma pack(push, 1)

// Sent as initialised.
struct REALPLAY_GATEWAY_INFO {
  int32_t value0 = -1;
  int32_t value4 = 0;
  char text8[32] = {};
  int32_t value40 = 0;
  char text44[32] = {};
  int32_t value76 = 0;
  int32_t value80 = 0;
  char text84[128] = {};
};

struct REALPLAY_CAMERA_INFO {
  uint32_t videoWnd = 0;  // the cell's video window, which the worker draws into
  char decoderTag[32] = {};
  char indexCode[32] = {};
  // The stream service's ip, or for the gateway tag the platform address.
  char serviceAddress[32] = {};
  int32_t servicePort = 0;
  int32_t value104 = -1;
  int32_t httpsFlag = 0;  // 1 when the service's "https" extension gave the port
  char domainCode[32] = {};
  int32_t value144 = 0;
  char text148[1024] = {};
  char entryExtra[512] = {};  // the camera record's one-shot extra text
  PLAY_STREAM_EXT streamExt;
  REALPLAY_GATEWAY_INFO gateway;
};

struct REALPLAY_START_INFO {
  int32_t windowKey = 0;     // 200 + cell
  int32_t platformKind = 0;  // 1 gateway kinds and "wembar", 0 "vms"
  uint32_t resultWnd = 0;    // the live page
  REALPLAY_CAMERA_INFO camera;

  void Init() { *this = REALPLAY_START_INFO(); }
};

#pragma pack(pop)

static_assert(sizeof(REALPLAY_GATEWAY_INFO) == 212);
static_assert(offsetof(REALPLAY_GATEWAY_INFO, value4) == 4);
static_assert(offsetof(REALPLAY_GATEWAY_INFO, text8) == 8);
static_assert(offsetof(REALPLAY_GATEWAY_INFO, value40) == 40);
static_assert(offsetof(REALPLAY_GATEWAY_INFO, text44) == 44);
static_assert(offsetof(REALPLAY_GATEWAY_INFO, value76) == 76);
static_assert(offsetof(REALPLAY_GATEWAY_INFO, value80) == 80);
static_assert(offsetof(REALPLAY_GATEWAY_INFO, text84) == 84);

static_assert(sizeof(REALPLAY_START_INFO) == 0x7a4);
static_assert(offsetof(REALPLAY_START_INFO, platformKind) == 4);
static_assert(offsetof(REALPLAY_START_INFO, resultWnd) == 8);
static_assert(offsetof(REALPLAY_START_INFO, camera) == 12);
static_assert(offsetof(REALPLAY_START_INFO, camera.videoWnd) == 12);
static_assert(offsetof(REALPLAY_START_INFO, camera.decoderTag) == 16);
static_assert(offsetof(REALPLAY_START_INFO, camera.indexCode) == 48);
static_assert(offsetof(REALPLAY_START_INFO, camera.serviceAddress) == 80);
static_assert(offsetof(REALPLAY_START_INFO, camera.servicePort) == 112);
static_assert(offsetof(REALPLAY_START_INFO, camera.value104) == 116);
static_assert(offsetof(REALPLAY_START_INFO, camera.httpsFlag) == 120);
static_assert(offsetof(REALPLAY_START_INFO, camera.domainCode) == 124);
static_assert(offsetof(REALPLAY_START_INFO, camera.value144) == 156);
static_assert(offsetof(REALPLAY_START_INFO, camera.text148) == 160);
static_assert(offsetof(REALPLAY_START_INFO, camera.entryExtra) == 1184);
static_assert(offsetof(REALPLAY_START_INFO, camera.streamExt) == 1696);
static_assert(offsetof(REALPLAY_START_INFO, camera.gateway) == 1744);
