// The record of one camera: made by the launch parsers, completed by the
// platform's camera query, kept by CTaskInfoMgr, copied into play cells,
// worker start records and the resume file. The resume file stores it
// whole, so its byte layout is fixed (checked below).
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/VideoParamInfo.h"

struct TASK_BEGIN_INFO {
  int32_t valid = 0;  // 1: complete; 0 makes the task thread query the platform
  char appCode[32] = {};
  char decoderTag[32] = {};
  char indexCode[32] = {};  // the camera's identity and the store's key
  char cameraName[256] = {};
  char recordLocation[32] = {};
  char recordPosition[32] = {};
  char spareText1[32] = {};   // copied with the record, not filled by the client
  char spareText2[128] = {};  // copied with the record, not filled by the client
  char platformAddress[16] = {};
  char latitude[128] = {};
  char longitude[128] = {};
  char ticket[128] = {};  // single-sign-on ticket of the camera's platform
  char loginName[128] = {};
  char loginPassword[128] = {};
  int32_t gatewayFlag = 0;  // 1: the camera came through the gateway tag
  int32_t platformPort = 0;
  int32_t httpsFlag = 0;
  // The number behind "_" in a live entry: the preset the live page calls
  // once after the first successful start; -1 = none.
  int32_t entryNumber = -1;
  int32_t impactFlag = 0;
  int32_t gridTrackFlag = 1;
  char entryExtra[512] = {};   // one-shot extra parameter of the live start
  char entrySubCode[32] = {};  // text behind "/" in a live entry
  VIDEO_PARAM_INFO videoParam;

  // Copies every field, each text cut at its width and zero-terminated,
  // reading no source text beyond its own field.
  void CopyFrom(const TASK_BEGIN_INFO& other);
};

static_assert(sizeof(TASK_BEGIN_INFO) == 1876);
static_assert(offsetof(TASK_BEGIN_INFO, appCode) == 4);
static_assert(offsetof(TASK_BEGIN_INFO, decoderTag) == 36);
static_assert(offsetof(TASK_BEGIN_INFO, indexCode) == 68);
static_assert(offsetof(TASK_BEGIN_INFO, cameraName) == 100);
static_assert(offsetof(TASK_BEGIN_INFO, recordLocation) == 356);
static_assert(offsetof(TASK_BEGIN_INFO, recordPosition) == 388);
static_assert(offsetof(TASK_BEGIN_INFO, spareText1) == 420);
static_assert(offsetof(TASK_BEGIN_INFO, spareText2) == 452);
static_assert(offsetof(TASK_BEGIN_INFO, platformAddress) == 580);
static_assert(offsetof(TASK_BEGIN_INFO, latitude) == 596);
static_assert(offsetof(TASK_BEGIN_INFO, longitude) == 724);
static_assert(offsetof(TASK_BEGIN_INFO, ticket) == 852);
static_assert(offsetof(TASK_BEGIN_INFO, loginName) == 980);
static_assert(offsetof(TASK_BEGIN_INFO, loginPassword) == 1108);
static_assert(offsetof(TASK_BEGIN_INFO, gatewayFlag) == 1236);
static_assert(offsetof(TASK_BEGIN_INFO, platformPort) == 1240);
static_assert(offsetof(TASK_BEGIN_INFO, httpsFlag) == 1244);
static_assert(offsetof(TASK_BEGIN_INFO, entryNumber) == 1248);
static_assert(offsetof(TASK_BEGIN_INFO, impactFlag) == 1252);
static_assert(offsetof(TASK_BEGIN_INFO, gridTrackFlag) == 1256);
static_assert(offsetof(TASK_BEGIN_INFO, entryExtra) == 1260);
static_assert(offsetof(TASK_BEGIN_INFO, entrySubCode) == 1772);
static_assert(offsetof(TASK_BEGIN_INFO, videoParam) == 1804);
