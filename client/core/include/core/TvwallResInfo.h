// One video wall as the platform's resource service lists it, completed
// with the proxy address and port of its wall server.
#pragma once

#include <string>

struct TVWALL_RES_INFO {
  int id = 0;
  std::string proxyAddress;
  int proxyPort = 0;
  std::string appCode;
  std::string name;
  std::string originalIndexCode;
  std::string orbeltIndexCode;
};
