// The playback parameters of a camera, as the video-management service
// answers them: where its recordings are searched and whether it lies
// behind a cascade gateway.
#pragma once

struct VmsPlayBackParam {
  int valid = 0;
  char cameraIndexCode[32] = {};
  char netZone[32] = {};
  int deviceType = 0;
  char recordServerAddress[32] = {};
  int recordServerPort = 0;
  int cascadeId = -1;  // negative: not behind a cascade gateway
  char cascadeAddress[16] = {};
  int cascadePort = 0;

  void Init() { *this = VmsPlayBackParam(); }
};
