// The record query of a PC-based NVR's own recorder search service.
#include <sys/socket.h>

#include "RecorderQuery.h"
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

// Converts GBK text to UTF-8 in a string that belongs to the soap context, so callers do not
// delete it. Null means the allocation failed.
std::string* nvrText(struct soap* soap, const std::string& gbk) {
  std::string* text = halvnvrsearch::soap_new_std__string(soap);
  if (text != nullptr) *text = gbkToUtf8(gbk);
  return text;
}

// Builds the request inside the soap context. If one of the three parts is missing the whole query
// is refused with null, so a half-filled request is not sent.
nvrsearch__QueryInfo* newNvrQueryInfo(struct soap* soap, const RecorderQuery& p) {
  auto* q = soap_new_nvrsearch__QueryInfo(soap);
  if (q == nullptr) return nullptr;
  q->planGuid = nvrText(soap, p.planGuid);
  q->domainId = nvrText(soap, std::to_string(p.netzone));
  q->startTime = static_cast<time_t>(p.begin);
  q->endTime = static_cast<time_t>(p.end);
  q->recTypeArray = soap_new_nvrsearch__ArrayOfUnsignedInt(soap);
  if (q->recTypeArray != nullptr) q->recTypeArray->unsignedInt = p.recTypes;
  return q->planGuid == nullptr || q->domainId == nullptr || q->recTypeArray == nullptr ? nullptr : q;
}

// True when the error code stands for a SOAP fault in the reply, the case in which there is a
// fault string to pass on.
bool answeredFault(int error) { return error == SOAP_CLI_FAULT || error == SOAP_SVR_FAULT || error == SOAP_FAULT; }

}  // namespace

// Shared by search_record_realize and storeservice_realize. It reports through outcome and leaves
// return codes to them; callResult, soapError and fault describe a failed call.
RecorderAnswer runRecorderQuery(bool https, const std::string& ip, int port, const RecorderQuery& query,
                                const char* fn, const IOperBase* settings) {
  RecorderAnswer answer;
  nvrsearchSoap12Proxy nvr(SOAP_C_UTFSTRING, SOAP_C_UTFSTRING);
  soap_set_namespaces(nvr.soap, nvrsearchNamespaces());
  nvr.soap->recv_timeout = kNvrRecvTimeout;
  nvr.soap->send_timeout = kNvrSendTimeout;
  nvr.soap->connect_timeout = kNvrConnectTimeout;
  applyCallBounds(nvr.soap);
  // Without this flag a write to a connection the peer has closed raises SIGPIPE, which by default
  // ends the process.
  nvr.soap->socket_flags = MSG_NOSIGNAL;
  // Runs after the fixed timeouts, so whatever the settings assign replaces them.
  if (settings != nullptr) applyHandleSettings(nvr.soap, *settings);
  std::string endpoint;
  if (!prepareEndpoint(nvr.soap, https, ip, port, "/nvr/clientsearch", endpoint, fn)) {
    answer.outcome = RecorderAnswer::tlsFailed;
    return answer;
  }
  // The proxy keeps just the pointer, so endpoint has to stay alive and unchanged until the call
  // returns.
  nvr.soap_endpoint = endpoint.c_str();
  nvrsearch__QueryInfo* q = newNvrQueryInfo(nvr.soap, query);
  if (q == nullptr) {
    allocationFailed(fn, "queryInfo");
    answer.outcome = RecorderAnswer::noMemory;
    return answer;
  }
  nvrsearch__QueryNvrRecordXmlResponse resp;
  answer.callResult = nvr.QueryNvrRecordXml(q, resp);
  if (answer.callResult != SOAP_OK) {
    answer.soapError = nvr.soap->error;
    const char* reason = answeredFault(answer.soapError) ? soap_fault_string(nvr.soap) : nullptr;
    if (reason != nullptr) answer.fault = reason;
    answer.outcome = RecorderAnswer::callFailed;
  } else if (resp.QueryNvrRecordXmlResult == nullptr) {
    // The call can succeed and still carry no result string; it gets its own outcome because there
    // is nothing to dereference.
    answer.outcome = RecorderAnswer::noResult;
  } else {
    // Copied and converted here because the response does not outlive this function.
    answer.result = utf8ToGbk(*resp.QueryNvrRecordXmlResult);
    answer.outcome = RecorderAnswer::ok;
  }
  return answer;
}

int search_record_realize::QueryidrectPcnvrRecordXML(Ctx& c, const Text& ip, int port, const query_record_param& p,
                                                     Text& out) {
  const char* fn = "search_record_realize::QueryidrectPcnvrRecordXML";
  RecorderQuery query{p.Guid, {}, p.BeginTime, p.EndTime, p.NetZoneID};
  // The list starts empty above and is filled here because the element types differ; a type of -1
  // would become 4294967295.
  for (int32_t t : p.RecTypes) query.recTypes.push_back(static_cast<uint32_t>(t));
  RecorderAnswer answer = runRecorderQuery(c.https, ip, port, query, fn);
  switch (answer.outcome) {
    case RecorderAnswer::ok:
      out = std::move(answer.result);
      HALV_LOG(MIRREL_TRACE, fn,
               "QueryPcnvrRecordXML sucessful, nvrIp=%s, nvrPort=%d, cameraindexcode=%s, starttime=%lld, endtime=%lld",
               ip.c_str(), port, p.Guid.c_str(), static_cast<long long>(p.BeginTime),
               static_cast<long long>(p.EndTime));
      return 0;
    case RecorderAnswer::callFailed:
      HALV_LOG_ERR(fn, answer.callResult, "nvr QueryNvrRecordXml return failed, guid=%s", p.Guid.c_str());
      // Assigned even when the fault is empty, so text from an earlier failure does not linger.
      c.forwardedFault = answer.fault;
      return -1;
    case RecorderAnswer::noResult:
      HALV_LOG_ERR(fn, kNoMemoryCode, "QueryNvrRecordXmlResult is NULL, guid=%s", p.Guid.c_str());
      return -1;
    // tlsFailed and noMemory end here, without a further log line and with forwardedFault
    // unchanged.
    default:
      return -1;
  }
}

}  // namespace storesvc
