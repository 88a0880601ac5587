// Handle exports of the record-lock family.
#include "halvoring.h"

#include "storesvc/HandleErrorText.h"
#include "storesvc/HandleExports.h"
#include "storesvc/lock_record.h"
#include "winapi/exports.h"

using namespace storesvc;

KAVREL_API int32_t LockRecord_CreateInstance(void** out) {
  return createHandle<lock_record>(out, "LockRecord_CreateInstance", CreateLog::plain, -1, -3);
}

KAVREL_API int32_t LockRecord_DestroyInstance(void* handle) {
  return destroyHandle(handle, "LockRecord_DestroyInstance", -2);
}

KAVREL_API int32_t LockRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut, int32_t sendTimeOut,
                                         int32_t recvTimeOut) {
  return setCheckedTimeOut(handle, "LockRecord_SetTimeOut", "", linkType, connectTimeOut, sendTimeOut, recvTimeOut);
}

KAVREL_API const char* LockRecord_GetLastErrorInfo(void* handle) {
  return errorTextExport(handle, "LockRecord_GetLastErrorInfo", true);
}
