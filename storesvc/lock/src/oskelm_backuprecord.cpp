// The pool storage's backup tasks: texts carried between the caller and the
// service, task ids as the same 64 bits unsigned on the wire.
#include "storesvc/oskelm_backuprecord.h"

#include "AddressCheck.h"
#include "RecordServiceCall.h"
#include "halvmanualoskelmSoap12Proxy.h"
#include "storesvc/LogMask.h"
#include "storesvc/nvr_backuprecord.h"

namespace storesvc {

namespace {

using OskelmProxy = halvmanual::oskelmSoap12Proxy;
using OskelmContext = RecordServiceContext<OskelmProxy>;
// The three operations below share this service path. Each one supplies a lambda that makes its
// own proxy call, while runOskelm does the logging on entry, the host check and the call setup.
constexpr const char* kOskelmPath = "/drumtal/oskelmsoap";

// Send is a callable that takes the OskelmContext and returns the result code. A refused host
// returns -3 before send is run, so a lambda can rely on the check having been made.
template <class Send>
int runOskelm(nvr_backuprecord& h, const std::string& ip, int port, const char* fn, Send send) {
  HALV_LOG(MIRREL_DETAIL, fn, "Enter, drumtalAddress=%s, drumtalPort=%d", ip.c_str(), port);
  if (hostRefused(ip, fn)) return -3;
  return callRecordService<OskelmProxy>(h, oskelmRecordNamespaces(), ip, port, kOskelmPath, fn, nullptr, send);
}

// Steps 7 and 8 for a text answer: the result in code page 936 into the
// handle's result text.
int finishTextAnswer(struct soap* soap, int rc, const std::string* answer, const char* fn, const std::string& id,
                     nvr_backuprecord& h) {
  // The call's code is tested before the answer pointer, because the answer means nothing when the
  // exchange failed.
  if (rc != SOAP_OK) return callFailed(soap, fn, id, rc, true);
  if (answer == nullptr) {
    HALV_LOG_ERR(fn, -1, "result == NULL, id = %s", id.c_str());
    return -1;
  }
  // The handle gets the full converted text, while the log gets a masked copy of it.
  h.resultText = utf8ToGbk(*answer);
  HALV_LOG(MIRREL_DETAIL, fn, "finish, id = %s, result=%s", id.c_str(), maskSecretsForLog(h.resultText).c_str());
  return 0;
}

// Log ids keep the caller's signed form: task id -1 is logged as -1, although it travels as
// 18446744073709551615.
std::string idText(int64_t taskId) { return std::to_string(taskId); }

}  // namespace

// Sends the caller's backup document as text and leaves the service's reply in h.resultText. The
// same handle carries the connection, so h must outlive the call.
int oskelm_backuprecord::OskelmBackupRecordCommand(nvr_backuprecord& h, const std::string& ip, int port,
                                                   const std::string& xml) {
  const char* fn = "oskelm_backuprecord::OskelmBackupRecordCommand";
  const std::string masked = maskSecretsForLog(xml);
  // The lambda captures by reference and uses locals of this function, so it has to finish before
  // the function returns and must not be stored.
  const int rc = runOskelm(h, ip, port, fn, [&](OskelmContext& c) {
    std::string* info = manualText(c.proxy.soap, xml);
    if (info == nullptr) return allocationFailed(fn, "drumtaloskelm__OskelmBackupRecord.BackupInfo");
    HALV_LOG(MIRREL_DETAIL, fn, "start OskelmBackupRecord, backupInfo = %s, drumtalIp=%s, drumtalPort=%d",
             masked.c_str(), ip.c_str(), port);
    halvmanual::drumtaloskelm__OskelmBackupRecordResponse resp;
    const int call = c.proxy.OskelmBackupRecord(info, resp);
    // This operation has no task id yet, so the masked document serves as the id in the log lines.
    return finishTextAnswer(c.proxy.soap, call, resp.OskelmBackupRecordResult, fn, masked, h);
  });
  // Adds the document to the log for failures that happen before the lambda runs, such as a
  // refused host, and leaves rc as it is.
  if (rc != 0) HALV_LOG_ERR(fn, kNoMemoryCode, "OskelmBackupRecord fail,backupInfo = %s", masked.c_str());
  return rc;
}

// Asks for one task's state and passes the answer through finishTextAnswer, so an absent answer
// gives -1 and a present one lands in h.resultText.
int oskelm_backuprecord::OskelmGetBackupRecordInfo(nvr_backuprecord& h, const std::string& ip, int port,
                                                   int64_t taskId) {
  const char* fn = "oskelm_backuprecord::OskelmGetBackupRecordInfo";
  const int rc = runOskelm(h, ip, port, fn, [&](OskelmContext& c) {
    HALV_LOG(MIRREL_DETAIL, fn, "start OskelmGetBackupRecordInfo, taskId = %lld, drumtalIp=%s, drumtalPort=%d",
             static_cast<long long>(taskId), ip.c_str(), port);
    halvmanual::drumtaloskelm__OskelmGetBackupRecordInfoResponse resp;
    // The cast changes the type but not the 64 bits: -2 becomes 18446744073709551614, and casting
    // that back gives -2 again.
    const int call = c.proxy.OskelmGetBackupRecordInfo(static_cast<ULONG64>(taskId), resp);
    return finishTextAnswer(c.proxy.soap, call, resp.OskelmGetBackupRecordInfoResult, fn, idText(taskId), h);
  });
  if (rc != 0) {
    HALV_LOG_ERR(fn, kNoMemoryCode, "OskelmGetBackupRecordInfo fail,taskId = %lld", static_cast<long long>(taskId));
  }
  return rc;
}

// The service answers with a flag instead of a text, so this method does not use finishTextAnswer
// and does not itself write h.resultText.
int oskelm_backuprecord::OskelmDelBackupRecord(nvr_backuprecord& h, const std::string& ip, int port, int64_t taskId) {
  const char* fn = "oskelm_backuprecord::OskelmDelBackupRecord";
  // int64_t may be long or long long depending on the platform; this copy matches %lld on both.
  const long long id = taskId;
  const int rc = runOskelm(h, ip, port, fn, [&](OskelmContext& c) {
    HALV_LOG(MIRREL_DETAIL, fn, "start OskelmDelBackupRecord, taskId = %lld, drumtalIp=%s, drumtalPort=%d.", id,
             ip.c_str(), port);
    halvmanual::drumtaloskelm__OskelmDelBackupRecordResponse resp;
    const int call = c.proxy.OskelmDelBackupRecord(static_cast<ULONG64>(taskId), resp);
    if (call != SOAP_OK) return callFailed(c.proxy.soap, fn, idText(taskId), call, true);
    // A false flag means that the service was reached but did not delete the task; it returns -1.
    if (!resp.OskelmDelBackupRecordResult) {
      HALV_LOG_ERR(fn, -1, "OskelmDelBackupRecord failed!, taskId = %lld", id);
      return -1;
    }
    HALV_LOG(MIRREL_DETAIL, fn, "finish OskelmDelBackupRecord, taskId = %lld, drumtalIp=%s, drumtalPort=%d", id,
             ip.c_str(), port);
    return 0;
  });
  if (rc != 0) HALV_LOG_ERR(fn, kNoMemoryCode, "OskelmDelBackupRecord fail,taskId = %lld", id);
  return rc;
}

}  // namespace storesvc
