// Library start and stop, the https switch and the exports that take any
// handle.
#include "halvoring.h"

#include "pargoss/pargoss_client.h"

#include "storesvc/HandleErrorText.h"
#include "storesvc/HandleExports.h"
#include "winapi/exports.h"

using namespace storesvc;

// The gateway client counts its starts, so this start and the plug-in's
// own share one running library.
KAVREL_API int32_t ClientRecord_Init(void) {
  return exportGuard(-1, [&] {
    HALV_LOG(MIRREL_TRACE, "ClientRecord_Init", "ClientRecord_Init");
    mirrel_open("log4cxx.properties", 0);
    // The logger is opened before this start so that a failure line has somewhere to go. Just -1
    // counts as failure; other results let the library start.
    if (PARGOSS_Init() == -1) {
      HALV_LOG(MIRREL_ERROR, "ClientRecord_Init", "PARGOSS_Init Fail, PARGOSS_GetLastError=%d", PARGOSS_GetLastError());
      return -1;
    }
    return 0;
  });
}

KAVREL_API int32_t ClientRecord_Uninit(void) {
  return exportGuard(0, [&] {
    // The log closes before the gateway client is stopped, and the stop's own result is not looked
    // at: the caller gets 0 either way.
    mirrel_close();
    PARGOSS_Fini();
    return 0;
  });
}

// Opens the log and nothing else. The gateway client is not started here, so a program that needs
// it calls ClientRecord_Init as well.
KAVREL_API int32_t StoreService_Init(void) {
  return exportGuard(0, [&] {
    mirrel_open("log4cxx.properties", 0);
    HALV_LOG(MIRREL_TRACE, "StoreService_Init", "StoreService_Init");
    return 0;
  });
}

KAVREL_API int32_t StoreService_Uninit(void) {
  return exportGuard(0, [&] {
    mirrel_close();
    return 0;
  });
}

// Takes no handle: the switch belongs to the module, while ClientRecord_SetHttps below changes a
// single handle.
KAVREL_API void ClientEnableHttps(void) { setModuleHttpsSwitch(true); }

KAVREL_API void ClientUnableHttps(void) { setModuleHttpsSwitch(false); }

KAVREL_API int32_t ClientRecord_SetTimeOut(void* handle, int32_t linkType, int32_t connectTimeOut, int32_t sendTimeOut,
                                           int32_t recvTimeOut) {
  return exportGuard(-1, [&] {
    const char* fn = "ClientRecord_SetTimeOut";
    // Tested before anything else because the handle is dereferenced at the end; a null handle is
    // answered with 2.
    if (handle == nullptr) {
      HALV_LOG_ERR(fn, 2, "input instance == NULL");
      return 2;
    }
    HALV_LOG(MIRREL_TRACE, fn, "linkType=%d, connectTimeOut=%d, sendTimeOut=%d, recvTimeOut=%d", linkType, connectTimeOut,
             sendTimeOut, recvTimeOut);
    // Zero passes this test. A refused value gives the caller 1, although the log line carries -1,
    // and the handle keeps its former time-outs.
    if (linkType < 0 || connectTimeOut < 0 || recvTimeOut < 0) {
      HALV_LOG_ERR(fn, -1, "input is error, linkType=%d, connectTimeOut=%d, recvTimeOut=%d", linkType, connectTimeOut,
                   recvTimeOut);
      return 1;
    }
    return handleOf(handle)->setExcuteTimeOut(linkType, connectTimeOut, sendTimeOut, recvTimeOut);
  });
}

KAVREL_API int32_t ClientRecord_SetHttps(void* handle, int32_t https) {
  return setHandleHttps(handle, "ClientRecord_SetHttps", 1, https, true);
}

// The text is not copied: the pointer leads into the handle's own string, so the caller must copy
// it before using the handle again or destroying it.
KAVREL_API const char* ClientRecord_GetLastErrorXml(void* handle) {
  return errorTextExport(handle, "ClientRecord_GetLastErrorXml", false);
}
