// The local platform's settings: the ports of the stand-ins a person or the
// client reaches (0: a free port at each start; the services behind the
// platform address always take free ones, as only the platform routes to
// them) and the access gateway's login. Read from a text file of "name = value" lines;
// "#" starts a comment, names not given keep their defaults.
#pragma once

#include <string>

namespace testbed {

struct PlatformSettings {
  int frontPort = 18080;      // the platform address of the launch links
  int mediaPort = 18554;      // the RTSP media server with the live cameras
  int storagePort = 18090;    // the storage REST server
  int websocketPort = 18000;  // the WebSocket endpoint the client joins
  // The stand-ins whose addresses the platform's answers hand the client,
  // which keeps them: the same ports at every start, so that a client that
  // outlives a restart of the platform still reaches them.
  int vmsPort = 18081;         // the video-management service
  int ssoPort = 18082;         // the single-sign-on service
  int ssoLoginPort = 18083;    // the single-sign-on login page
  int openApiPort = 18443;     // the open-API gateway (HTTPS)
  int searchPort = 18084;      // the search service
  int gatewayPort = 18085;     // the access gateway
  int recordingsPort = 18555;  // the RTSP media server with the recordings
  int cascadePort = 18086;     // the cascade gateway
  int wallPort = 18087;        // the wall server
  int wallAppPort = 18088;     // the wall application's server
  int caseToolPort = 18089;    // the tool service of the cases
  // The access gateway's login: the video-management plug-in's own default.
  std::string gatewayUser = "admin";
  std::string gatewayPassword;
  std::string storageUser = "admin";
  std::string storagePassword = "admin";
  // The decoder behind the wall's windows (0: a free port; the settings
  // file of the demo names one) and the login the wall server gives it.
  int decoderPort = 0;
  std::string decoderUser = "admin";
  std::string decoderPassword = "12345";
  // The account of the single-sign-on login page, which the links that
  // log in through its web form (and the gateway's answer) carry.
  std::string ssoUser = "operator";
  std::string ssoPassword = "operator-pw";

  // False with `error` set when the file cannot be read or holds a line
  // that is not a known setting with a valid value.
  static bool Load(const std::string& path, PlatformSettings& out, std::string& error);
};

}  // namespace testbed
