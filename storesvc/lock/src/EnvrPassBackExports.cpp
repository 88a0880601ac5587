// Handle exports of the eNVR pass-back family.
#include "halvoring.h"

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
