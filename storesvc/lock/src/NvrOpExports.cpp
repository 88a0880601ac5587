// Handle exports of the NVR-operation family.
#include "halvoring.h"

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
