// Handle exports of the manual-record family.
#include "halvoring.h"

#include "storesvc/HandleErrorText.h"
#include "storesvc/HandleExports.h"
#include "storesvc/manual_record.h"
#include "winapi/exports.h"

using namespace storesvc;

KAVREL_API int32_t ManualRecordCreateInstance(void** out) {
  return createHandle<manual_record>(out, "ManualRecordCreateInstance", CreateLog::plain, -1, -3);
}

KAVREL_API int32_t ManualRecordDestroyInstance(void* handle) {
  return destroyHandle(handle, "ManualRecordDestroyInstance", -3);
}

KAVREL_API int32_t ManualRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut, int32_t sendTimeOut,
                                           int32_t recvTimeOut) {
  return setCheckedTimeOut(handle, "ManualRecord_SetTimeOut", "", linkType, connectTimeOut, sendTimeOut, recvTimeOut);
}

KAVREL_API const char* ManualRecord_GetLastErrorInfo(void* handle) {
  return errorTextExport(handle, "ManualRecord_GetLastErrorInfo", false);
}
