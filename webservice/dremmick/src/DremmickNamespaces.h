// Target namespace of the resource service, a setting. The testbed's server
// binds the same table.
#pragma once

#include <soapframe/SoapSettings.h>

namespace dremmick_ns {

constexpr const char* kServicePath = "/brovisk-web/services/zembrikService";

inline const soapframe::NamespaceTable& Table() {
  static const soapframe::NamespaceTable table{
      {"cs1", "KAVREL_NS_DREMMICK_RESOURCE", "http://resource.service.brovisk.com/"},
  };
  return table;
}

}  // namespace dremmick_ns
