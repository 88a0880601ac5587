// Handle exports of the NVR-operation family.
#include "halvoring.h"

#include "OperationExports.h"
#include "storesvc/HandleExports.h"
#include "storesvc/nvr_operator.h"
#include "winapi/exports.h"

using namespace storesvc;

KAVREL_API int32_t NvrOp_CreateInstance(void** out) {
  return createHandle<nvr_operator>(out, "NvrOp_CreateInstance", CreateLog::plain, -1, -3);
}

KAVREL_API int32_t NvrOp_DestroyInstance(void* handle) { return destroyHandle(handle, "NvrOp_DestroyInstance", -3); }

KAVREL_API int32_t NvrOp_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut, int32_t sendTimeOut,
                                    int32_t recvTimeOut) {
  return setCheckedTimeOut(handle, "NvrOp_SetTimeOut", "", linkType, connectTimeOut, sendTimeOut, recvTimeOut);
}

KAVREL_API int32_t NvrOp_SetHttps(void* handle, int32_t https) {
  return setHandleHttps(handle, "NvrOp_SetHttps", -3, https, true);
}

KAVREL_API int32_t NvrOp_DelRecord(void* handle, const char* nvrIp, int32_t nvrPort, const char* inputXml) {
  const char* fn = "NvrOp_DelRecord";
  return exportGuard(-1, [&]() -> int32_t {
    // One combined check is enough in this family, since the trace line comes after the handle
    // test. From here on the handle, address and input are not NULL and the port is 0 or more.
    if (operationRefused(handle, nvrIp, nvrPort, inputXml, fn)) return -3;
    HALV_LOG(MIRREL_TRACE, fn, "nvrAddress=%s, nvrPort=%d, inputXml=%s", nvrIp, nvrPort,
             maskSecretsForLog(inputXml).c_str());
    auto& h = *static_cast<nvr_operator*>(handleOf(handle));
    // The handle outlives the call, so its workText may still hold text from an earlier one.
    // Emptying it first keeps that text from being taken for part of this deletion.
    h.workText.clear();
    return foldedCode(h.DelRecord(inputXml, nvrIp, nvrPort));
  });
}
