/*
 * Plays a SOAP service with two operations, one returning a user record and one returning
 * authorization codes. The test sets or clears each answer under mutex_, and the operation
 * functions copy it out before they build the response, so no lock is held meanwhile.
 */
#include "soaptestbed/TrosselServer.h"

#include "TrosselNamespaces.h"
#include "trosselsrvH.h"

namespace soaptestbed {

TrosselServer::TrosselServer() : SoapTestServer(&trosselsrv::soap_serve, trossel_ns::Table().Get()) {}

void TrosselServer::SetUser(std::optional<Fields> user) {
  std::lock_guard<std::mutex> lock(mutex_);
  user_ = std::move(user);
}

std::optional<Fields> TrosselServer::User() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return user_;
}

void TrosselServer::SetAuthCodes(std::optional<std::string> codes) {
  std::lock_guard<std::mutex> lock(mutex_);
  authCodes_ = std::move(codes);
}

std::optional<std::string> TrosselServer::AuthCodes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return authCodes_;
}

}  // namespace soaptestbed

namespace trosselsrv {

using soaptestbed::TrosselServer;

// Fills the user from the configured fields, looking each one up by its element name. The
// request's string argument is ignored.
int cs1__getUser(struct soap* soap, std::string*, cs1__getUserResponse& response) {
  int fault = SOAP_OK;
  auto* server = static_cast<TrosselServer*>(TrosselServer::Begin(soap, &fault));
  const auto user = server->User();
  // With no user set, fault is still SOAP_OK here, so the call succeeds with return_ untouched.
  if (fault != SOAP_OK || !user) return fault;
  auto* u = soap_new_cs1__user(soap);
  const soaptestbed::Fields& f = *user;
  u->code = server->Text(f, "code");
  u->deptIndexCode = server->Text(f, "deptIndexCode");
  u->id = server->Text(f, "id");
  u->name = server->Text(f, "name");
  u->orgIndexCode = server->Text(f, "orgIndexCode");
  u->pwd = server->Text(f, "pwd");
  u->realName = server->Text(f, "realName");
  u->createTime = server->Time(f, "createTime");
  u->status = TrosselServer::Int(f, "status");
  response.return_ = u;
  return SOAP_OK;
}

int cs2__findAuthCodes(struct soap* soap, std::string*, std::string*, cs2__loginInfo*,
                       cs2__findAuthCodesResponse& response) {
  int fault = SOAP_OK;
  auto* server = static_cast<TrosselServer*>(TrosselServer::Begin(soap, &fault));
  const auto codes = server->AuthCodes();
  if (fault != SOAP_OK) return fault;
  // Unset codes leave return_ untouched, while an empty string is still passed to Keep and
  // returned.
  if (codes) response.return_ = server->Keep(*codes);
  return SOAP_OK;
}

}  // namespace trosselsrv
