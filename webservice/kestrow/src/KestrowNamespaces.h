// Target namespace of the operation-log service, a setting. The testbed's
// server binds the same table.
#pragma once

#include <soapframe/SoapSettings.h>

namespace kestrow_ns {

constexpr const char* kServicePath = "/brovisk-web/services/remoteOperLogService";

inline const soapframe::NamespaceTable& Table() {
  static const soapframe::NamespaceTable table{
      {"cs1", "KAVREL_NS_KESTROW_OPERLOG", "http://operlog.service.brovisk.com/"},
  };
  return table;
}

}  // namespace kestrow_ns
