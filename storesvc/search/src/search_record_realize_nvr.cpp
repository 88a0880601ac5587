// The record query of a PC-based NVR's own recorder search service.
#include <sys/socket.h>

#include "SearchCallFrame.h"
#include "halvnvrsearchnvrsearchSoap12Proxy.h"
#include "storesvc/search_record_realize.h"

namespace storesvc {

namespace {

using namespace halvnvrsearch;

// Fixed for this service: the handle's settings do not apply.
constexpr int kNvrRecvTimeout = 30;
constexpr int kNvrSendTimeout = 10;
constexpr int kNvrConnectTimeout = 10;

std::string* nvrText(struct soap* soap, const std::string& gbk) {
  std::string* text = halvnvrsearch::soap_new_std__string(soap);
  if (text != nullptr) *text = gbkToUtf8(gbk);
  return text;
}

nvrsearch__QueryInfo* newNvrQueryInfo(struct soap* soap, const query_record_param& p) {
  auto* q = soap_new_nvrsearch__QueryInfo(soap);
  if (q == nullptr) return nullptr;
  q->planGuid = nvrText(soap, p.Guid);
  q->domainId = nvrText(soap, std::to_string(p.NetZoneID));
  q->startTime = static_cast<time_t>(p.BeginTime);
  q->endTime = static_cast<time_t>(p.EndTime);
  q->recTypeArray = fillTypeArray(soap_new_nvrsearch__ArrayOfUnsignedInt(soap), p.RecTypes);
  return q->planGuid == nullptr || q->domainId == nullptr || q->recTypeArray == nullptr ? nullptr : q;
}

}  // namespace

int search_record_realize::QueryidrectPcnvrRecordXML(Ctx& c, const Text& ip, int port, const query_record_param& p,
                                                     Text& out) {
  const char* fn = "search_record_realize::QueryidrectPcnvrRecordXML";
  halvnvrsearch::nvrsearchSoap12Proxy nvr(SOAP_C_UTFSTRING, SOAP_C_UTFSTRING);
  soap_set_namespaces(nvr.soap, nvrsearchNamespaces());
  nvr.soap->recv_timeout = kNvrRecvTimeout;
  nvr.soap->send_timeout = kNvrSendTimeout;
  nvr.soap->connect_timeout = kNvrConnectTimeout;
  nvr.soap->socket_flags = MSG_NOSIGNAL;
  std::string endpoint;
  if (!prepareEndpoint(nvr.soap, c.https, ip, port, "/nvr/clientsearch", endpoint, fn)) return -1;
  nvr.soap_endpoint = endpoint.c_str();
  nvrsearch__QueryInfo* q = newNvrQueryInfo(nvr.soap, p);
  if (q == nullptr) return allocationFailed(fn, "queryInfo");
  nvrsearch__QueryNvrRecordXmlResponse resp;
  int rc = nvr.QueryNvrRecordXml(q, resp);
  if (rc != SOAP_OK) {
    HALV_LOG_ERR(fn, rc, "nvr QueryNvrRecordXml return failed, guid=%s", p.Guid.c_str());
    const int error = nvr.soap->error;
    const char* reason = error == SOAP_CLI_FAULT || error == SOAP_SVR_FAULT || error == SOAP_FAULT
                             ? soap_fault_string(nvr.soap)
                             : nullptr;
    if (reason != nullptr) c.forwardedFault = reason;
    rc = -1;
  } else if (resp.QueryNvrRecordXmlResult == nullptr) {
    HALV_LOG_ERR(fn, kNoMemoryCode, "QueryNvrRecordXmlResult is NULL, guid=%s", p.Guid.c_str());
    rc = -1;
  } else {
    out = utf8ToGbk(*resp.QueryNvrRecordXmlResult);
    HALV_LOG(MIRREL_TRACE, fn,
             "QueryPcnvrRecordXML sucessful, nvrIp=%s, nvrPort=%d, cameraindexcode=%s, starttime=%lld, endtime=%lld",
             ip.c_str(), port, p.Guid.c_str(), static_cast<long long>(p.BeginTime),
             static_cast<long long>(p.EndTime));
  }
  return rc;
}

}  // namespace storesvc
