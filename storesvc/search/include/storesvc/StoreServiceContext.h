// The call context of one unified storage-service request: the generated
// SOAP 1.2 proxy with the endpoint, the https flag and the fault string of
// that call. Built on the handle's stack and destroyed after the one call.
#pragma once

#include <string>

#include "halvstorestoreserviceSoap12Proxy.h"

namespace storesvc {

class IOperBase;

class StoreServiceContext {
 public:
  StoreServiceContext();
  ~StoreServiceContext();
  StoreServiceContext(const StoreServiceContext&) = delete;
  StoreServiceContext& operator=(const StoreServiceContext&) = delete;

  // Modes (UTF-8, keep-alive for linkType 1), time-outs and https of the handle.
  void setExcuteTimeOut(const IOperBase& settings);

  halvstore::storeserviceSoap12Proxy proxy;
  std::string endpointText;
  bool https = false;
  // The fault string the server answered to the failed call, or empty.
  std::string errorText;
};

// The namespace table of the storage service, in the order the peers expect.
const struct Namespace* storeserviceNamespaces();

}  // namespace storesvc
