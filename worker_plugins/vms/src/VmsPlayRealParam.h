// The live-view parameters of a camera, as the video-management service
// answers them.
#pragma once

#include <vector>

struct VTDU_ADDR {
  char address[16] = {};
  int port = 0;
};

struct VmsPlayRealParam {
  int valid = 0;
  char cameraIndexCode[32] = {};
  char channel[32] = {};
  int deviceType = 0;
  int voiceEncoding = 0;
  int transport = 0;  // 0 UDP, 1 TCP
  int stream = 0;     // 0 main, else sub
  char deviceUser[128] = {};
  char devicePassword[128] = {};
  char deviceIndexCode[128] = {};
  char gatewayAddress[16] = {};
  int gatewayPort = 0;
  bool accessServerValid = false;
  char accessServerAddress[16] = {};
  int accessServerPort = 0;
  std::vector<VTDU_ADDR> streamServers;
  int cascadeId = -1;
  char cascadeAddress[16] = {};
  int cascadePort = 0;

  void Init() { *this = VmsPlayRealParam(); }
};
