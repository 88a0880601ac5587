#include "soaptestbed/GemmrothServer.h"

#include "GemmrothNamespaces.h"
#include "gemmrothsrvH.h"

namespace soaptestbed {

GemmrothServer::GemmrothServer() : TextResultServer(&gemmrothsrv::soap_serve, gemmroth_ns::Table().Get()) {}

}  // namespace soaptestbed

namespace gemmrothsrv {

int cs2__getStreamServiceByCameraIndexCodes(struct soap* soap, std::string*, int, std::string*, LONG64,
                                            cs2__getStreamServiceByCameraIndexCodesResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.return_);
}

int cs2__getDrumtalServiceByCameraIndexCodes(struct soap* soap, std::string*, std::string*, LONG64, std::string*, int,
                                             cs2__getDrumtalServiceByCameraIndexCodesResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.return_);
}

int cs2__getResourceList(struct soap* soap, std::string*, std::string*, LONG64, cs2__getResourceListResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.return_);
}

int cs2__getPtzInfos(struct soap* soap, std::string*, std::string*, int, cs2__getPtzInfosResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.return_);
}

int cs2__savePresetInfo(struct soap* soap, std::string*, std::string*, int, std::string*, int,
                        cs2__savePresetInfoResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.return_);
}

}  // namespace gemmrothsrv
