// Every stand-in the client needs, together on 127.0.0.1, as a platform a
// person can try the client on: the platform address (which routes the
// application system, resource, user, operation-log and single-sign-on
// services), video management with the media server's live cameras and a
// second media server's recordings, the search service, the storage REST server, the access and cascade
// gateways, the wall server with its decoder, the WebSocket endpoint and the
// older generation's tool service, which files uploaded pictures in cases;
// the single-sign-on login page (its web form, at the address of the
// single-sign-on service, which it passes on) and the open-API gateway over
// HTTPS with a certificate of a test authority made at each start.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LaunchKeyFile.h"
#include "PlatformSettings.h"
#include "soaptestbed/DremmickServer.h"
#include "soaptestbed/KelvarnServer.h"
#include "soaptestbed/KestrowServer.h"
#include "soaptestbed/PellwickServer.h"
#include "soaptestbed/Plindor14Server.h"
#include "soaptestbed/SearchServer.h"
#include "soaptestbed/TrosselServer.h"

class StorageServer;
class WebSocketTestServer;

namespace ssotestbed {
class CasLoginServer;
}

namespace testbed {

class CascadeGatewayServer;
class GatewayServer;
class LivePlatform;
class MediaServer;
class PlatformFront;
class PlatformWall;
class TestPki;

class LocalPlatform {
 public:
  struct ENDPOINT {
    std::string key;   // "front_port", ...
    std::string what;  // what listens there
    int port = 0;
  };

  // The web application whose services the platform address serves
  // ("/<it>/services/..."), the user the platform logs in, and the
  // single-sign-on ticket of the links that carry one (any ticket is taken).
  static constexpr const char* kWebApplication = "brovisk-web";
  static constexpr const char* kUserName = "operator";
  static constexpr const char* kTicket = "TGT-local";
  // The one camera that may only be watched live: no playback, no clips,
  // no PTZ, which the platforms that hand out rights per camera refuse.
  static constexpr const char* kLiveOnlyCamera = "cam-live";
  // The application key of the open-API gateway's links (its secret is
  // made at each start) and the time secret they carry.
  static constexpr const char* kAppKey = "local-app";
  static constexpr const char* kTimeSecret = "ts-local";

  // A file a client needs besides the links: the launch key and the test
  // authority that signed the open-API gateway's certificate.
  struct CLIENT_FILE {
    std::string key;      // "launch_key_file", ...
    std::string setting;  // the client's setting that names it
    std::string path;
  };

  // `storageFolder` keeps the storage server's files (made when missing).
  LocalPlatform(const PlatformSettings& settings, const std::string& storageFolder);
  ~LocalPlatform();
  LocalPlatform(const LocalPlatform&) = delete;
  LocalPlatform& operator=(const LocalPlatform&) = delete;

  // Starts every stand-in; empty when all run, else why one did not.
  std::string Start();
  std::vector<ENDPOINT> Endpoints() const;
  // What reached the stand-ins since the last call, one line each: PTZ
  // requests at the access gateway, plays of recordings, uploads to the
  // storage server, case resources saved at the tool service, clients
  // joining the WebSocket endpoint and the texts they send it, cameras put
  // on the wall and what its decoder showed.
  std::vector<std::string> NewEvents();
  int FrontPort() const;
  int StoragePort() const;
  int ApiGatewayPort() const;
  std::vector<CLIENT_FILE> ClientFiles() const;
  // `plain` encrypted with the launch key, as a link carries it.
  std::string LaunchSecret(const std::string& plain) const { return launchKey_.Encrypt(plain); }
  // The open-API gateway's application secret.
  const std::string& AppSecret() const { return appSecret_; }
  const PlatformSettings& Settings() const { return settings_; }

 private:
  std::string StartServices();
  std::string StartFixedPorts();
  std::string StartSignOnAndGateway();
  void Route();

  PlatformSettings settings_;
  std::string storageFolder_;
  soaptestbed::KelvarnServer apps_;
  soaptestbed::DremmickServer cameras_;
  soaptestbed::DremmickServer devices_;
  soaptestbed::TrosselServer users_;
  soaptestbed::KestrowServer operLog_;
  soaptestbed::PellwickServer sso_;
  soaptestbed::SearchServer search_;
  soaptestbed::Plindor14Server caseTool_;
  std::unique_ptr<LivePlatform> live_;
  std::unique_ptr<MediaServer> recordings_;
  std::unique_ptr<PlatformFront> front_;
  std::unique_ptr<StorageServer> storage_;
  std::unique_ptr<CascadeGatewayServer> cascade_;
  std::unique_ptr<PlatformWall> wall_;
  std::unique_ptr<WebSocketTestServer> websocket_;
  std::unique_ptr<ssotestbed::CasLoginServer> login_;
  std::unique_ptr<TestPki> pki_;
  std::unique_ptr<GatewayServer> apiGateway_;
  LaunchKeyFile launchKey_;
  std::string appSecret_;
  size_t loginPostsSeen_ = 0;
  size_t apiGatewaySeen_ = 0;
  size_t ptzSeen_ = 0;
  size_t storageSeen_ = 0;
  size_t recordingsSeen_ = 0;
  size_t caseToolSeen_ = 0;
  int websocketSeen_ = 0;
  size_t websocketTextsSeen_ = 0;
};

}  // namespace testbed
