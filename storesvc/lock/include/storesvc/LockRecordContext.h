// The call context of one record-lock request: the generated SOAP 1.2 proxy
// with the endpoint and https flag of that call. Built on the handle's
// stack and destroyed, with everything the runtime allocated, after it.
#pragma once

#include <string>

#include "halvlocklockrecordSoap12Proxy.h"

namespace storesvc {

class IOperBase;

class LockRecordContext {
 public:
  LockRecordContext();
  ~LockRecordContext();
  LockRecordContext(const LockRecordContext&) = delete;
  LockRecordContext& operator=(const LockRecordContext&) = delete;

  // Modes (UTF-8, keep-alive for linkType 1), time-outs and https of the handle.
  void applySettings(const IOperBase& settings);
  // The fault string the runtime holds after a failed call, or empty.
  std::string lastFaultText() const;

  halvlock::lockrecordSoap12Proxy proxy;
  std::string endpointText;
  bool https = false;
};

// The namespace table of the lock service, in the order the peers expect.
const struct Namespace* lockrecordNamespaces();

}  // namespace storesvc
