// The access gateway that the gateway searches log in to.
#pragma once

#include <cstdint>
#include <string>

namespace storesvc {

struct pargoss_server_info {
  std::string ip;
  int32_t port = 0;
  std::string user;
  std::string password;
  int32_t type = 0;
};

}  // namespace storesvc
