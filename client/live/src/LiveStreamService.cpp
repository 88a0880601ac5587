#include "live/LiveStreamService.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

int32_t Number(const char* text, size_t width) { return std::atoi(Field(text, width).c_str()); }

}  // namespace

int StreamServiceOf(const app_server_s& server, STREAM_SERVICE_INFO& service, int32_t& platformKind) {
  const std::string type = Field(server.appTypeCode, sizeof server.appTypeCode);
  service = STREAM_SERVICE_INFO();
  service.address = Field(server.ip, 32);
  service.domainCode = Field(server.domainCode, sizeof server.domainCode);
  if (type == "wembar") {
    platformKind = 1;
    service.port = Number(server.serverPort, sizeof server.serverPort);
    return 1;
  }
  if (type == "vms") {
    platformKind = 0;
    const bool noExtension = server.https[0] == '\0';
    const int32_t https = noExtension ? -1 : Number(server.https, sizeof server.https);
    ChooseVmsPort(https, Number(server.httpPort, sizeof server.httpPort), service.port, service.httpsFlag);
    return 1;
  }
  return 0;
}
