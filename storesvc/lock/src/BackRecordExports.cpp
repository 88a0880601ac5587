// Handle exports of the backup family.
#include "halvoring.h"

#include "OperationExports.h"
#include "storesvc/HandleExports.h"
#include "storesvc/nvr_backuprecord.h"
#include "storesvc/oskelm_backuprecord.h"
#include "winapi/exports.h"

using namespace storesvc;

KAVREL_API int32_t BackRecord_CreateInstance(void** out) {
  return createHandle<nvr_backuprecord>(out, "BackRecord_CreateInstance", CreateLog::plain, -1, -3);
}

KAVREL_API int32_t BackRecord_DestroyInstance(void* handle) {
  return destroyHandle(handle, "BackRecord_DestroyInstance", -3);
}

KAVREL_API int32_t BackRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut, int32_t sendTimeOut,
                                         int32_t recvTimeOut) {
  return setCheckedTimeOut(handle, "BackRecord_SetTimeOut", "", linkType, connectTimeOut, sendTimeOut, recvTimeOut);
}

KAVREL_API int32_t BackRecord_SetHttps(void* handle, int32_t https) {
  return setHandleHttps(handle, "BackRecord_SetHttps", -3, https, true);
}

namespace {

// The family's checks, the handle's result text emptied when `result` is
// asked for and handed out after a success.
template <class Op>
int32_t runBackup(void* handle, const char* ip, int32_t port, const char* xml, const char** result, const char* fn,
                  bool withResult, Op op) {
  // The checks, the logging, the operation and the conversion of the C strings to std::string all
  // run inside the guard, which is given -1 as its code.
  return exportGuard(-1, [&]() -> int32_t {
    // Has to come first: the log line and the cast below use ip, xml and handle without another
    // test.
    if (operationRefused(handle, ip, port, xml, fn)) return -3;
    // The library never writes through a NULL result pointer.
    if (withResult && result == nullptr) {
      HALV_LOG_ERR(fn, -1, "queryResult == NULL");
      return -3;
    }
    // The document is masked before it is logged, since callers' documents can hold credentials.
    HALV_LOG(MIRREL_TRACE, fn, "drumtalAddress=%s, drumtalPort=%d, inputXml=%s", ip, port,
             maskSecretsForLog(xml).c_str());
    // static_cast does not check the type, so the handle must be one made by
    // BackRecord_CreateInstance.
    auto& h = *static_cast<nvr_backuprecord*>(handleOf(handle));
    // Emptied before the call so that a failure leaves no earlier answer behind. A pointer handed
    // out by an earlier call points into this same string, so callers must copy the text before
    // the next call with a result.
    if (withResult) h.resultText.clear();
    const int32_t r = foldedCode(op(h));
    // Written on success only; after a failure the caller's pointer keeps its old value. The text
    // stays owned by the handle and ends with it, so the caller must not free it.
    if (r == 0 && withResult) *result = h.resultText.c_str();
    return r;
  });
}

// An empty text instead of NULL, because runBackup passes xml to the checks and to the masked log
// line whatever the operation is.
constexpr const char* kNoDocument = "";  // task-id operations have no input to check

}  // namespace

KAVREL_API int32_t BackRecord_SetOneBackupCommand(void* handle, const char* nvrIp, int32_t nvrPort,
                                                  const char* inputXml) {
  // The method takes address, command, port. Address and command are both strings, so exchanging
  // them would compile and send the wrong one.
  return runBackup(handle, nvrIp, nvrPort, inputXml, nullptr, "BackRecord_SetOneBackupCommand", false,
                   [&](nvr_backuprecord& h) { return h.SetOneBackupCommand(nvrIp, inputXml, nvrPort); });
}

KAVREL_API int32_t BackRecord_PcnvrQueryRecordXml(void* handle, const char* nvrIp, int32_t nvrPort,
                                                  const char* queryXml, const char** queryResult) {
  // Here the query goes before the address, the reverse of SetOneBackupCommand above.
  return runBackup(handle, nvrIp, nvrPort, queryXml, queryResult, "BackRecord_PcnvrQueryRecordXml", true,
                   [&](nvr_backuprecord& h) { return h.pcnvrQueryRecordXml(queryXml, nvrIp, nvrPort); });
}

KAVREL_API int32_t BackRecord_OskelmBackupRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                 const char* inputXml, const char** result) {
  return runBackup(handle, drumtalIp, drumtalPort, inputXml, result, "BackRecord_OskelmBackupRecord", true,
                   [&](nvr_backuprecord& h) {
                     // A static function that works on the handle it is given: it takes the
                     // connection settings from h and leaves its answer in h.resultText, which
                     // runBackup then hands out.
                     return oskelm_backuprecord::OskelmBackupRecordCommand(h, drumtalIp, drumtalPort, inputXml);
                   });
}

KAVREL_API int32_t BackRecord_OskelmGetBackupRecordInfo(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                        int64_t taskId, const char** result) {
  return runBackup(handle, drumtalIp, drumtalPort, kNoDocument, result, "BackRecord_OskelmGetBackupRecordInfo", true,
                   [&](nvr_backuprecord& h) {
                     // The task id reaches the operation through the lambda alone; runBackup
                     // neither checks nor logs it.
                     return oskelm_backuprecord::OskelmGetBackupRecordInfo(h, drumtalIp, drumtalPort, taskId);
                   });
}

KAVREL_API int32_t BackRecord_OskelmDelBackupRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                    int64_t taskId) {
  // With withResult false the NULL result pointer is accepted, and runBackup itself leaves the
  // result text alone.
  return runBackup(handle, drumtalIp, drumtalPort, kNoDocument, nullptr, "BackRecord_OskelmDelBackupRecord", false,
                   [&](nvr_backuprecord& h) {
                     return oskelm_backuprecord::OskelmDelBackupRecord(h, drumtalIp, drumtalPort, taskId);
                   });
}
