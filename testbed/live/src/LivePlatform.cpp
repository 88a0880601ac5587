/*
 * Brings up the three loopback servers of a live start, notes which of them got their ports, and
 * builds the XML that tells a client where the stream is. The media server starts before the
 * gateway, whose relay pipeline needs its real port. Answer then writes the ports in use into the
 * service's result.
 */
#include "testbed/LivePlatform.h"

#include <cstdio>
#include <stdexcept>

namespace testbed {

LivePlatform::LivePlatform() : LivePlatform(MediaServer::Options{}) {}

LivePlatform::LivePlatform(const MediaServer::Options& options, uint16_t mediaPort, int servicePort, int gatewayPort)
    : media(options) {
  serviceStarted_ = service.Start(servicePort);
  mediaStarted_ = media.Start(mediaPort);
  gateway.SetCredentials(kGatewayUser, kGatewayPassword);
  gateway.SetRelayPipeline("rtspsrc location=" + media.Url("/gateway/relay") +
                           " protocols=tcp ! application/x-rtp ! appsink name=out sync=false");
  // The gateway reports a failed start by exception, the other two by return value; catching it
  // lets construction finish.
  try {
    gateway.Start(gatewayPort);
    gatewayStarted_ = true;
  } catch (const std::runtime_error&) {
    gatewayStarted_ = false;
  }
}

LivePlatform::~LivePlatform() {
  gateway.Stop();
  service.Stop();
}

void LivePlatform::Answer(const LIVE_CAMERA& c) {
  // Stays empty for a camera behind the gateway, so Media then holds no Vtdu entry.
  char servers[256] = "";
  if (c.viaMediaServer) {
    std::snprintf(servers, sizeof servers, "<Vtdu IP=\"127.0.0.1\" Port=\"%d\"/>",
                  c.mediaPort != 0 ? c.mediaPort : media.Port());
  }
  char xml[1024];
  std::snprintf(xml, sizeof xml,
                "<Root><Camera><IndexCode>cam-1</IndexCode><ChanNo>1</ChanNo></Camera>"
                "<Dev devtype=\"%d\"><IndexCode>dev-1</IndexCode><Addr/><Auth User=\"\" Pwd=\"\"/></Dev>"
                "<Pargoss IP=\"127.0.0.1\" Port=\"%d\"/><Cascade><Id>%d</Id><Addr IP=\"%s\" Port=\"%d\"/>"
                "</Cascade><Media Protocol=\"%d\">%s</Media></Root>",
                c.deviceType, gateway.Port(), c.cascadeId, c.cascadeAddress, c.cascadePort, c.udp ? 1 : 0, servers);
  service.SetResult(std::string(xml));
}

}  // namespace testbed
