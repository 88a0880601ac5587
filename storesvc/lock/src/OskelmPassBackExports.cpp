// Handle exports of the Oskelm pass-back family.
#include "halvoring.h"

#include "storesvc/HandleErrorText.h"
#include "storesvc/HandleExports.h"
#include "storesvc/oskelm_passback.h"
#include "winapi/exports.h"

using namespace storesvc;

KAVREL_API int32_t OskelmPassBack_CreateInstance(void** out) {
  return createHandle<oskelm_passback>(out, "OskelmPassBack_CreateInstance", CreateLog::withPointer, -1, -3);
}

KAVREL_API int32_t OskelmPassBack_DestroyInstance(void* handle) {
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
