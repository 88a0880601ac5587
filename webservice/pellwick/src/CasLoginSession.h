// The session holder of the single-sign-on exports: the SOAP session of
// every export plus what the web-form login scrapes from the login page.
// Lives for one export call.
#pragma once

#include <soapframe/SoapSession.h>

#include <string>

namespace pellwick {

class CasLoginSession : public soapframe::SoapSession {
 public:
  explicit CasLoginSession(const Namespace* namespaces) : soapframe::SoapSession(namespaces) {}

  void Clear() {
    cookie.clear();
    lt.clear();
    execution.clear();
    codeId.clear();
    vcode.clear();
    reserved.clear();
    imageCodeId.clear();
  }

  std::string cookie;  // "NAME=value" of the session cookie
  std::string lt;
  std::string execution;
  std::string codeId;
  std::string vcode;
  std::string reserved;  // stays empty
  std::string imageCodeId;  // sent empty
};

}  // namespace pellwick
