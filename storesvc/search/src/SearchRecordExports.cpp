// Handle exports of the record-search family.
#include "halvoring.h"

#include "storesvc/HandleErrorText.h"
#include "storesvc/HandleExports.h"
#include "storesvc/search_record.h"
#include "winapi/exports.h"

using namespace storesvc;

// Makes the search_record that the other exports of this family cast the handle back to. The
// prefix of an export does not tell which object it needs: SearchRecord_ManualRecord, for one,
// casts its handle to storeservice_manage.
KAVREL_API int32_t SearchRecord_CreateInstance(void** out) {
  return createHandle<search_record>(out, "SearchRecord_CreateInstance", CreateLog::search, -1, -3);
}

KAVREL_API int32_t SearchRecord_DestroyInstance(void* handle) {
  return destroyHandle(handle, "SearchRecord_DestroyInstance", -3);
}

KAVREL_API int32_t SearchRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut, int32_t sendTimeOut,
                                           int32_t recvTimeOut) {
  return setCheckedTimeOut(handle, "SearchRecord_SetTimeOut", "", linkType, connectTimeOut, sendTimeOut, recvTimeOut);
}

KAVREL_API const char* SearchRecord_GetLastErrorInfo(void* handle) {
  return exportGuard(static_cast<const char*>(nullptr), [&] {
    const char* fn = "SearchRecord_GetLastErrorInfo";
    HALV_LOG(MIRREL_TRACE, fn, "instance=%p", handle);
    if (handle == nullptr) {
      HALV_LOG_ERR(fn, 2, "input instance == NULL");
      // The cast keeps the lambda's return type a plain const char*; a bare nullptr here would
      // make it std::nullptr_t.
      return static_cast<const char*>(nullptr);
    }
    return handleErrorText(handleOf(handle));
  });
}
