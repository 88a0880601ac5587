/*
 * Answers findDynRes with a text chosen per index code. The callback held by the server goes
 * first; the fixed result text fills in when there is no callback, no index code or no text from
 * the callback. With neither, the call succeeds and the return field is not set.
 */
#include "soaptestbed/DremmickServer.h"

#include "DremmickNamespaces.h"
#include "dremmicksrvH.h"

namespace soaptestbed {

DremmickServer::DremmickServer() : TextResultServer(&dremmicksrv::soap_serve, dremmick_ns::Table().Get()) {}

int DremmickServer::AnswerSearch(struct soap* soap, const std::string* indexCode, std::string*& out) {
  int fault = SOAP_OK;
  auto* server = static_cast<DremmickServer*>(Begin(soap, &fault));
  if (fault != SOAP_OK) return fault;
  Answerer answerer;
  {
    // The callback is copied under the lock and called after it is released, so a slow callback,
    // or one that calls back into the server, does not run with mutex_ held.
    std::lock_guard<std::mutex> lock(server->mutex_);
    answerer = server->answerer_;
  }
  std::optional<std::string> text;
  if (answerer && indexCode != nullptr) text = answerer(*indexCode);
  if (!text) text = server->Result();
  if (text) out = server->Keep(*text);
  return SOAP_OK;
}

}  // namespace soaptestbed

namespace dremmicksrv {

int cs1__findDynRes(struct soap* soap, cs1__userPriv*, cs1__param4DynRes* param, cs1__findDynResResponse& response) {
  return soaptestbed::DremmickServer::AnswerSearch(soap, param ? param->originalIndexcode : nullptr, response.return_);
}

}  // namespace dremmicksrv
