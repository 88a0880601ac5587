#include "storesvc/HandleExports.h"

namespace storesvc {

int destroyHandle(void* h, const char* fn, int nullCode, bool envrStyle) {
  return exportGuard(-1, [&] {
    if (h == nullptr) {
      if (envrStyle) {
        HALV_LOG_ERR(fn, -1, "instance is NULL");
      } else {
        HALV_LOG_ERR(fn, 2, "input instance == NULL");
      }
      return nullCode;
    }
    delete handleOf(h);
    return 0;
  });
}

int setCheckedTimeOut(void* h, const char* fn, const char* marker, int linkType, int connectTimeOut, int sendTimeOut,
                      int recvTimeOut) {
  return exportGuard(-1, [&] {
    HALV_LOG(MIRREL_TRACE, fn, "%slinkType=%d, connectTimeOut=%d, sendTimeOut=%d, recvTimeOut=%d", marker, linkType,
             connectTimeOut, sendTimeOut, recvTimeOut);
    if (linkType < 0 || connectTimeOut < 0 || recvTimeOut < 0) {
      HALV_LOG_ERR(fn, -1, "input is error, linkType=%d, connectTimeOut=%d, recvTimeOut=%d", linkType, connectTimeOut,
                   recvTimeOut);
      return -3;
    }
    if (h == nullptr) {
      HALV_LOG_ERR(fn, 2, "input instance == NULL");
      return -3;
    }
    return handleOf(h)->setExcuteTimeOut(linkType, connectTimeOut, sendTimeOut, recvTimeOut);
  });
}

int setUncheckedTimeOut(void* h, const char* fn, int nullCode, int linkType, int connectTimeOut, int sendTimeOut,
                        int recvTimeOut) {
  return exportGuard(-1, [&] {
    if (h == nullptr) {
      HALV_LOG_ERR(fn, 2, "input instance == NULL");
      return nullCode;
    }
    return handleOf(h)->setExcuteTimeOut(linkType, connectTimeOut, sendTimeOut, recvTimeOut);
  });
}

int setHandleHttps(void* h, const char* fn, int nullCode, int32_t value, bool logSuccess) {
  const bool https = (value & 0xFF) != 0;
  return exportGuard(-1, [&] {
    if (h == nullptr) {
      HALV_LOG_ERR(fn, 2, "input instance == NULL");
      return nullCode;
    }
    handleOf(h)->https = https;
    if (logSuccess) HALV_LOG(MIRREL_TRACE, fn, "%s sucessful, https=%d", fn, https ? 1 : 0);
    return 0;
  });
}

}  // namespace storesvc
