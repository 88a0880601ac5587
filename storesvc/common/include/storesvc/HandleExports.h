// The handle exports that every family shares: create, destroy, time-outs
// and https, with the codes and log lines each family gives them.
#pragma once

#include <cstdint>
#include <new>

#include "storesvc/IOperBase.h"
#include "storesvc/ModuleHttps.h"
#include "storesvc/SearchLog.h"

namespace storesvc {

// Runs the body of an export. Only a failed allocation inside the logging can
// raise an exception there; it ends as `failValue` instead of crossing the
// library's interface.
template <class R, class F>
R exportGuard(R failValue, F body) noexcept {
  try {
    return body();
  } catch (...) {
    return failValue;
  }
}

enum class CreateLog {
  plain,        // "pObj == NULL" on failure, "<export> sucessful" on success
  search,       // the record-search failure text
  silent,       // nothing on success
  withPointer,  // the success line names the new handle
};

// Creates a handle of class T with its defaults and the module https switch.
// `noMemoryCode` answers a failed allocation, `badInputCode` a NULL `out`
// (the library never writes through a NULL pointer).
template <class T>
int createHandle(void** out, const char* fn, CreateLog style, int noMemoryCode, int badInputCode) {
  return exportGuard(noMemoryCode, [&] {
    if (out == nullptr) {
      HALV_LOG_ERR(fn, badInputCode, "out == NULL");
      return badInputCode;
    }
    T* handle = new (std::nothrow) T();
    if (handle == nullptr) {
      if (style == CreateLog::search) {
        HALV_LOG_ERR(fn, 1001, "pObj == NULL, new fail, not enough memory");
      } else {
        HALV_LOG_ERR(fn, 1001, "pObj == NULL");
      }
      return noMemoryCode;
    }
    handle->https = moduleHttpsSwitch();
    *out = static_cast<IOperBase*>(handle);
    if (style == CreateLog::withPointer) {
      HALV_LOG(MIRREL_TRACE, fn, "%s sucessful, pObj=%p", fn, *out);
    } else if (style != CreateLog::silent) {
      HALV_LOG(MIRREL_TRACE, fn, "%s sucessful", fn);
    }
    return 0;
  });
}

// The handle behind an opaque pointer; the exports test it only against NULL.
inline IOperBase* handleOf(void* h) { return static_cast<IOperBase*>(h); }

// Deletes the handle through its virtual destructor; `nullCode` for NULL.
// `envrStyle` selects the eNVR pass-back family's NULL line.
int destroyHandle(void* h, const char* fn, int nullCode, bool envrStyle = false);

// The helpers below answer -1 where exportGuard catches an exception.

// Time-outs with the value check: a negative linkType, connectTimeOut or
// recvTimeOut (checked first) and a NULL handle both give -3; sendTimeOut is
// stored as given. `marker` goes in front of the logged values.
int setCheckedTimeOut(void* h, const char* fn, const char* marker, int linkType, int connectTimeOut,
                      int sendTimeOut, int recvTimeOut);

// Time-outs stored without any check; `nullCode` for a NULL handle.
int setUncheckedTimeOut(void* h, const char* fn, int nullCode, int linkType, int connectTimeOut, int sendTimeOut,
                        int recvTimeOut);

// Stores the https flag; `nullCode` for a NULL handle. The flag is one byte
// carried in the int: only the low byte counts.
int setHandleHttps(void* h, const char* fn, int nullCode, int32_t https, bool logSuccess);

}  // namespace storesvc
