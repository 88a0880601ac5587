// One request to a recording service on a context of its own: the handle's
// settings, scheme, TLS and endpoint, then the caller's request and call.
#pragma once

#include <string>

#include "../../search/src/SearchCallFrame.h"
#include "halvmanualH.h"
#include "storesvc/RecordServiceContext.h"

namespace storesvc {

// `send` gets the prepared context and gives the code; -1 when TLS cannot
// be set up (nothing sent). After a failure `faultText`, when given, holds
// the fault string of the answer or is emptied.
template <class Proxy, class Send>
int callRecordService(const IOperBase& settings, const struct Namespace* ns, const std::string& ip, int port,
                      const char* path, const char* fn, std::string* faultText, Send send) {
  RecordServiceContext<Proxy> c(ns);
  c.applySettings(settings);
  int rc = -1;
  if (prepareEndpoint(c.proxy.soap, c.https, ip, port, path, c.endpointText, fn)) {
    c.proxy.soap_endpoint = c.endpointText.c_str();
    rc = send(c);
  }
  if (rc != 0 && faultText != nullptr) *faultText = c.lastFaultText();
  return rc;
}

// A request text of the services generated with the "halvmanual" prefix, in
// the runtime's memory, converted to UTF-8; NULL when memory is short.
inline std::string* manualText(struct soap* soap, const std::string& gbk) {
  std::string* text = halvmanual::soap_new_std__string(soap);
  if (text != nullptr) *text = gbkToUtf8(gbk);
  return text;
}

}  // namespace storesvc
