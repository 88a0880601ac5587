// Handle exports of the backup family.
#include "halvoring.h"

#include "storesvc/HandleExports.h"
#include "storesvc/nvr_backuprecord.h"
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
