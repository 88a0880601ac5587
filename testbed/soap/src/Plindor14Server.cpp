/*
 * Plays a service with one operation, which saves nothing and returns the ToolAnswer set by the
 * test. The answer's flags decide how much of the response exists, from an empty one to a full
 * result.
 */
#include "soaptestbed/Plindor14Server.h"

#include "Plindor14Namespaces.h"
#include "plindor14srvH.h"

namespace soaptestbed {

Plindor14Server::Plindor14Server() : SoapTestServer(&plindor14srv::soap_serve, plindor14_ns::Table().Get()) {}

void Plindor14Server::SetAnswer(const ToolAnswer& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answer_ = answer;
}

ToolAnswer Plindor14Server::Answer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answer_;
}

}  // namespace soaptestbed

namespace plindor14srv {

int cs1__saveCaseResource(struct soap* soap, cs1__toolSaveCaseResourcesReq*, cs1__saveCaseResourceResponse& response) {
  int fault = SOAP_OK;
  auto* server = static_cast<soaptestbed::Plindor14Server*>(soaptestbed::Plindor14Server::Begin(soap, &fault));
  // Reading the answer before the fault check works because Begin returns the server even when it
  // sets a fault.
  const soaptestbed::ToolAnswer a = server->Answer();
  // Without withReturn the fault value is still SOAP_OK, so the client gets a successful response
  // whose return_ was not filled.
  if (fault != SOAP_OK || !a.withReturn) return fault;
  response.return_ = soap_new_cs1__saveCaseResourceResp(soap);
  response.return_->resourceId = 77;
  if (a.withResult) {
    response.return_->result = soap_new_cs1__result(soap);
    response.return_->result->resultCode = a.resultCode;
    response.return_->result->resultMsg = server->Keep(a.resultMsg);
  }
  return SOAP_OK;
}

}  // namespace plindor14srv
