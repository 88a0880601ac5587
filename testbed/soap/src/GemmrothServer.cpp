#include "soaptestbed/GemmrothServer.h"

#include "GemmrothNamespaces.h"
#include "gemmrothsrvH.h"

namespace soaptestbed {

GemmrothServer::GemmrothServer() : SoapTestServer(&gemmrothsrv::soap_serve, gemmroth_ns::Table().Get()) {}

void GemmrothServer::SetResult(std::optional<std::string> result) {
  std::lock_guard<std::mutex> lock(mutex_);
  result_ = std::move(result);
}

std::optional<std::string> GemmrothServer::Result() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

}  // namespace soaptestbed

namespace gemmrothsrv {

namespace {

int Answer(struct soap* soap, std::string*& out) {
  int fault = SOAP_OK;
  auto* server = static_cast<soaptestbed::GemmrothServer*>(soaptestbed::GemmrothServer::Begin(soap, &fault));
  const auto result = server->Result();
  if (fault != SOAP_OK) return fault;
  if (result) out = server->Keep(*result);
  return SOAP_OK;
}

}  // namespace

int cs2__getStreamServiceByCameraIndexCodes(struct soap* soap, std::string*, int, std::string*, LONG64,
                                            cs2__getStreamServiceByCameraIndexCodesResponse& r) {
  return Answer(soap, r.return_);
}

int cs2__getDrumtalServiceByCameraIndexCodes(struct soap* soap, std::string*, std::string*, LONG64, std::string*, int,
                                             cs2__getDrumtalServiceByCameraIndexCodesResponse& r) {
  return Answer(soap, r.return_);
}

int cs2__getResourceList(struct soap* soap, std::string*, std::string*, LONG64, cs2__getResourceListResponse& r) {
  return Answer(soap, r.return_);
}

int cs2__getPtzInfos(struct soap* soap, std::string*, std::string*, int, cs2__getPtzInfosResponse& r) {
  return Answer(soap, r.return_);
}

int cs2__savePresetInfo(struct soap* soap, std::string*, std::string*, int, std::string*, int,
                        cs2__savePresetInfoResponse& r) {
  return Answer(soap, r.return_);
}

}  // namespace gemmrothsrv
