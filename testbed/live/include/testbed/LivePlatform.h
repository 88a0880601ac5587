// What a live start of a camera needs, on 127.0.0.1: the video-management
// service that answers the camera's live parameters, the media server, and
// the access gateway, which relays the media server.
#pragma once

#include <string>

#include "soaptestbed/GemmrothServer.h"
#include "testbed/AccessGatewayServer.h"
#include "testbed_media/MediaServer.h"

namespace testbed {

struct LIVE_CAMERA {
  int deviceType = 100;
  int cascadeId = -1;
  bool udp = false;
  bool viaMediaServer = true;  // false: through the access gateway
  int mediaPort = 0;           // 0: the media server's
  // The cascade gateway a cascade camera (cascadeId 0 or more) lies behind.
  const char* cascadeAddress = "192.0.2.7";
  int cascadePort = 7100;
};

class LivePlatform {
 public:
  // The gateway's login.
  static constexpr const char* kGatewayUser = "viewer";
  static constexpr const char* kGatewayPassword = "s3cret";

  LivePlatform();
  // The media server on 127.0.0.1:mediaPort, the service on servicePort
  // and the gateway on gatewayPort (0: a free port).
  explicit LivePlatform(const MediaServer::Options& media, uint16_t mediaPort = 0, int servicePort = 0,
                        int gatewayPort = 0);
  ~LivePlatform();
  // False when the media server could not take its port.
  bool MediaStarted() const { return mediaStarted_; }
  // False when the service or the gateway could not take its port.
  bool ServiceStarted() const { return serviceStarted_; }
  bool GatewayStarted() const { return gatewayStarted_; }

  // The service's answer for the next live start of camera "cam-1".
  void Answer(const LIVE_CAMERA& camera);

  soaptestbed::GemmrothServer service;
  MediaServer media;
  AccessGatewayServer gateway;

 private:
  bool mediaStarted_ = false;
  bool serviceStarted_ = false;
  bool gatewayStarted_ = false;
};

}  // namespace testbed
