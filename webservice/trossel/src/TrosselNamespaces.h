// Target namespaces of the two services, each a setting. The testbed's
// servers bind the same table.
#pragma once

#include <soapframe/SoapSettings.h>

namespace trossel_ns {

constexpr const char* kUserServicePath = "/brovisk-web/services/remoteUserService";
constexpr const char* kUserAuthServicePath = "/brovisk-web/services/userAuthWebService";

inline const soapframe::NamespaceTable& Table() {
  static const soapframe::NamespaceTable table{
      {"cs1", "KAVREL_NS_TROSSEL_USER", "http://user.service.brovisk.com/"},
      {"cs2", "KAVREL_NS_TROSSEL_USERAUTH", "http://auth.service.brovisk.com/"},
  };
  return table;
}

}  // namespace trossel_ns
