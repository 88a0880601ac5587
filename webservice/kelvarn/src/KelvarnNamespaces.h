// Target namespace of the application-system service, a setting. The
// testbed's server binds the same table.
#pragma once

#include <soapframe/SoapSettings.h>

namespace kelvarn_ns {

constexpr const char* kServicePath = "/brovisk-web/services/remoteAppSystemService";

inline const soapframe::NamespaceTable& Table() {
  static const soapframe::NamespaceTable table{
      {"cs1", "KAVREL_NS_KELVARN_APPSYSTEM", "http://app.service.brovisk.com/"},
  };
  return table;
}

}  // namespace kelvarn_ns
