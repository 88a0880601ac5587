#include "soaptestbed/KestrowServer.h"

#include "KestrowNamespaces.h"
#include "kestrowsrvH.h"

namespace soaptestbed {

KestrowServer::KestrowServer() : SoapTestServer(&kestrowsrv::soap_serve, kestrow_ns::Table().Get()) {}

void KestrowServer::SetResult(std::optional<std::string> result) {
  std::lock_guard<std::mutex> lock(mutex_);
  result_ = std::move(result);
}

std::optional<std::string> KestrowServer::Result() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

}  // namespace soaptestbed

namespace kestrowsrv {

int cs1__save(struct soap* soap, cs1__operationLog*, cs1__saveResponse& response) {
  int fault = SOAP_OK;
  auto* server = static_cast<soaptestbed::KestrowServer*>(soaptestbed::KestrowServer::Begin(soap, &fault));
  const auto result = server->Result();
  if (fault != SOAP_OK) return fault;
  if (result) response.return_ = server->Keep(*result);
  return SOAP_OK;
}

}  // namespace kestrowsrv
