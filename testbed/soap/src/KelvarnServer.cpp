/*
 * Serves application server look-ups from four values that a test sets: a domain code, two server
 * lists and one stream server. The setters and getters share one mutex, and each handler works on
 * the copy its getter returns. ToService then builds the wire record from the named fields of an
 * AppServer. An unset value is answered by kind: a missing list is a fault, while a missing domain
 * code or stream server is a successful answer without a return value.
 */
#include "soaptestbed/KelvarnServer.h"

#include "KelvarnNamespaces.h"
#include "kelvarnsrvH.h"

namespace soaptestbed {

KelvarnServer::KelvarnServer() : SoapTestServer(&kelvarnsrv::soap_serve, kelvarn_ns::Table().Get()) {}

void KelvarnServer::SetDomainCode(std::optional<std::string> code) {
  std::lock_guard<std::mutex> lock(mutex_);
  domainCode_ = std::move(code);
}

// nullopt and an empty list differ: the first makes the operation answer with a fault, the second
// gives a successful answer with no servers.
void KelvarnServer::SetServersWithExtField(std::optional<std::vector<AppServer>> servers) {
  std::lock_guard<std::mutex> lock(mutex_);
  withExt_ = std::move(servers);
}

void KelvarnServer::SetServers(std::optional<std::vector<AppServer>> servers) {
  std::lock_guard<std::mutex> lock(mutex_);
  plain_ = std::move(servers);
}

void KelvarnServer::SetStreamServer(std::optional<AppServer> server) {
  std::lock_guard<std::mutex> lock(mutex_);
  stream_ = std::move(server);
}

std::optional<std::string> KelvarnServer::DomainCode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return domainCode_;
}

// Returned by value, so the handler can go on reading its list after the lock is released, even if
// a test sets another one meanwhile.
std::optional<std::vector<AppServer>> KelvarnServer::ServersWithExtField() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return withExt_;
}

std::optional<std::vector<AppServer>> KelvarnServer::Servers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return plain_;
}

std::optional<AppServer> KelvarnServer::StreamServer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stream_;
}

}  // namespace soaptestbed

namespace kelvarnsrv {

using soaptestbed::AppServer;
using soaptestbed::KelvarnServer;

namespace {

// A field that is not set yields null rather than 0, so the answer can tell an absent status from
// a status of 0. The soap context owns the int.
int* IntOrNull(struct soap* soap, const soaptestbed::Fields& f, const char* name) {
  if (f.find(name) == f.end()) return nullptr;
  int* value = soap_new_int(soap);
  *value = KelvarnServer::Int(f, name);
  return value;
}

// Builds one wire record by value. The string and time members come from the server's field
// helpers, and status and persist go through IntOrNull.
cs1__appService ToService(KelvarnServer* server, struct soap* soap, const AppServer& in, bool withExt) {
  cs1__appService s;
  const soaptestbed::Fields& f = in.fields;
  s.code = server->Text(f, "code");
  s.appCode = server->Text(f, "appCode");
  s.domainCode = server->Text(f, "domainCode");
  s.ip = server->Text(f, "ip");
  s.serverPort = server->Text(f, "serverPort");
  s.httpPort = server->Text(f, "httpPort");
  s.protocol = server->Text(f, "protocol");
  s.status = IntOrNull(soap, f, "status");
  s.persist = IntOrNull(soap, f, "persist");
  s.remark = server->Text(f, "remark");
  s.createTime = server->Time(f, "createTime");
  s.updateTime = server->Time(f, "updateTime");
  s.appTypeCode = server->Text(f, "appTypeCode");
  s.appName = server->Text(f, "appName");
  if (withExt) {
    // Created even when in.ext is empty: the caller then gets an extField without entries, unlike
    // the operations that pass withExt false and leave extField unset.
    s.extField = soap_new_cs1__extField(soap);
    for (const auto& [key, value] : in.ext) {
      cs1__entrys e;
      e.key = server->Keep(key);
      e.value = server->Keep(value);
      s.extField->entrys.push_back(e);
    }
  }
  return s;
}

}  // namespace

int cs1__findAppDomainCode(struct soap* soap, std::string*, cs1__findAppDomainCodeResponse& response) {
  int fault = SOAP_OK;
  auto* server = static_cast<KelvarnServer*>(KelvarnServer::Begin(soap, &fault));
  const auto code = server->DomainCode();
  if (fault != SOAP_OK) return fault;
  if (code) response.return_ = server->Keep(*code);
  return SOAP_OK;
}

int cs1__findAllAppServiceWithExtField(struct soap* soap, std::string*,
                                       cs1__findAllAppServiceWithExtFieldResponse& response) {
  int fault = SOAP_OK;
  auto* server = static_cast<KelvarnServer*>(KelvarnServer::Begin(soap, &fault));
  const auto servers = server->ServersWithExtField();
  if (fault != SOAP_OK) return fault;
  // A null list plays a server that lacks this operation, so a client's fallback to the plain list
  // can be exercised.
  if (!servers) return soap_receiver_fault(soap, "no such operation", nullptr);
  for (const AppServer& s : *servers) response.return_.push_back(ToService(server, soap, s, true));
  return SOAP_OK;
}

int cs1__findAppServiceByDomainCode(struct soap* soap, std::string*, cs1__findAppServiceByDomainCodeResponse& response) {
  int fault = SOAP_OK;
  auto* server = static_cast<KelvarnServer*>(KelvarnServer::Begin(soap, &fault));
  const auto servers = server->Servers();
  if (fault != SOAP_OK) return fault;
  if (!servers) return soap_receiver_fault(soap, "no such operation", nullptr);
  for (const AppServer& s : *servers) response.return_.push_back(ToService(server, soap, s, false));
  return SOAP_OK;
}

int cs1__findStreamAppService(struct soap* soap, std::string*, std::string*, std::string*,
                              cs1__findStreamAppServiceResponse& response) {
  int fault = SOAP_OK;
  auto* server = static_cast<KelvarnServer*>(KelvarnServer::Begin(soap, &fault));
  const auto stream = server->StreamServer();
  if (fault != SOAP_OK) return fault;
  if (stream) {
    // This response holds a pointer, unlike the list responses that hold records by value, so the
    // record needs its own allocation in the soap context.
    response.return_ = soap_new_cs1__appService(soap);
    *response.return_ = ToService(server, soap, *stream, false);
  }
  return SOAP_OK;
}

}  // namespace kelvarnsrv
