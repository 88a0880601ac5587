// Handle exports of the record-lock family.
#include "halvoring.h"

#include "storesvc/HandleErrorText.h"
#include "storesvc/HandleExports.h"
#include "storesvc/LogMask.h"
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

namespace {

using WithResult = int (lock_record::*)(std::string&, const std::string&, int, const std::string&);
using Command = int (lock_record::*)(const std::string&, int, const std::string&);

// The argument checks of the family; -3 (logged) when one fails.
bool argumentsRefused(void* handle, const char* ip, int32_t port, const char* xml, const char* fn) {
  // Port 0 passes and -1 is refused. These arguments are tested before the handle, so when both
  // are bad only this message is logged.
  if (ip == nullptr || port < 0 || xml == nullptr) {
    // Either pointer may be the NULL one, so both get a printable substitute, and a document that
    // is present is masked first.
    HALV_LOG_ERR(fn, -1, "intput is error,drumtalAddress= %s, drumtalPort=%d, lockXml=%s", ip ? ip : "(null)", port,
                 xml ? maskSecretsForLog(xml).c_str() : "(null)");
    return true;
  }
  if (handle == nullptr) {
    HALV_LOG_ERR(fn, 2, "input instance == NULL");
    return true;
  }
  return false;
}

// Reduces an operation's code to the four that callers can get: 0, -2 and -3 pass unchanged and
// everything else becomes -1, so a 5 is returned as -1 and is not mistaken for success.
int32_t folded(int r) { return r == 0 || r == -2 || r == -3 ? r : -1; }

int32_t runLock(void* handle, const char* ip, int32_t port, const char* xml, const char** result, const char* fn,
                WithResult op, bool logHandle) {
  return exportGuard(-1, [&]() -> int32_t {
    // Must precede the rest, which uses handle, ip and xml without testing them again.
    if (argumentsRefused(handle, ip, port, xml, fn)) return -3;
    // The library never writes through a NULL result pointer.
    if (result == nullptr) {
      HALV_LOG_ERR(fn, -1, "queryResult == NULL");
      return -3;
    }
    // Only the three device exports ask for this line.
    if (logHandle) HALV_LOG(MIRREL_TRACE, fn, "pObj=%p", handle);
    // No type check happens here: the handle must be one from LockRecord_CreateInstance.
    auto* h = static_cast<lock_record*>(handleOf(handle));
    // Clears the previous answer, so a failed call cannot leave it behind. It also ends the use of
    // a pointer handed out earlier on this handle, as that points into the same string.
    h->resultText.clear();
    // The handle's own resultText is passed as the result argument. Inside the method the two
    // names mean one string, so clearing or assigning either changes both.
    const int32_t r = folded((h->*op)(h->resultText, ip, port, xml));
    // The text still belongs to the handle: the caller copies it before the next call with a
    // result and never frees it. After a failure the caller's pointer is not written.
    if (r == 0) *result = h->resultText.c_str();
    return r;
  });
}

// The counterpart of runLock for operations that answer with a code alone; it neither clears nor
// hands out resultText, and it applies the same argument checks and the same folding.
int32_t runCommand(void* handle, const char* ip, int32_t port, const char* xml, const char* fn, Command op) {
  return exportGuard(-1, [&]() -> int32_t {
    if (argumentsRefused(handle, ip, port, xml, fn)) return -3;
    auto* h = static_cast<lock_record*>(handleOf(handle));
    return folded((h->*op)(ip, port, xml));
  });
}

}  // namespace

// Makes one complete exported function per use, so the uses below need no semicolon. The export's
// name is also turned into the text used in the log, and op must be a lock_record member with the
// WithResult signature.
#define HALV_LOCK_EXPORT(name, op, logHandle)                                                                  \
  KAVREL_API int32_t name(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* lockXml,     \
                          const char** queryResult) {                                                        \
    return runLock(handle, drumtalIp, drumtalPort, lockXml, queryResult, #name, &lock_record::op, logHandle); \
  }

// Export names and method names differ: an export without Multi runs the One method, so
// LockRecordByTime_Envr runs LockOneEnvrRecordByTime. A wrong pairing would still compile, because
// all these methods share one signature.
HALV_LOCK_EXPORT(LockRecordByTime_Envr, LockOneEnvrRecordByTime, false)
HALV_LOCK_EXPORT(UnlockRecordByTime_Envr, UnLockOneEnvrRecordByTime, false)
HALV_LOCK_EXPORT(LockMultiRecordByTime_Envr, LockMultiEnvrRecordByTime, false)
HALV_LOCK_EXPORT(UnlockMultiRecordByTime_Envr, UnLockMultiEnvrRecordByTime, false)
HALV_LOCK_EXPORT(QueryLockRecordByTime_Envr, QueryLockOneEnvrRecordByTime, false)
HALV_LOCK_EXPORT(QueryLockMultiRecordByTime_Envr, QueryLockMultiEnvrRecordByTime, false)
HALV_LOCK_EXPORT(LockRecordByTime_Nvr, LockOneNvrRecordByTime, false)
HALV_LOCK_EXPORT(UnlockRecordByTime_Nvr, UnLockOneNvrRecordByTime, false)
HALV_LOCK_EXPORT(LockMultiRecordByTime_Nvr, LockMultiNvrRecordByTime, false)
HALV_LOCK_EXPORT(UnlockMultiRecordByTime_Nvr, UnLockMultiNvrRecordByTime, false)
HALV_LOCK_EXPORT(QueryLockRecordByTime_Nvr, QueryLockOneNvrRecordByTime, false)
HALV_LOCK_EXPORT(QueryLockMultiRecordByTime_Nvr, QueryLockMultiNvrRecordByTime, false)
HALV_LOCK_EXPORT(LockRecordByTime_Device, LockOneDeviceRecordByTime, true)
HALV_LOCK_EXPORT(UnlockRecordByTime_Device, UnLockOneDeviceRecordByTime, true)
HALV_LOCK_EXPORT(QueryLockRecordByTime_Device, QueryLockOneDeviceRecordByTime, true)

KAVREL_API int32_t LockMultiRecordByTime_Oskelm(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                const char* lockXml) {
  // Written out by hand because the pool-storage methods have no result argument and so do not fit
  // the macro.
  return runCommand(handle, drumtalIp, drumtalPort, lockXml, "LockMultiRecordByTime_Oskelm",
                    &lock_record::LockMultiOskelmRecordByTime);
}

KAVREL_API int32_t UnLockMultiRecordByTime_Oskelm(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                  const char* lockXml) {
  // This export spells UnLock where the macro's exports spell Unlock. Exported names are matched
  // by exact case, so changing it would break callers that look it up.
  return runCommand(handle, drumtalIp, drumtalPort, lockXml, "UnLockMultiRecordByTime_Oskelm",
                    &lock_record::UnLockMultiOskelmRecordByTime);
}
