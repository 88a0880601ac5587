// The argument checks and code folding that the operation exports of the
// manual-record, backup and deletion families share.
#pragma once

#include <cstdint>

#include "storesvc/LogMask.h"
#include "storesvc/SearchLog.h"

namespace storesvc {

// -3 (logged) is due when the address or the input is NULL or the port
// negative (checked first), or the handle is NULL.
inline bool argumentsRefused(const char* ip, int32_t port, const char* xml, const char* fn) {
  if (ip != nullptr && port >= 0 && xml != nullptr) return false;
  HALV_LOG_ERR(fn, -1, "intput is error,drumtalAddress= %s, drumtalPort=%d, inputXml=%s", ip ? ip : "(null)", port,
               xml ? maskSecretsForLog(xml).c_str() : "(null)");
  return true;
}

inline bool operationRefused(const void* handle, const char* ip, int32_t port, const char* xml, const char* fn) {
  if (argumentsRefused(ip, port, xml, fn)) return true;
  if (handle != nullptr) return false;
  HALV_LOG_ERR(fn, 2, "input instance == NULL");
  return true;
}

// 0, -2 and -3 pass, every other failure is -1.
inline int32_t foldedCode(int r) { return r == 0 || r == -2 || r == -3 ? r : -1; }

}  // namespace storesvc
