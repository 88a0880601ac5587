// The plug-in's settings, read from the registry key
// HKEY_CURRENT_USER\Software\Kavrel\Hollimere:
//   ClientId   the client id of the gateway login (default
//              "11111111100000001")
//   LoginCode  the four-digit text of the gateway login (default "0001")
//   ServiceTicket  the ticket of the download tool's URL: four digits, a
//              hyphen and twenty digits (none by default)
#pragma once

#include <string>

struct HollimereSettings {
  std::string clientId = "11111111100000001";
  std::string loginCode = "0001";
  std::string serviceTicket;

  static HollimereSettings Read();
};
