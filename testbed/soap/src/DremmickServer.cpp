#include "soaptestbed/DremmickServer.h"

#include "DremmickNamespaces.h"
#include "dremmicksrvH.h"

namespace soaptestbed {

DremmickServer::DremmickServer() : SoapTestServer(&dremmicksrv::soap_serve, dremmick_ns::Table().Get()) {}

void DremmickServer::SetResult(std::optional<std::string> result) {
  std::lock_guard<std::mutex> lock(mutex_);
  result_ = std::move(result);
}

std::optional<std::string> DremmickServer::Result() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

}  // namespace soaptestbed

namespace dremmicksrv {

int cs1__findDynRes(struct soap* soap, cs1__userPriv*, cs1__param4DynRes*, cs1__findDynResResponse& response) {
  int fault = SOAP_OK;
  auto* server = static_cast<soaptestbed::DremmickServer*>(soaptestbed::DremmickServer::Begin(soap, &fault));
  const auto result = server->Result();
  if (fault != SOAP_OK) return fault;
  if (result) response.return_ = server->Keep(*result);
  return SOAP_OK;
}

}  // namespace dremmicksrv
