/*
 * Plays a service with a save and a log operation that share one configurable ToolAnswer. Both go
 * through the Reply template, which works for any record type with a result member.
 */
#include "soaptestbed/PlindorServer.h"

#include "PlindorNamespaces.h"
#include "plindorsrvH.h"

namespace soaptestbed {

PlindorServer::PlindorServer() : SoapTestServer(&plindorsrv::soap_serve, plindor_ns::Table().Get()) {}

void PlindorServer::SetAnswer(const ToolAnswer& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answer_ = answer;
}

// Copies the whole answer under the lock, so Reply does not mix fields from two SetAnswer calls.
ToolAnswer PlindorServer::Answer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answer_;
}

}  // namespace soaptestbed

namespace plindorsrv {

namespace {

// Fills `out` (a tool answer record) as the test asked.
template <typename Record>
int Reply(struct soap* soap, Record* (*make)(struct soap*, int), Record*& out) {
  int fault = SOAP_OK;
  auto* server = static_cast<soaptestbed::PlindorServer*>(soaptestbed::PlindorServer::Begin(soap, &fault));
  const soaptestbed::ToolAnswer a = server->Answer();
  if (fault != SOAP_OK || !a.withReturn) return fault;
  // The default argument of the soap_new functions is lost through a function pointer, so -1 is
  // passed by hand; it asks for a single object, not an array.
  out = make(soap, -1);
  if (a.withResult) {
    out->result = soap_new_cs1__result(soap);
    out->result->resultCode = a.resultCode;
    // The message must outlive this function, because the response is written after it returns;
    // Keep stores a copy in the server and gives back its address.
    out->result->resultMsg = server->Keep(a.resultMsg);
  }
  return SOAP_OK;
}

}  // namespace

int cs1__save(struct soap* soap, std::string*, cs1__saveResponse& response) {
  return Reply(soap, &soap_new_cs1__toolResp, response.return_);
}

int cs1__log(struct soap* soap, cs1__logReq*, cs1__logResponse& response) {
  return Reply(soap, &soap_new_cs1__logResp, response.return_);
}

}  // namespace plindorsrv
