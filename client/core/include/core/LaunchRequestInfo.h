// A parsed launch request. The main dialog holds one and reuses it for every
// request: the fields it does not reset carry over to the next request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/ClipRecordParam.h"
#include "core/LaunchCameraInfo.h"
#include "core/LaunchPbCtrlInfo.h"
#include "core/LaunchPtzInfo.h"
#include "protocol/SnapshotParam.h"

// Request types, the values of the request-type field.
enum LAUNCH_REQUEST_TYPE : int32_t {
  LAUNCH_REQ_PLAYBACK = 0,
  LAUNCH_REQ_PLAYREAL = 1,
  LAUNCH_REQ_ALTERNATION = 4,
  LAUNCH_REQ_CAMERA_LIST_PAGE = 5,
  LAUNCH_REQ_PLAYBACK_GRIDTRACK = 6,
  LAUNCH_REQ_PLAYREAL_GRIDTRACK = 7,
  LAUNCH_REQ_PTZ = 8,
  LAUNCH_REQ_SNAP = 9,
  LAUNCH_REQ_RECORD = 10,
  LAUNCH_REQ_PLAYBACK_CTRL = 11,
  LAUNCH_REQ_STOP_PLAY = 12,
};

struct LAUNCH_REQUEST_INFO {
  int32_t requestType = LAUNCH_REQ_PLAYREAL;
  std::string versionTag;  // the raw tag of the last parse
  int32_t windowCount = -1;  // -1 keeps the layout
  int32_t clear = 0;
  int32_t interval = -1;
  uint8_t autoFlag = 1;
  uint8_t easyMode = 0;
  int32_t windowSelect = -1;
  int32_t playType = 0;
  SNAPSHOT_PARAM snapshot;
  CLIP_RECORD_PARAM clip;
  LAUNCH_PBCTRL_INFO playbackCtrl;
  LAUNCH_PTZ_INFO ptz;
  std::vector<LAUNCH_CAMERA_INFO> cameras;
};
