// Target namespace of the single-sign-on service, a setting. The testbed's
// server binds the same table.
#pragma once

#include <soapframe/SoapSettings.h>

namespace pellwick_ns {

constexpr const char* kServicePath = "/cas/services/remoteSsoService";

inline const soapframe::NamespaceTable& Table() {
  static const soapframe::NamespaceTable table{
      {"cs1", "KAVREL_NS_PELLWICK_SSO", "http://sso.service.brovisk.com/"},
  };
  return table;
}

}  // namespace pellwick_ns
