// The call context of one request to the recording manager's NVR service
// (manual recording, pre-recording, backup): the generated SOAP 1.2 proxy
// with the endpoint and https flag of that call.
#pragma once

#include <string>

#include "halvnvrnvrSoap12Proxy.h"

namespace storesvc {

class IOperBase;

class NvrRecordContext {
 public:
  NvrRecordContext();
  ~NvrRecordContext();
  NvrRecordContext(const NvrRecordContext&) = delete;
  NvrRecordContext& operator=(const NvrRecordContext&) = delete;

  void applySettings(const IOperBase& settings);
  // The fault string of the failed call's answer, or empty.
  std::string lastFaultText() const;

  halvnvr::nvrSoap12Proxy proxy;
  std::string endpointText;
  bool https = false;
};

const struct Namespace* nvrRecordNamespaces();

}  // namespace storesvc
