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

// The bounds every call of the library keeps besides the handle's per-step
// time-outs (which may be 0, no time-out): the whole sending or receiving
// of one message, so that a peer trickling its answer byte by byte, each
// within the step time-out, is still cut off; and the size of an answer,
// checked as it is read, so that none larger is read whole, let alone
// converted. Settings (environment), read for each call:
//   KAVREL_STORESVC_TRANSFER_TIMEOUT   seconds, default 60: twice the search
//                                      handle's default receive step, so a
//                                      slow server the steps allow is not cut
//   KAVREL_STORESVC_MAX_ANSWER_BYTES   bytes, default 16777216 (16 MiB)
// A value that is not a whole number above 0 leaves the default. A call cut
// off by either fails like any call whose answer broke off.
constexpr const char* kTransferTimeoutSetting = "KAVREL_STORESVC_TRANSFER_TIMEOUT";
constexpr const char* kMaxAnswerSetting = "KAVREL_STORESVC_MAX_ANSWER_BYTES";
constexpr int kDefaultTransferTimeoutSeconds = 60;
constexpr unsigned long long kDefaultMaxAnswerBytes = 16ull * 1024 * 1024;
void applyCallBounds(struct soap* soap);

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
