// The local platform's settings: the ports a person reaches (the others are
// chosen at run time and named by the platform's own answers) and the
// access gateway's login. Read from a text file of "name = value" lines;
// "#" starts a comment, names not given keep their defaults.
#pragma once

#include <string>

namespace testbed {

struct PlatformSettings {
  int frontPort = 18080;      // the platform address of the launch links
  int mediaPort = 18554;      // the RTSP media server with the live cameras
  int storagePort = 18090;    // the storage REST server
  int websocketPort = 18000;  // the WebSocket endpoint the client joins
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
