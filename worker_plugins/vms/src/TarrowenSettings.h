// The plug-in's settings, read from the registry key
// HKEY_CURRENT_USER\Software\Kavrel\Tarrowen:
//   GatewayUser, GatewayPassword  the access-gateway login (default user
//                                 "admin", no password built in)
//   StreamUser, StreamPassword    the credential of playback and download
//                                 streams (default user "admin", no
//                                 password built in)
//   DownloadToolUser              the user named in the download tool's
//                                 URL (default "admin")
//   ServiceTicket                 the ticket of that URL (four digits, a
//                                 hyphen, twenty digits; none built in)
//   NoticeWaitMs                  how long the preview notice waits for its
//                                 answer (default 30000)
#pragma once

#include <string>

struct TarrowenSettings {
  std::string gatewayUser = "admin";
  std::string gatewayPassword;
  std::string streamUser = "admin";
  std::string streamPassword;
  std::string downloadToolUser = "admin";
  std::string serviceTicket;
  int noticeWaitMs = 30000;

  static TarrowenSettings Read();
};
