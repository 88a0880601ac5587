// The camera blocks of the live and playback start commands, as the client
// sends them to the worker and the worker hands them to a plug-in. One
// definition for the client, the worker and the plug-ins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/PlayStreamExt.h"

#pragma pack(push, 1)

// The live camera's gateway block: sent as initialised, written by the
// plug-in with what the video-management service answered.
struct REALPLAY_GATEWAY_INFO {
  int32_t value0 = -1;      // cascade id
  int32_t value4 = 0;       // access gateway port
  char text8[32] = {};      // access gateway address
  int32_t value40 = 0;      // cascade gateway port
  char text44[32] = {};     // cascade gateway address
  int32_t value76 = 0;      // device type
  int32_t value80 = 0;      // voice encoding
  char text84[128] = {};    // device index code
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
  char domainCode[32] = {};  // the channel text of the live request
  int32_t value144 = 0;      // stream kind: 0 main, else sub
  char text148[1024] = {};
  char entryExtra[512] = {};  // the camera record's one-shot extra text
  PLAY_STREAM_EXT streamExt;
  REALPLAY_GATEWAY_INFO gateway;
};

struct PLAYBACK_CAMERA_INFO {
  int32_t beginTime = 0;  // seconds since 1970, low 32 bits
  int32_t endTime = 0;
  char recordLocation[32] = {};
  int32_t value40 = 23;
  int32_t value44 = 0;
  uint32_t renderWnd = 0;  // the cell's video window, which the worker draws into
  char decoderTag[32] = {};
  char text84[32] = {};
  char indexCode[32] = {};
  char serviceAddress[32] = {};
  char domainCode[32] = {};
  int32_t servicePort = 0;
  int32_t httpsFlag = 0;
  int32_t requestType = 0;  // download and analysis: 1, 2 or 3
  int32_t value224 = 0;
  int32_t value228 = 0;
  int32_t value232 = 4;
  char requestText[1024] = {};  // download and analysis: request text or camera name
  char entryExtra[512] = {};    // the camera record's one-shot extra text
  PLAY_STREAM_EXT streamExt;

  void Clear() { *this = PLAYBACK_CAMERA_INFO(); }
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

static_assert(sizeof(REALPLAY_CAMERA_INFO) == 1944);
static_assert(offsetof(REALPLAY_CAMERA_INFO, decoderTag) == 4);
static_assert(offsetof(REALPLAY_CAMERA_INFO, indexCode) == 36);
static_assert(offsetof(REALPLAY_CAMERA_INFO, serviceAddress) == 68);
static_assert(offsetof(REALPLAY_CAMERA_INFO, servicePort) == 100);
static_assert(offsetof(REALPLAY_CAMERA_INFO, value104) == 104);
static_assert(offsetof(REALPLAY_CAMERA_INFO, httpsFlag) == 108);
static_assert(offsetof(REALPLAY_CAMERA_INFO, domainCode) == 112);
static_assert(offsetof(REALPLAY_CAMERA_INFO, value144) == 144);
static_assert(offsetof(REALPLAY_CAMERA_INFO, text148) == 148);
static_assert(offsetof(REALPLAY_CAMERA_INFO, entryExtra) == 1172);
static_assert(offsetof(REALPLAY_CAMERA_INFO, streamExt) == 1684);
static_assert(offsetof(REALPLAY_CAMERA_INFO, gateway) == 1732);
static_assert(offsetof(REALPLAY_CAMERA_INFO, gateway.value4) == 1736);
static_assert(offsetof(REALPLAY_CAMERA_INFO, gateway.text8) == 1740);
static_assert(offsetof(REALPLAY_CAMERA_INFO, gateway.value40) == 1772);
static_assert(offsetof(REALPLAY_CAMERA_INFO, gateway.text44) == 1776);
static_assert(offsetof(REALPLAY_CAMERA_INFO, gateway.value76) == 1808);
static_assert(offsetof(REALPLAY_CAMERA_INFO, gateway.value80) == 1812);
static_assert(offsetof(REALPLAY_CAMERA_INFO, gateway.text84) == 1816);

static_assert(sizeof(PLAYBACK_CAMERA_INFO) == 1820);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, endTime) == 4);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, recordLocation) == 8);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, value40) == 40);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, value44) == 44);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, renderWnd) == 48);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, decoderTag) == 52);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, text84) == 84);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, indexCode) == 116);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, serviceAddress) == 148);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, domainCode) == 180);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, servicePort) == 212);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, httpsFlag) == 216);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, requestType) == 220);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, value224) == 224);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, value228) == 228);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, value232) == 232);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, requestText) == 236);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, entryExtra) == 1260);
static_assert(offsetof(PLAYBACK_CAMERA_INFO, streamExt) == 1772);
