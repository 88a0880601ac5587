// Handle exports of the eNVR pass-back family.
#include "halvoring.h"

#include "OperationExports.h"
#include "storesvc/HandleErrorText.h"
#include "storesvc/HandleExports.h"
#include "storesvc/envr_passback.h"
#include "winapi/exports.h"

using namespace storesvc;

KAVREL_API int32_t EnvrPassBack_CreateInstance(void** out) {
  return createHandle<envr_passback>(out, "EnvrPassBack_CreateInstance", CreateLog::withPointer, -1, -3);
}

KAVREL_API int32_t EnvrPassBack_DestroyInstance(void* handle) {
  return destroyHandle(handle, "EnvrPassBack_DestroyInstance", -1, true);
}

KAVREL_API int32_t EnvrPassBack_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut, int32_t sendTimeOut,
                                           int32_t recvTimeOut) {
  return setUncheckedTimeOut(handle, "EnvrPassBack_SetTimeOut", -1, linkType, connectTimeOut, sendTimeOut, recvTimeOut);
}

KAVREL_API int32_t EnvrPassBack_SetHttps(void* handle, int32_t https) {
  return setHandleHttps(handle, "EnvrPassBack_SetHttps", -1, https, false);
}

KAVREL_API const char* EnvrPassBack_GetLastErrorInfo(void* handle) {
  return errorTextExport(handle, "EnvrPassBack_GetLastErrorInfo", false);
}

namespace {

using EnvrOp = int (envr_passback::*)(const std::string&, int, const std::string&);

// -3 without calling anything for a NULL handle, address, input or (with a
// result) result pointer, or a port of 0 or less. With a result the result
// text is emptied before the call and handed out after a success.
int32_t runEnvr(void* handle, const char* ip, int32_t port, const char* xml, const char** result, bool withResult,
                const char* fn, EnvrOp op) {
  return exportGuard(-1, [&]() -> int32_t {
    // The result pointer counts only when withResult is set, so the exports without a result can
    // pass nullptr. Port 0 is refused here, whereas the record-lock exports refuse only negative
    // ports.
    if (handle == nullptr || ip == nullptr || port <= 0 || xml == nullptr || (withResult && result == nullptr)) {
      // ip can be the very argument that is NULL, and printing NULL through %s is undefined, hence
      // the substitute text.
      HALV_LOG_ERR(fn, -1, "input is error, drumtalAddress=%s, drumtalPort=%d", ip ? ip : "(null)", port);
      return -3;
    }
    // Reached only once ip and xml are known to be non-NULL. The document is masked because the
    // pass-back records include a recorder's user name and password.
    HALV_LOG(MIRREL_DETAIL, fn, "drumtalAddress=%s, drumtalPort=%d, inputXml=%s", ip, port,
             maskSecretsForLog(xml).c_str());
    // The cast is unchecked, so the handle must come from EnvrPassBack_CreateInstance; one of
    // another family would be read as the wrong class.
    auto& h = *static_cast<envr_passback*>(handleOf(handle));
    // Set, check and get share this one string. A pointer returned by a set call is therefore no
    // longer valid once a get call starts on the same handle, and the caller must copy the text in
    // between.
    if (withResult) h.resultText.clear();
    // ip and xml become temporary std::string objects that last until the method returns, so the
    // method must not keep references to them.
    const int32_t r = foldedCode((h.*op)(ip, port, xml));
    // The caller receives a view into the handle, not a copy: it must not free it, and it ends
    // when the handle is destroyed. On any other code the caller's pointer is not written.
    if (r == 0 && withResult) *result = h.resultText.c_str();
    return r;
  });
}

}  // namespace

KAVREL_API int32_t EnvrPassBack_SetPassBackManualRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                        const char* inputXml, const char** result) {
  // The member pointer's type fixes the argument order as address, port, document, so a method
  // with another order would not compile here.
  return runEnvr(handle, drumtalIp, drumtalPort, inputXml, result, true, "EnvrPassBack_SetPassBackManualRecord",
                 &envr_passback::SetPassBackManualRecord);
}

KAVREL_API int32_t EnvrPassBack_CheckPassBackManualExecutable(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                              const char* inputXml, const char** result) {
  // The answer per camera is in the result document; the return code tells only how the call as a
  // whole went.
  return runEnvr(handle, drumtalIp, drumtalPort, inputXml, result, true, "EnvrPassBack_CheckPassBackManualExecutable",
                 &envr_passback::CheckPassBackManualExecutable);
}

KAVREL_API int32_t EnvrPassBack_SetPassBackManualRecordStreamInfo(void* handle, const char* drumtalIp,
                                                                  int32_t drumtalPort, const char* inputXml) {
  // No result document: nullptr goes with withResult false, and the two must change together,
  // since true with nullptr would make each call return -3.
  return runEnvr(handle, drumtalIp, drumtalPort, inputXml, nullptr, false,
                 "EnvrPassBack_SetPassBackManualRecordStreamInfo", &envr_passback::SetPassBackManualRecordStreamInfo);
}

KAVREL_API int32_t EnvrPassBack_GetPassBackManualRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                        const char* inputXml, const char** result) {
  // On success the text replaces whatever an earlier set or check call left in the handle.
  return runEnvr(handle, drumtalIp, drumtalPort, inputXml, result, true, "EnvrPassBack_GetPassBackManualRecord",
                 &envr_passback::GetPassBackManualRecord);
}

KAVREL_API int32_t EnvrPassBack_ControlPassBackManualRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                            const char* inputXml) {
  // The return code is the whole outcome; runEnvr leaves an earlier result text in place.
  return runEnvr(handle, drumtalIp, drumtalPort, inputXml, nullptr, false, "EnvrPassBack_ControlPassBackManualRecord",
                 &envr_passback::ControlPassBackManualRecord);
}

KAVREL_API int32_t EnvrPassBack_DeletePassBackManualRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                           const char* inputXml) {
  // Like control, it hands out no document, so a result pointer from an earlier get is not
  // disturbed by runEnvr.
  return runEnvr(handle, drumtalIp, drumtalPort, inputXml, nullptr, false, "EnvrPassBack_DeletePassBackManualRecord",
                 &envr_passback::DeletePassBackManualRecord);
}
