/*
 * Plays a token and login service whose operations ignore their input and let
 * TextResultServer::Answer fill the response. Document builds the XML text that a test can use as
 * such an answer.
 */
#include "soaptestbed/PellwickServer.h"

#include "PellwickNamespaces.h"
#include "pellwicksrvH.h"

namespace soaptestbed {

PellwickServer::PellwickServer() : TextResultServer(&pellwicksrv::soap_serve, pellwick_ns::Table().Get()) {}

namespace {

// Works one character at a time, so the ampersand of an added entity is not escaped again. A
// greater-than sign or an apostrophe may stand as it is inside a double-quoted attribute.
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

// Null code leaves out the head and null row leaves out the rows, while an empty row still gives
// one row element without attributes. Only the values are escaped; code and the field names go in
// unchanged.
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

int cs1__applyToken(struct soap* soap, std::string*, cs1__applyTokenResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.return_);
}

int cs1__loginBySt(struct soap* soap, std::string*, cs1__loginByStResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.return_);
}

int cs1__verifyToken(struct soap* soap, std::string*, cs1__verifyTokenResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.return_);
}

}  // namespace pellwicksrv
