// Target namespaces of the video-management service, each a setting. The
// testbed's server binds the same table.
#pragma once

#include <soapframe/SoapSettings.h>

namespace gemmroth_ns {

constexpr const char* kServicePath = "/vms/services/CuService";

inline const soapframe::NamespaceTable& Table() {
  static const soapframe::NamespaceTable table{
      {"cs1", "KAVREL_NS_GEMMROTH_VMS", "http://ws.vms.brovisk.com/"},
      {"cs2", "KAVREL_NS_GEMMROTH_CU", "http://cu.ws.vms.brovisk.com/"},
  };
  return table;
}

}  // namespace gemmroth_ns
