// One request to a recording service on a context of its own: the handle's
// settings, scheme, TLS and endpoint, then the caller's request and call.
#pragma once

#include <string>

#include "../../search/src/SearchCallFrame.h"
#include "AddressCheck.h"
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

// The pass-back families' frame: the time-out line, an address that is not
// a host refused (-3, error text emptied), then `callRecordService` with the
// handle's error text replaced after every failure.
template <class Proxy, class Handle, class Send>
int passBackCall(Handle& h, const struct Namespace* ns, const char* path, const std::string& ip, int port,
                 const char* fn, Send send) {
  HALV_LOG(MIRREL_DETAIL, fn, "linkType=%d, connectTimeOut=%d, sendTimeOut=%d, recvTimeOut=%d", h.linkType,
           h.connectTimeOut, h.sendTimeOut, h.recvTimeOut);
  if (hostRefused(ip, fn)) {
    h.errorText.clear();
    return -3;
  }
  return callRecordService<Proxy>(h, ns, ip, port, path, fn, &h.errorText, send);
}

// The failure line of a pass-back call and its code: -2 for the transport
// errors 27 to 29, else -1.
inline int passBackCallFailed(struct soap* soap, const char* fn, const char* operation, const std::string& ip,
                              int port, int rc) {
  HALV_LOG_ERR(fn, rc, "%s return fail, drumtalIp=%s, drumtalPort=%d, soaperror=%d", operation, ip.c_str(), port,
               soap->error);
  return soap->error >= 27 && soap->error <= 29 ? -2 : -1;
}

// A request text of the services generated with the "halvmanual" prefix, in
// the runtime's memory, converted to UTF-8; NULL when memory is short.
inline std::string* manualText(struct soap* soap, const std::string& gbk) {
  std::string* text = halvmanual::soap_new_std__string(soap);
  if (text != nullptr) *text = gbkToUtf8(gbk);
  return text;
}

}  // namespace storesvc
