// The unified storage-service operations.
#include "storesvc/storeservice_realize.h"

#include "RecorderQuery.h"
#include "SearchCallFrame.h"

namespace storesvc {

namespace {

using namespace halvstore;
using StoreProxy = storeserviceSoap12Proxy;

// These three codes mean the same in each operation here; the four- and five-digit codes starting
// with 5 or 12 name the operation that failed.
constexpr int kNoMemory = 1001;
constexpr int kUnreachable = 1002;
constexpr int kNoTls = 1003;

// Errors at connection or HTTP level. They turn into 1002, so the caller can tell an unreachable
// service from one that refused the request.
bool transportError(int error) {
  return error == SOAP_UDP_ERROR || error == SOAP_TCP_ERROR || error == SOAP_HTTP_ERROR;
}

// The codes under which the reply holds a SOAP fault, and so a reason worth passing to the caller.
bool answeredFault(int error) { return error == SOAP_CLI_FAULT || error == SOAP_SVR_FAULT || error == SOAP_FAULT; }

// Returns a UTF-8 copy owned by the soap context, or null when it cannot be allocated. Callers
// fill several fields first and then test the pointers together.
std::string* storeText(struct soap* soap, const std::string& gbk) {
  std::string* text = halvstore::soap_new_std__string(soap);
  if (text != nullptr) *text = gbkToUtf8(gbk);
  return text;
}

// Copies the list into an array owned by the soap context. An empty list gives an empty array,
// which is not the same as leaving the field unset.
drumtalstoreservice__ArrayOfUnsignedInt* storeTypes(struct soap* soap, const std::vector<uint32_t>& types) {
  auto* array = soap_new_drumtalstoreservice__ArrayOfUnsignedInt(soap);
  if (array != nullptr) array->unsignedInt = types;
  return array;
}

// Text fields of an answer may be absent; null becomes an empty string, so callers need no check
// of their own.
std::string textOf(const std::string* text) { return text != nullptr ? utf8ToGbk(*text) : std::string(); }

// Steps 1 to 3 of the frame; false when TLS cannot be set up (1003 logged).
bool prepare(StoreServiceContext& c, const std::string& ip, int port, const char* fn) {
  // The FrameCodes argument hands this service's codes to the shared helper, in place of whatever
  // it uses when none are given.
  if (!prepareEndpoint(c.proxy.soap, c.https, ip, port, "/drumtal/storageservicesoap", c.endpointText, fn,
                       FrameCodes{kNoTls, kNoMemory})) {
    return false;
  }
  // The proxy stores the pointer, not the text. The address is kept in the context because it must
  // outlive this function and last until the call is made.
  c.proxy.soap_endpoint = c.endpointText.c_str();
  return true;
}

// Step 7: the code of a failed call, after its line; the fault string goes
// to the context unless the operation keeps it out.
int failed(StoreServiceContext& c, const char* fn, const std::string& key, int rc, int failCode,
           bool keepFault = true) {
  // rc is what the proxy method returned and error is the state left in the soap context; the
  // choice of code below rests on error.
  const int error = c.proxy.soap->error;
  HALV_LOG_ERR(fn, rc, "call fail, ret=%d, soap error=%d, indexcode=%s", rc, error, key.c_str());
  if (keepFault && answeredFault(error)) {
    const char* reason = soap_fault_string(c.proxy.soap);
    // Replaced just when there is a reason, so a fault without text leaves errorText as it was.
    if (reason != nullptr) c.errorText = reason;
  }
  // A connection error outranks the operation's own code. In ManualRecord, SOAP_TCP_ERROR gives
  // 1002 while SOAP_FAULT gives 5003.
  return transportError(error) ? kUnreachable : failCode;
}

// Logs and returns the code in one step, so that callers can write it as a return statement.
int noMemory(const char* fn, const char* part) {
  allocationFailed(fn, part, kNoMemory);
  return kNoMemory;
}

// For replies that arrived without the part that was asked for. The code is the operation's own,
// as the service was reached.
int noResult(const char* fn, const char* what, int code) {
  HALV_LOG_ERR(fn, code, "%s == NULL", what);
  return code;
}

}  // namespace

// Shows the order the operations on c.proxy follow: prepare the endpoint, build the request in the
// soap context, test its parts, call, then check the answer.
int storeservice_realize::ManualRecord(Ctx& c, const Text& ip, int port, const storeservice_manual_param& p) {
  const char* fn = "storeservice_realize::ManualRecord";
  if (!prepare(c, ip, port, fn)) return kNoTls;
  auto* record = soap_new_drumtalstoreservice__CameraManualRecord(c.proxy.soap);
  if (record == nullptr) return noMemory(fn, "cameramanualrecord");
  record->cameraindexcode = storeText(c.proxy.soap, p.cameraindexcode);
  record->sessionid = storeText(c.proxy.soap, p.sessionid);
  // Both texts are tested before the call, so a failed allocation returns 1001 and nothing is
  // sent.
  if (record->cameraindexcode == nullptr || record->sessionid == nullptr) {
    return noMemory(fn, "cameramanualrecord texts");
  }
  record->recordtype = p.recordtype;
  record->recordseconds = p.recordseconds;
  HALV_LOG(MIRREL_DETAIL, fn, "cameraindexcode=%s, ip=%s, port=%d", p.cameraindexcode.c_str(), ip.c_str(), port);
  drumtalstoreservice__ManualRecordResponse resp;
  const int rc = c.proxy.ManualRecord(nullptr, record, resp);
  if (rc != SOAP_OK) return failed(c, fn, p.cameraindexcode, rc, 5003);
  HALV_LOG(MIRREL_TRACE, fn, "sucessful, ip=%s, port=%d, cameraindexcode=%s, recordtype=%d, recordseconds=%d",
           ip.c_str(), port, p.cameraindexcode.c_str(), p.recordtype, p.recordseconds);
  return 0;
}

// The search from parsed fields; its counterpart DirectSearchCameraRecord sends the caller's
// document instead. out is written after the last check, so it stays unchanged on failure.
int storeservice_realize::SearchCameraRecord(const storeservice_search_param& p, Text& out, Ctx& c, const Text& ip,
                                             int port) {
  const char* fn = "storeservice_realize::SearchCameraRecord";
  if (!prepare(c, ip, port, fn)) return kNoTls;
  struct soap* soap = c.proxy.soap;
  auto* info = soap_new_drumtalstoreservice__QueryRecordInfo(soap);
  if (info == nullptr) return noMemory(fn, "queryrecordinfo");
  info->cameraindexcode = storeText(soap, p.cameraindexcode);
  info->starttime = storeText(soap, p.beginTime);
  info->endtime = storeText(soap, p.endTime);
  info->queryuuid = storeText(soap, p.queryuuid);
  info->streamLinkType = storeText(soap, p.streamLinkType);
  info->recordtype = storeTypes(soap, p.recTypes);
  if (info->cameraindexcode == nullptr || info->starttime == nullptr || info->endtime == nullptr ||
      info->recordtype == nullptr) {
    return noMemory(fn, "queryrecordinfo parts");
  }
  info->netzoneid = p.netzone;
  info->streamtype = 0;
  HALV_LOG(MIRREL_DETAIL, fn, "cameraindexcode=%s, ip=%s, port=%d", p.cameraindexcode.c_str(), ip.c_str(), port);
  drumtalstoreservice__SearchCameraRecordResponse resp;
  const int rc = c.proxy.SearchCameraRecord(nullptr, info, resp);
  if (rc != SOAP_OK) return failed(c, fn, p.cameraindexcode, rc, 5002);
  // SOAP_OK says that the exchange worked, not that the result element was present, so the pointer
  // is tested before it is read.
  if (resp.SearchCameraRecordResult == nullptr) return noResult(fn, "SearchCameraRecordResult", 5002);
  out = utf8ToGbk(*resp.SearchCameraRecordResult);
  HALV_LOG(MIRREL_TRACE, fn, "sucessful, ip=%s, port=%d, cameraindexcode=%s, begin=%s, end=%s", ip.c_str(), port,
           p.cameraindexcode.c_str(), p.beginTime.c_str(), p.endTime.c_str());
  return 0;
}

namespace {

// The two operations whose request is the caller's whole document.
template <class Resp, class Call>
int documentCall(StoreServiceContext& c, const std::string& ip, int port, const std::string& queryXml,
                 std::string& out, const char* fn, Call call, std::string* Resp::*result) {
  // The request and response handling is shared; the caller supplies the proxy method as call and,
  // through the member pointer, the response field that holds the answer.
  if (!prepare(c, ip, port, fn)) return kNoTls;
  // The document is converted as a whole from GBK to UTF-8 and is not parsed here, which is why
  // the failure line below has no index code to show.
  std::string* text = storeText(c.proxy.soap, queryXml);
  if (text == nullptr) return noMemory(fn, "queryInfo");
  HALV_LOG(MIRREL_DETAIL, fn, "ip=%s, port=%d", ip.c_str(), port);
  Resp resp;
  const int rc = call(text, resp);
  if (rc != SOAP_OK) return failed(c, fn, "", rc, 5002);
  if (resp.*result == nullptr) return noResult(fn, "result", 5002);
  // resp.*result reads the field chosen by the caller. The text is copied into out, as the
  // response ends with this function.
  out = utf8ToGbk(*(resp.*result));
  HALV_LOG(MIRREL_TRACE, fn, "sucessful, ip=%s, port=%d", ip.c_str(), port);
  return 0;
}

}  // namespace

int storeservice_realize::DirectSearchCameraRecord(const Text& queryXml, Text& out, Ctx& c, const Text& ip,
                                                   int port) {
  // Both wrappers name the response type in the lambda and again in the member pointer; the two
  // must agree for Resp to be deduced.
  return documentCall(
      c, ip, port, queryXml, out, "storeservice_realize::DirectSearchCameraRecord",
      [&](std::string* q, drumtalstoreservice__DirectSearchCameraRecordResponse& r) {
        return c.proxy.DirectSearchCameraRecord(nullptr, q, r);
      },
      &drumtalstoreservice__DirectSearchCameraRecordResponse::DirectSearchCameraRecordResult);
}

int storeservice_realize::FindCameraRecord(const Text& queryXml, Text& out, Ctx& c, const Text& ip, int port) {
  return documentCall(
      c, ip, port, queryXml, out, "storeservice_realize::FindCameraRecord",
      [&](std::string* q, drumtalstoreservice__FindCameraRecordResponse& r) {
        return c.proxy.FindCameraRecord(nullptr, q, r);
      },
      &drumtalstoreservice__FindCameraRecordResponse::FindCameraRecordResult);
}

// Asks for the streams of one storage device and flattens the nested answer into list, in the
// order received.
int storeservice_realize::GetCameraStream(const storeservice_stream_query_param& p, Ctx& c, const Text& ip, int port,
                                          camera_stream_list& list) {
  const char* fn = "storeservice_realize::GetCameraStream";
  if (!prepare(c, ip, port, fn)) return kNoTls;
  struct soap* soap = c.proxy.soap;
  auto* info = soap_new_drumtalstoreservice__StoreDeviceInfo(soap);
  if (info == nullptr) return noMemory(fn, "storedeviceinfo");
  info->storedevicetype = p.storeDeviceType;
  info->storedeviceport = p.storeDevicePort;
  info->storedeviceip = storeText(soap, p.storeDeviceIp);
  info->storedeviceusername = storeText(soap, p.storeDeviceUserName);
  info->storedevicepassword = storeText(soap, p.storeDevicePassword);
  info->storedeviceindexcode = storeText(soap, p.storeDeviceIndexCode);
  info->storedevicename = storeText(soap, p.storeDeviceName);
  // The five texts are required. An empty string in p still gives a valid pointer, so this catches
  // failed allocations and not empty values.
  if (info->storedeviceip == nullptr || info->storedeviceusername == nullptr || info->storedevicepassword == nullptr ||
      info->storedeviceindexcode == nullptr || info->storedevicename == nullptr) {
    return noMemory(fn, "storedeviceinfo texts");
  }
  HALV_LOG(MIRREL_DETAIL, fn, "deviceindexcode=%s, ip=%s, port=%d", p.storeDeviceIndexCode.c_str(), ip.c_str(), port);
  drumtalstoreservice__GetCameraStreamResponse resp;
  const int rc = c.proxy.GetCameraStream(nullptr, info, resp);
  if (rc != SOAP_OK) return failed(c, fn, p.storeDeviceIndexCode, rc, 5002);
  // Tested from the outside in: the result first, then its streamlist, since the second test reads
  // through the first pointer.
  if (resp.GetCameraStreamResult == nullptr || resp.GetCameraStreamResult->streamlist == nullptr) {
    return noResult(fn, "GetCameraStreamResult", 5002);
  }
  // Cleared after the answer has been accepted, so a failed call leaves the caller's list as it
  // was and a good one does not add to old entries.
  list.count = 0;
  list.streams.clear();
  for (const auto* item : resp.GetCameraStreamResult->streamlist->ChannelCameraStream) {
    // An empty entry ends the list and is not skipped: with entries A, empty, B the count is 1 and
    // B is left out.
    if (item == nullptr || item->cameraStream == nullptr) break;
    const auto& s = *item->cameraStream;
    // The record holds its own converted copies, so it stays valid after the soap context releases
    // the answer.
    camera_stream_record r;
    r.cameraindexcode = textOf(s.cameraindexcode);
    r.cameraid = s.cameraid;
    r.cameraname = textOf(s.cameraname);
    r.zoneid = s.zoneid;
    r.deviceindexcode = textOf(s.deviceindexcode);
    r.deviceid = s.deviceid;
    r.devicename = textOf(s.devicename);
    r.deviceip = textOf(s.deviceip);
    r.deviceport = s.deviceport;
    r.deviceusername = textOf(s.deviceusername);
    r.devicepassword = textOf(s.devicepassword);
    r.manufacturertype = textOf(s.manufacturertype);
    r.devicetypecode = textOf(s.devicetypecode);
    r.channelno = s.channelno;
    r.streamport = s.streamport;
    r.streamtype = s.streamtype;
    r.streamlinktype = textOf(s.streamlinktype);
    r.viavtdu = s.viavtdu;
    r.vtduhost = textOf(s.vtduhost);
    r.deviceextcode = textOf(s.deviceextcode);
    r.deviceextsubcode = textOf(s.deviceextsubcode);
    r.deviceextinfo = textOf(s.deviceextinfo);
    // Raised together with the append, so count equals the number of streams when the loop ends.
    ++list.count;
    // The channel number comes from the outer item and becomes the entry's key; r.channelno was
    // taken from the stream inside it. r is moved from here and must not be read afterwards.
    list.streams.emplace_back(item->channelno, std::move(r));
  }
  HALV_LOG(MIRREL_TRACE, fn, "sucessful, ip=%s, port=%d, deviceindexcode=%s", ip.c_str(), port,
           p.storeDeviceIndexCode.c_str());
  return 0;
}

namespace {

// Fills the fields that lock and unlock requests have in common; it works for both because their
// members bear the same names. The caller may pass the result of an allocation directly, since a
// null info is handed back as null.
template <class Info, class Param>
Info* lockInfo(struct soap* soap, Info* info, const Param& p) {
  if (info == nullptr) return nullptr;
  info->cameraindexcode = storeText(soap, p.cameraindexcode);
  info->starttime = storeText(soap, p.beginTime);
  info->endtime = storeText(soap, p.endTime);
  // Without types the field is left unset, so no empty array is sent. With types, a failed
  // allocation rejects the whole request and does not drop the filter unnoticed.
  if (!p.recTypes.empty()) {
    info->recordtype = storeTypes(soap, p.recTypes);
    if (info->recordtype == nullptr) return nullptr;
  }
  return info->cameraindexcode == nullptr || info->starttime == nullptr || info->endtime == nullptr ? nullptr : info;
}

}  // namespace

// Returns 0 when the service answered with a result, whatever its value; that value goes to the
// result parameter, which stays unchanged on failure.
int storeservice_realize::LockCameraRecord(int& result, const storeservice_lock_param& p, Ctx& c, const Text& ip,
                                           int port) {
  const char* fn = "storeservice_realize::LockCameraRecord";
  if (!prepare(c, ip, port, fn)) return kNoTls;
  auto* info = lockInfo(c.proxy.soap, soap_new_drumtalstoreservice__LockRecordInfo(c.proxy.soap), p);
  // expiretime exists in the lock request alone, so it is added after the shared part. The null
  // test here guards the write, and the next line reports either failure.
  if (info != nullptr) info->expiretime = storeText(c.proxy.soap, p.expiretime);
  if (info == nullptr || info->expiretime == nullptr) return noMemory(fn, "lockrecordinfo");
  drumtalstoreservice__LockCameraRecordResponse resp;
  const int rc = c.proxy.LockCameraRecord(nullptr, info, resp);
  if (rc != SOAP_OK) return failed(c, fn, p.cameraindexcode, rc, 5004);
  // An answer without its result is a failure, never a read.
  if (resp.LockCameraRecordResult == nullptr) return noResult(fn, "LockCameraRecordResult", 5004);
  result = static_cast<int>(resp.LockCameraRecordResult->result);
  HALV_LOG(MIRREL_TRACE, fn, "sucessful, ip=%s, port=%d, cameraindexcode=%s, begin=%s, end=%s, expire=%s, result=%d",
           ip.c_str(), port, p.cameraindexcode.c_str(), p.beginTime.c_str(), p.endTime.c_str(), p.expiretime.c_str(),
           result);
  return 0;
}

// Differs from the lock in its request type, in having no expiry time and in its failure code,
// 5005.
int storeservice_realize::UnLockCameraRecord(int& result, const storeservice_unlock_param& p, Ctx& c, const Text& ip,
                                             int port) {
  const char* fn = "storeservice_realize::UnLockCameraRecord";
  if (!prepare(c, ip, port, fn)) return kNoTls;
  auto* info = lockInfo(c.proxy.soap, soap_new_drumtalstoreservice__UnlockRecordInfo(c.proxy.soap), p);
  if (info == nullptr) return noMemory(fn, "unlockrecordinfo");
  drumtalstoreservice__UnLockCameraRecordResponse resp;
  const int rc = c.proxy.UnLockCameraRecord(nullptr, info, resp);
  if (rc != SOAP_OK) return failed(c, fn, p.cameraindexcode, rc, 5005);
  // As with the lock, a reply without a result counts as a failure, so result is not read from a
  // null pointer.
  if (resp.UnLockCameraRecordResult == nullptr) return noResult(fn, "UnLockCameraRecordResult", 5005);
  result = static_cast<int>(resp.UnLockCameraRecordResult->result);
  HALV_LOG(MIRREL_TRACE, fn, "sucessful, ip=%s, port=%d, cameraindexcode=%s, begin=%s, end=%s, result=%d", ip.c_str(),
           port, p.cameraindexcode.c_str(), p.beginTime.c_str(), p.endTime.c_str(), result);
  return 0;
}

// The fault text is kept out of the context here, and days is written after the last check on the
// answer.
int storeservice_realize::SearchRecordMonthly(const storeservice_monthly_param& p, monthly_dis_result& days, Ctx& c,
                                              const Text& ip, int port) {
  const char* fn = "storeservice_realize::SearchRecordMonthly";
  if (!prepare(c, ip, port, fn)) return kNoTls;
  struct soap* soap = c.proxy.soap;
  auto* info = soap_new_drumtalstoreservice__StuQueryInfo(soap);
  if (info == nullptr) return noMemory(fn, "stuQueryInfo");
  info->sCameraIndexCode = storeText(soap, p.cameraindexcode);
  if (info->sCameraIndexCode == nullptr) return noMemory(fn, "sCameraIndexCode");
  // An empty type means the caller gave none; the field then stays unset and an empty text is not
  // sent.
  if (!p.storeDeviceType.empty()) {
    info->storeDeviceType = storeText(soap, p.storeDeviceType);
    if (info->storeDeviceType == nullptr) return noMemory(fn, "storeDeviceType");
  }
  // The request fields are 16 bits wide and the mask keeps the low ones: 2024 stays 2024, while
  // 65537 would become 1.
  info->uYear = static_cast<unsigned short>(p.year & 0xFFFF);
  info->uMonth = static_cast<unsigned short>(p.month & 0xFFFF);
  HALV_LOG(MIRREL_DETAIL, fn, "ip=%s, port=%d, cameraindexcode=%s, storeDeviceType=%s", ip.c_str(), port,
           p.cameraindexcode.c_str(), p.storeDeviceType.c_str());
  drumtalstoreservice__SearchRecordMonthlyResponse resp;
  const int rc = c.proxy.SearchRecordMonthly(nullptr, info, resp);
  if (rc != SOAP_OK) {
    // Logs the timeouts that were in force, which helps to tell a slow service from a refused
    // call. failed() then adds its usual line and picks the code.
    HALV_LOG_ERR(fn, rc, "call fail, recv_timeout=%d, send_timeout=%d, connect_timeout=%d, soap error=%d",
                 soap->recv_timeout, soap->send_timeout, soap->connect_timeout, soap->error);
    // false keeps the fault string out of c.errorText; the code is still 1002 for a connection
    // error and 5006 otherwise.
    return failed(c, fn, p.cameraindexcode, rc, 5006, false);
  }
  const auto* answer = resp.SearchRecordMonthlyResult;
  if (answer == nullptr) return noResult(fn, "SearchRecordMonthlyResult", 5006);
  // The service reports its own failures in iResult, even on a call that went through, so the list
  // is not read until this is 0.
  if (answer->iResult != 0) {
    HALV_LOG_ERR(fn, 5006, "SearchRecordMonthlyResult.iResult == %d", answer->iResult);
    return 5006;
  }
  if (answer->lsRecodeMonthly == nullptr) return noResult(fn, "lsRecodeMonthly", 5006);
  const auto& values = answer->lsRecodeMonthly->int_;
  days.TotalDays = static_cast<int32_t>(values.size());
  // The bound of 32 keeps a longer list from being written past days[31]. With fewer values the
  // later entries are left untouched, and a value keeps its low byte: 257 is stored as 1.
  for (size_t i = 0; i < values.size() && i < 32; ++i) days.days[i] = static_cast<uint8_t>(values[i] & 0xFF);
  HALV_LOG(MIRREL_DETAIL, fn, "sucessful, days=%d", days.TotalDays);
  return 0;
}

// Goes to the recorder through runRecorderQuery, which uses a proxy of its own. From the context
// it needs https, and it may write errorText; c.proxy takes no part.
int storeservice_realize::QueryPcnvrRecordXML(Ctx& c, const Text& ip, int port, const storeservice_pcnvr_param& p,
                                              Text& out) {
  const char* fn = "storeservice_realize::QueryPcnvrRecordXML";
  HALV_LOG(MIRREL_DETAIL, fn, "cameraindexcode=%s, ip=%s, port=%d", p.cameraindexcode.c_str(), ip.c_str(), port);
  RecorderAnswer answer =
      runRecorderQuery(c.https, ip, port, RecorderQuery{p.cameraindexcode, p.recTypes, p.begin, p.end, p.netzone}, fn);
  switch (answer.outcome) {
    case RecorderAnswer::ok:
      out = std::move(answer.result);
      HALV_LOG(MIRREL_TRACE, fn, "sucessful, ip=%s, port=%d, cameraindexcode=%s, begin=%lld, end=%lld", ip.c_str(),
               port, p.cameraindexcode.c_str(), static_cast<long long>(p.begin), static_cast<long long>(p.end));
      return 0;
    case RecorderAnswer::tlsFailed: return kNoTls;
    case RecorderAnswer::noMemory: return kNoMemory;
    case RecorderAnswer::noResult: return noResult(fn, "QueryNvrRecordXmlResult", 12019);
    // Leaves the switch for the handling below; the other outcomes have returned by then.
    case RecorderAnswer::callFailed: break;
  }
  HALV_LOG_ERR(fn, answer.callResult, "QueryNvrRecordXml fail, cameraindexcode=%s", p.cameraindexcode.c_str());
  // An empty fault leaves errorText unchanged, the same rule failed() follows for the operations
  // on c.proxy.
  if (!answer.fault.empty()) c.errorText = answer.fault;
  // soapError was saved from the recorder's own proxy, which no longer exists here. A connection
  // error gives 1002, the rest 12019.
  return transportError(answer.soapError) ? kUnreachable : 12019;
}

}  // namespace storesvc
