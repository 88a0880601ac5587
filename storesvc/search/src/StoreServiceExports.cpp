// Handle exports of the unified storage-service family.
#include "halvoring.h"

#include "storesvc/HandleExports.h"
#include "storesvc/storeservice_manage.h"
#include "winapi/exports.h"

using namespace storesvc;

// Makes a storeservice_manage, not a search_record. The two codes differ from those of
// SearchRecord_CreateInstance, so the results of the two cannot be read alike.
KAVREL_API int32_t StoreService_CreateInstance(void** out) {
  return createHandle<storeservice_manage>(out, "StoreService_CreateInstance", CreateLog::silent, 3, 1);
}

// The 2 given here is also the code that most query exports of this family return for a null
// handle.
KAVREL_API int32_t StoreService_DestroyInstance(void* handle) {
  return destroyHandle(handle, "StoreService_DestroyInstance", 2);
}

// Differs from SearchRecord_SetTimeOut only in the names and the "[6.X] " text.
KAVREL_API int32_t StoreService_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut, int32_t sendTimeOut,
                                           int32_t recvTimeOut) {
  return setCheckedTimeOut(handle, "StoreService_SetTimeOut", "[6.X] ", linkType, connectTimeOut, sendTimeOut,
                           recvTimeOut);
}

KAVREL_API int32_t SearchRecord_SetHttps(void* handle, int32_t https) {
  return setHandleHttps(handle, "SearchRecord_SetHttps", 2, https, true);
}
