// The Oskelm pass-back operations on the pool-storage service.
#include "storesvc/oskelm_passback.h"

#include "RecordServiceCall.h"
#include "halvmanualoskelmSoap12Proxy.h"
#include "storesvc/LogMask.h"

namespace storesvc {

namespace {

using OskelmProxy = halvmanual::oskelmSoap12Proxy;
using OskelmContext = RecordServiceContext<OskelmProxy>;
using namespace halvmanual;

// TLS and endpoint come before the input is read.
template <class Send>
int runPassBack(oskelm_passback& h, const std::string& ip, int port, const char* fn, Send send) {
  // The handle, namespace table and path are the same for the three operations, so they are fixed
  // here. An operation adds its log name and the lambda that reads the input and makes the call.
  return passBackCall<OskelmProxy>(h, oskelmRecordNamespaces(), "/drumtal/oskelmsoap", ip, port, fn, send);
}

// Copies the seven fields as they are, with no range or calendar check. Null means that the
// allocation failed; the caller tests both of its times in one step.
drumtaloskelm__DOBRUNTTime* newTime(struct soap* soap, const history_time_param& t) {
  auto* out = soap_new_drumtaloskelm__DOBRUNTTime(soap);
  if (out == nullptr) return nullptr;
  out->year = t.year;
  out->month = t.month;
  out->day = t.day;
  out->hour = t.hour;
  out->minute = t.minute;
  out->second = t.second;
  out->millisecond = t.millisecond;
  return out;
}

// Returns a complete detail object or null, so the caller has one test to make for six
// allocations. After a partial failure the pieces already made stay with the soap context and need
// no release here.
drumtaloskelm__DOBRUNTRecDetailInfo* newDetail(struct soap* soap, const history_detail_param& d) {
  auto* out = soap_new_drumtaloskelm__DOBRUNTRecDetailInfo(soap);
  if (out == nullptr) return nullptr;
  out->enable = d.enable;
  out->replication = d.replication;
  out->userName = manualText(soap, d.userName);
  out->password = manualText(soap, d.password);
  out->streamUrl = manualText(soap, d.streamUrl);
  out->poolId = manualText(soap, d.poolId);
  out->repPoolId = manualText(soap, d.repPoolId);
  const bool complete = out->userName && out->password && out->streamUrl && out->poolId && out->repPoolId;
  return complete ? out : nullptr;
}

}  // namespace

// Turns the plan document into a request and the service's answer into a result document in
// resultText. An unreadable plan returns -3, unlike the two task-id operations below, which return
// -1 for bad input.
int oskelm_passback::SetPassBackManualRecord(const Text& ip, int port, const Text& xml) {
  // Log lines carry the service operation's name, not this method's, so a log has to be searched
  // for OskelmSetHistoryRecord.
  const char* fn = "oskelm_passback_realize::OskelmSetHistoryRecord";
  HALV_LOG(MIRREL_TRACE, fn, "OskelmSetHistoryRecord Enter, inputXml=%s", maskSecretsForLog(xml).c_str());
  return runPassBack(*this, ip, port, fn, [&](OskelmContext& c) {
    history_record_param p;
    if (!_parseSetHistoryRecordParam(xml, p)) {
      HALV_LOG_ERR(fn, 1, "_parseSetHistoryRecordParam inputXml fail");
      return -3;
    }
    struct soap* soap = c.proxy.soap;
    auto* info = soap_new_drumtaloskelm__DOBRUNTHisRecInfo(soap);
    // The order inside the condition matters: info is tested first, and only then is its cameraId
    // assigned and tested.
    if (info == nullptr || (info->cameraId = manualText(soap, p.cameraId)) == nullptr) {
      return allocationFailed(fn, "HisRecInfo");
    }
    info->recType = p.recType;
    info->beginTime = newTime(soap, p.beginTime);
    info->endTime = newTime(soap, p.endTime);
    // Both times are made before either is tested; nothing uses them in between, so one message
    // covers both.
    if (info->beginTime == nullptr || info->endTime == nullptr) return allocationFailed(fn, "DOBRUNTTime");
    // A detail object is sent even if the plan had no detail element. The reader then leaves
    // p.detail alone, and its initial values go out.
    if ((info->detail = newDetail(soap, p.detail)) == nullptr) return allocationFailed(fn, "DOBRUNTRecDetailInfo");
    drumtaloskelm__OskelmSetHistoryRecordResponse resp;
    const int rc = c.proxy.OskelmSetHistoryRecord(info, resp);
    if (rc != SOAP_OK) return passBackCallFailed(soap, fn, "OskelmSetHistoryRecord", ip, port, rc);
    const auto* answer = resp.OskelmSetHistoryRecordResult;
    // An answer without its result or url is a failure, never read.
    if (answer == nullptr || answer->url == nullptr) {
      HALV_LOG_ERR(fn, -1, "OskelmSetHistoryRecordResult or url == NULL");
      return -1;
    }
    // The url is converted to code page 936 before it enters the document, the encoding that the
    // backup operations use for their result text. A failure here returns -1 although the service
    // has already answered the request.
    if (!_buildSetHistoryRecordResult({utf8ToGbk(*answer->url), answer->taskId}, resultText)) {
      HALV_LOG_ERR(fn, -1, "_buildSetHistoryRecordResult return false");
      return -1;
    }
    HALV_LOG(MIRREL_TRACE, fn, "OskelmSetHistoryRecord Leave success");
    return 0;
  });
}

// Reads a task id, asks for its state and writes type, status and speed as a document to
// resultText. Bad input, a missing answer and a document that cannot be printed return -1 alike;
// the log line tells which it was.
int oskelm_passback::GetPassBackManualRecordStatus(const Text& ip, int port, const Text& xml) {
  const char* fn = "oskelm_passback_realize::OskelmGetHistoryRecordStatus";
  HALV_LOG(MIRREL_TRACE, fn, "OskelmGetHistoryRecordStatus Enter inputXml=%s", maskSecretsForLog(xml).c_str());
  return runPassBack(*this, ip, port, fn, [&](OskelmContext& c) {
    // The id is parsed as unsigned 64 bits and needs no cast on the way to the service.
    uint64_t taskId = 0;
    if (!_parseTaskIdParam(xml, "OskelmGetHistoryRecordStatus", taskId)) {
      HALV_LOG_ERR(fn, 1, "_parseGetHistoryRecordParam inputXml fail");
      return -1;
    }
    drumtaloskelm__OskelmGetHistoryRecordStatusResponse resp;
    const int rc = c.proxy.OskelmGetHistoryRecordStatus(taskId, resp);
    if (rc != SOAP_OK) return passBackCallFailed(c.proxy.soap, fn, "OskelmGetHistoryRecordStatus", ip, port, rc);
    const auto* answer = resp.OskelmGetHistoryRecordStatusResult;
    if (answer == nullptr) {
      HALV_LOG_ERR(fn, -1, "OskelmGetHistoryRecordStatusResult == NULL");
      return -1;
    }
    // The document repeats the task id asked for.
    if (!_buildGetHistoryRecordResult({taskId, answer->taskType, answer->taskStatus, answer->taskSpeed},
                                      resultText)) {
      HALV_LOG_ERR(fn, -1, "_buildGetHistoryRecordResult return false");
      return -1;
    }
    HALV_LOG(MIRREL_TRACE, fn, "OskelmGetHistoryRecordStatus Leave success");
    return 0;
  });
}

// Follows the same path as the status operation, but the answer is a flag: success is the return
// value 0, and no result document is built.
int oskelm_passback::StopPassBackManualRecord(const Text& ip, int port, const Text& xml) {
  const char* fn = "oskelm_passback_realize::OskelmStopHistoryRecord";
  HALV_LOG(MIRREL_TRACE, fn, "OskelmStopHistoryRecord Enter inputXml=%s", maskSecretsForLog(xml).c_str());
  return runPassBack(*this, ip, port, fn, [&](OskelmContext& c) {
    uint64_t taskId = 0;
    // The root name passed here must match the caller's document, so a status document given to
    // this method is refused even though its taskId is readable.
    if (!_parseTaskIdParam(xml, "OskelmStopHistoryRecord", taskId)) {
      HALV_LOG_ERR(fn, 1, "_parseStopHistoryRecordParam inputXml fail");
      return -1;
    }
    drumtaloskelm__OskelmStopHistoryRecordResponse resp;
    const int rc = c.proxy.OskelmStopHistoryRecord(taskId, resp);
    if (rc != SOAP_OK) return passBackCallFailed(c.proxy.soap, fn, "OskelmStopHistoryRecord", ip, port, rc);
    // The exchange worked but the service did not stop the task, which returns -1.
    if (!resp.OskelmStopHistoryRecordResult) {
      HALV_LOG_ERR(fn, -1, "OskelmStopHistoryRecordResult false");
      return -1;
    }
    HALV_LOG(MIRREL_TRACE, fn, "OskelmStopHistoryRecord Leave success");
    return 0;
  });
}

}  // namespace storesvc
