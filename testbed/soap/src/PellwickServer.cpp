#include "soaptestbed/PellwickServer.h"

#include "PellwickNamespaces.h"
#include "pellwicksrvH.h"

namespace soaptestbed {

PellwickServer::PellwickServer() : SoapTestServer(&pellwicksrv::soap_serve, pellwick_ns::Table().Get()) {}

void PellwickServer::SetResult(std::optional<std::string> result) {
  std::lock_guard<std::mutex> lock(mutex_);
  result_ = std::move(result);
}

std::optional<std::string> PellwickServer::Result() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

namespace {

std::string Escaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string PellwickServer::Document(const char* code, const Fields* row, bool withTable) {
  std::string doc;
  if (code != nullptr) doc += std::string("<head><result result_code=\"") + code + "\"/></head>";
  if (row != nullptr) {
    doc += "<rows><row";
    for (const auto& [name, value] : *row) doc += " " + name + "=\"" + Escaped(value) + "\"";
    doc += "/></rows>";
  }
  return withTable ? "<table>" + doc + "</table>" : doc;
}

}  // namespace soaptestbed

namespace pellwicksrv {

namespace {

int Answer(struct soap* soap, std::string*& out) {
  int fault = SOAP_OK;
  auto* server = static_cast<soaptestbed::PellwickServer*>(soaptestbed::PellwickServer::Begin(soap, &fault));
  const auto result = server->Result();
  if (fault != SOAP_OK) return fault;
  if (result) out = server->Keep(*result);
  return SOAP_OK;
}

}  // namespace

int cs1__applyToken(struct soap* soap, std::string*, cs1__applyTokenResponse& r) { return Answer(soap, r.return_); }
int cs1__loginBySt(struct soap* soap, std::string*, cs1__loginByStResponse& r) { return Answer(soap, r.return_); }
int cs1__verifyToken(struct soap* soap, std::string*, cs1__verifyTokenResponse& r) { return Answer(soap, r.return_); }

}  // namespace pellwicksrv
