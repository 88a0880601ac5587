// The call context of one search-service request: the generated SOAP 1.2
// proxy with the endpoint, https flag, modes and time-outs of that call.
// Built on the caller's stack, used for one request and destroyed with
// everything the runtime allocated for it.
#pragma once

#include <string>

#include "halvsearchsearchSoap12Proxy.h"

namespace storesvc {

class IOperBase;

class SearchSoapContext {
 public:
  SearchSoapContext();
  ~SearchSoapContext();
  SearchSoapContext(const SearchSoapContext&) = delete;
  SearchSoapContext& operator=(const SearchSoapContext&) = delete;

  // The handle's link mode, time-outs and https flag over the defaults.
  void applySettings(const IOperBase& settings);

  halvsearch::searchSoap12Proxy proxy;
  std::string endpoint;
  bool https = false;
  // The fault string of a request made on another context for this call
  // (the recorder search), reported in place of this proxy's own.
  std::string forwardedFault;
};

// The service namespace tables, in the order the peers expect them.
const struct Namespace* searchNamespaces();
const struct Namespace* nvrsearchNamespaces();

// The runtime's TLS client context on `soap`: the peer's chain and host name
// verified against the library's trust store (KAVREL_SOAP_CAFILE,
// KAVREL_SOAP_CAPATH; neither set: the system's store). False when it cannot
// be set up.
bool setUpTlsClient(struct soap* soap);

// UTF-8 modes (plus keep-alive for linkType 1) and the three time-outs of
// the handle on `soap`.
void applyHandleSettings(struct soap* soap, const IOperBase& settings);

// SOAP 1.2 envelope and encoding (1.1 answers match too), schema instance
// and schema: the first entries of every namespace table of the library.
#define HALV_NS_ENVELOPE                                                                                         \
  {"SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope", "http://schemas.xmlsoap.org/soap/envelope/", nullptr}, \
      {"SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding", "http://schemas.xmlsoap.org/soap/encoding/",        \
       nullptr},                                                                                                 \
      {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},    \
  {                                                                                                              \
    "xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr                          \
  }

// The https URL scheme or the plain one.
inline const char* urlScheme(bool https) { return https ? "https://" : "http://"; }

}  // namespace storesvc
