/*
 * Shared steps around one SOAP call: prepare TLS and address, allocate request texts, then judge
 * the outcome. Preparation must succeed before the call is made, and the call's result then goes
 * to finishText, which hands failures to callFailed. Texts are converted from code page 936 to
 * UTF-8 on the way out and back on the way in.
 */
#include "SearchCallFrame.h"

#include "storesvc/FaultDetail.h"
#include "storesvc/SearchSoapContext.h"

namespace storesvc {

bool prepareEndpoint(struct soap* soap, bool https, const std::string& ip, int port, const char* path,
                     std::string& endpoint, const char* fn, FrameCodes codes) {
  const std::string portText = std::to_string(port);
  // TLS comes first, so on failure `endpoint` is not written and the caller must not send.
  if (https && !setUpTlsClient(soap)) {
    HALV_LOG_ERR(fn, codes.tls, "soap_ssl_client_context fail, ip=%s, port=%d", ip.c_str(), port);
    return false;
  }
  endpoint = urlScheme(https) + ip + ":" + portText + path;
  return true;
}

bool prepareSearch(SearchSoapContext& c, const std::string& ip, int port, const char* fn, FrameCodes codes) {
  if (!prepareEndpoint(c.proxy.soap, c.https, ip, port, "/drumtal/searchsoap", c.endpoint, fn, codes)) return false;
  // The proxy borrows this pointer: `c.endpoint` must stay alive and unchanged until the call has
  // ended.
  c.proxy.soap_endpoint = c.endpoint.c_str();
  return true;
}

std::string* soapText(struct soap* soap, const std::string& gbk) {
  // The string belongs to the soap context, which frees it in its own cleanup; callers must not
  // delete it. Null means the allocation failed.
  std::string* text = halvsearch::soap_new_std__string(soap);
  if (text != nullptr) *text = gbkToUtf8(gbk);
  return text;
}

// `code` appears in the log line alone; the return value is -1 whatever it is.
int allocationFailed(const char* fn, const char* part, int code) {
  HALV_LOG_ERR(fn, code, "%s == NULL, soap_new fail", part);
  return -1;
}

int callFailed(struct soap* soap, const char* fn, const std::string& id, int rc, bool detailed) {
  // Copied before the fault accessors run on the same context, so the log line and the result
  // below rest on one value.
  const int error = soap->error;
  if (detailed) {
    const char* detail = soap_fault_detail(soap);
    const char* reason = soap_fault_string(soap);
    HALV_LOG_ERR(fn, -1,
                 "call fail, ret=%d, guid=%s, soap error=%d, recv_timeout=%d, send_timeout=%d, connect_timeout=%d, "
                 "faultcode=%d, faultstring=%s",
                 rc, id.c_str(), error, soap->recv_timeout, soap->send_timeout, soap->connect_timeout,
                 parseFaultCode(detail), reason != nullptr ? reason : "");
  } else {
    HALV_LOG_ERR(fn, -1, "call fail, ret=%d, guid=%s, soap error=%d", rc, id.c_str(), error);
  }
  // Separates transport errors from the rest: SOAP_TCP_ERROR gives -2, while a SOAP fault or
  // SOAP_EOF gives -1.
  return error == SOAP_UDP_ERROR || error == SOAP_TCP_ERROR || error == SOAP_HTTP_ERROR ? -2 : -1;
}

int finishText(struct soap* soap, const char* fn, const std::string& id, int rc, const std::string* result,
               std::string& out, bool detailed) {
  // The call's code is judged before the result pointer, since a failed call may leave no result.
  // `out` is written just on success.
  if (rc != SOAP_OK) return callFailed(soap, fn, id, rc, detailed);
  if (result == nullptr) {
    HALV_LOG_ERR(fn, -1, "result == NULL, guid=%s", id.c_str());
    return -1;
  }
  out = utf8ToGbk(*result);
  HALV_LOG(MIRREL_DETAIL, fn, "sucessful, guid=%s", id.c_str());
  return 0;
}

}  // namespace storesvc
