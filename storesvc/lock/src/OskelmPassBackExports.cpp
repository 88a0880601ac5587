// Handle exports of the Oskelm pass-back family.
#include "halvoring.h"

#include "storesvc/HandleErrorText.h"
#include "OperationExports.h"
#include "storesvc/HandleExports.h"
#include "storesvc/oskelm_passback.h"
#include "winapi/exports.h"

using namespace storesvc;

KAVREL_API int32_t OskelmPassBack_CreateInstance(void** out) {
  return createHandle<oskelm_passback>(out, "OskelmPassBack_CreateInstance", CreateLog::withPointer, -1, -3);
}

KAVREL_API int32_t OskelmPassBack_DestroyInstance(void* handle) {
  // The code passed is -1, the same value runPassBack gives for a NULL handle; the manual-record
  // exports pass -3 at this place.
  return destroyHandle(handle, "OskelmPassBack_DestroyInstance", -1);
}

KAVREL_API int32_t OskelmPassBack_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut, int32_t sendTimeOut,
                                           int32_t recvTimeOut) {
  return setUncheckedTimeOut(handle, "OskelmPassBack_SetTimeOut", -1, linkType, connectTimeOut, sendTimeOut, recvTimeOut);
}

KAVREL_API int32_t OskelmPassBack_SetHttps(void* handle, int32_t https) {
  return setHandleHttps(handle, "OskelmPassBack_SetHttps", -1, https, false);
}

KAVREL_API const char* OskelmPassBack_GetLastErrorInfo(void* handle) {
  return errorTextExport(handle, "OskelmPassBack_GetLastErrorInfo", false);
}

namespace {

using PassBackOp = int (oskelm_passback::*)(const std::string&, int, const std::string&);

// NULL handle -1; NULL address or input, port 0 or less, or (`withResult`)
// a NULL result pointer -3. The result text is not emptied before the call.
int32_t runPassBack(void* handle, const char* ip, int32_t port, const char* xml, const char** result, bool withResult,
                    const char* fn, PassBackOp op) {
  return exportGuard(-1, [&]() -> int32_t {
    // The handle is tested ahead of the arguments, so a call with both a NULL handle and a NULL
    // input gives -1. The manual-record exports give -3 for either mistake, so callers cannot
    // share one reading of the codes.
    if (handle == nullptr) {
      HALV_LOG_ERR(fn, 2, "input instance == NULL");
      return -1;
    }
    // Port 0 is refused here, although argumentsRefused in the other families lets it pass. The
    // result pointer counts just when withResult is set, because the stop operation has none to
    // offer.
    if (ip == nullptr || port <= 0 || xml == nullptr || (withResult && result == nullptr)) {
      // Either pointer may be the NULL one that led here, so each is replaced by a printable text
      // before it reaches %s or the masking.
      HALV_LOG_ERR(fn, -1, "input is error, drumtalAddress=%s, drumtalPort=%d, inputXml=%s", ip ? ip : "(null)", port,
                   xml ? maskSecretsForLog(xml).c_str() : "(null)");
      return -3;
    }
    HALV_LOG(MIRREL_DETAIL, fn, "drumtalAddress=%s, drumtalPort=%d, inputXml=%s", ip, port,
             maskSecretsForLog(xml).c_str());
    auto& h = *static_cast<oskelm_passback*>(handleOf(handle));
    // The members of this class take address, port, input, a different order from manual_record.
    // Folding comes before the test below, so a 0 there means that the member itself returned 0.
    const int32_t r = foldedCode((h.*op)(ip, port, xml));
    // The caller gets a pointer into the handle's own string, not a copy. It must not be freed,
    // and it stops being valid when resultText changes or the handle is destroyed. After any
    // failure *result keeps what the caller had in it, so the return code has to be checked first.
    if (r == 0 && withResult) *result = h.resultText.c_str();
    return r;
  });
}

}  // namespace

KAVREL_API int32_t OskelmPassBack_SetPassBackManualRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                          const char* inputXml, const char** result) {
  return runPassBack(handle, drumtalIp, drumtalPort, inputXml, result, true, "OskelmPassBack_SetPassBackManualRecord",
                     &oskelm_passback::SetPassBackManualRecord);
}

KAVREL_API int32_t OskelmPassBack_GetPassBackManualRecordStatus(void* handle, const char* drumtalIp,
                                                                int32_t drumtalPort, const char* inputXml,
                                                                const char** result) {
  return runPassBack(handle, drumtalIp, drumtalPort, inputXml, result, true,
                     "OskelmPassBack_GetPassBackManualRecordStatus", &oskelm_passback::GetPassBackManualRecordStatus);
}

KAVREL_API int32_t OskelmPassBack_StopPassBackManualRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                           const char* inputXml) {
  // With withResult false the NULL result pointer is neither refused nor written through.
  return runPassBack(handle, drumtalIp, drumtalPort, inputXml, nullptr, false,
                     "OskelmPassBack_StopPassBackManualRecord", &oskelm_passback::StopPassBackManualRecord);
}
