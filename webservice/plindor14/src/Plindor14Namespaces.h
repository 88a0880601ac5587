// Target namespace of the tool service, a setting. The testbed's server
// binds the same table.
#pragma once

#include <soapframe/SoapSettings.h>

namespace plindor14_ns {

constexpr const char* kServicePath = "/ketmo/services/toolService";

inline const soapframe::NamespaceTable& Table() {
  static const soapframe::NamespaceTable table{
      {"cs1", "KAVREL_NS_PLINDOR14_TOOL", "http://tool.service.brovisk.com/"},
  };
  return table;
}

}  // namespace plindor14_ns
