/*
 * Lets through an empty address or one that isHostText accepts, and logs and refuses the rest.
 */
#include "AddressCheck.h"

#include "storesvc/SearchLog.h"
#include "storesvc/TextHelpers.h"

namespace storesvc {

bool hostRefused(const std::string& ip, const char* fn) {
  if (ip.empty() || isHostText(ip)) return false;
  HALV_LOG_ERR(fn, 1001, "drumtalip is not a host, fail, drumtalIp=%s", ip.c_str());
  return true;
}

}  // namespace storesvc
