// Payload of the live start (command 12, 1956 bytes): the cell, the
// platform kind, the window that gets the results and the camera block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/CameraInfo.h"
#include "winapi/wintypes.h"

#pragma pack(push, 1)

struct REALPLAY_START_INFO {
  int32_t windowKey = 0;     // 200 + cell
  int32_t platformKind = 0;  // 1 gateway kinds and "wembar", 0 "vms"
  uint32_t resultWnd = 0;    // the live page
  REALPLAY_CAMERA_INFO camera;

  void Init() { *this = REALPLAY_START_INFO(); }
};

#pragma pack(pop)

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
