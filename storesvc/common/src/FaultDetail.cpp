#include "storesvc/FaultDetail.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storesvc/TextHelpers.h"

namespace storesvc {

// The buffers are as long as the whole detail, so no field can overrun them.

int parseFaultCode(const char* detail) {
  if (detail == nullptr) return 0;
  std::vector<char> code(std::strlen(detail) + 1, '\0');
  if (std::sscanf(detail, "<error xmlns=%*[^>]><code>%[^<]</code><info>%*[^<]</info></error>", code.data()) < 1) {
    return 0;
  }
  return parseInt32(code.data());
}

std::string parseFaultInfo(const char* detail) {
  if (detail == nullptr) return {};
  std::vector<char> info(std::strlen(detail) + 1, '\0');
  if (std::sscanf(detail, "<error xmlns=%*[^>]><code>%*[^<]</code><info>%[^<]</info></error>", info.data()) < 1) {
    return {};
  }
  return xmlUnescape(info.data());
}

}  // namespace storesvc
