// Exports of the unified storage-service family: they return the
// operation's own codes (ordinal 123 folds them as the old families do).
#include "halvoring.h"

#include "storesvc/HandleExports.h"
#include "storesvc/LogMask.h"
#include "storesvc/storeservice_manage.h"
#include "winapi/exports.h"

using namespace storesvc;

namespace {

using Query = int (storeservice_manage::*)(const std::string&, int, const std::string&, std::string&);
using Command = int (storeservice_manage::*)(const std::string&, int, const std::string&);

// Callers answer a nullptr from here with 2. The handle must hold a storeservice_manage, even
// though most exports below carry a SearchRecord_ name; the static cast does not check this.
storeservice_manage* storeHandle(void* handle, const char* fn) {
  if (handle == nullptr) {
    HALV_LOG_ERR(fn, 2, "input instance == NULL");
    return nullptr;
  }
  return static_cast<storeservice_manage*>(handleOf(handle));
}

// Tests what queries and commands have in common. Port 0 passes only with portZeroAllowed; -1 is
// refused either way. The failure line replaces null texts before formatting them.
bool inputOk(const char* fn, const char* ip, int32_t port, const char* xml, bool portZeroAllowed) {
  const bool badPort = portZeroAllowed ? port < 0 : port <= 0;
  if (ip != nullptr && !badPort && xml != nullptr) return true;
  HALV_LOG_ERR(fn, 1, "input error, drumtalIp=%s, drumtalPort=%d, xml=%s", ip ? ip : "(null)", port,
               xml ? maskSecretsForLog(xml).c_str() : "(null)");
  return false;
}

// Unlike the frame of the record-search queries, this one tests the handle before the input and
// does not fold: a null handle is 2, bad input is 1, and other codes come from the operation. The
// answer is a pointer into the handle's resultText and ends with the next query on that handle.
int32_t runQuery(void* handle, const char* ip, int32_t port, const char* xml, const char** queryResult,
                 const char* fn, Query op, bool portZeroAllowed = false) {
  return exportGuard(-1, [&]() -> int32_t {
    storeservice_manage* h = storeHandle(handle, fn);
    if (h == nullptr) return 2;
    // queryResult is tested here because commands, which share inputOk, have no such parameter.
    if (!inputOk(fn, ip, port, xml, portZeroAllowed) || queryResult == nullptr) return 1;
    // Done only after all checks, so a refused call leaves the earlier answer and its pointer as
    // they were.
    h->resultText.clear();
    const int r = (h->*op)(ip, port, xml, h->resultText);
    if (r != 0) {
      HALV_LOG_ERR(fn, r, "%s fail", fn);
      // Passed on unchanged: a -5 stays -5 here, where the folding exports would return -1.
      return r;
    }
    *queryResult = h->resultText.c_str();
    return 0;
  });
}

// Frame for operations without an answer text. It leaves resultText alone, so a pointer from an
// earlier query is not ended by the frame.
int32_t runCommand(void* handle, const char* ip, int32_t port, const char* xml, const char* fn, Command op) {
  return exportGuard(-1, [&]() -> int32_t {
    storeservice_manage* h = storeHandle(handle, fn);
    if (h == nullptr) return 2;
    // Of the three commands only ManualRecord has an entry line. It comes before the input check,
    // so a refused call is logged too and null texts must be replaced here.
    if (op == &storeservice_manage::ManualRecord) {
      HALV_LOG(MIRREL_DETAIL, fn, "drumtalIp=%s, drumtalPort=%d, inputXml=%s", ip ? ip : "(null)", port,
               xml ? maskSecretsForLog(xml).c_str() : "(null)");
    }
    if (!inputOk(fn, ip, port, xml, false)) return 1;
    const int r = (h->*op)(ip, port, xml);
    // Only the log line depends on failure; the operation's code is returned either way.
    if (r != 0) HALV_LOG_ERR(fn, r, "%s fail", fn);
    return r;
  });
}

}  // namespace

KAVREL_API int32_t SearchRecord_ManualRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                             const char* inputXml) {
  return runCommand(handle, drumtalIp, drumtalPort, inputXml, "SearchRecord_ManualRecord",
                    &storeservice_manage::ManualRecord);
}

KAVREL_API int32_t SearchRecord_LockCameraRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                 const char* inputXml) {
  return runCommand(handle, drumtalIp, drumtalPort, inputXml, "SearchRecord_LockCameraRecord",
                    &storeservice_manage::LockCameraRecord);
}

KAVREL_API int32_t SearchRecord_UnLockCameraRecord(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                   const char* inputXml) {
  return runCommand(handle, drumtalIp, drumtalPort, inputXml, "SearchRecord_UnLockCameraRecord",
                    &storeservice_manage::UnLockCameraRecord);
}

// The optional last argument is portZeroAllowed; without it __VA_OPT__ drops the comma and the
// default, false, refuses port 0. #name is the only name in the log lines, so two exports over one
// operation can be told apart there.
#define HALV_STORE_QUERY(name, op, ...)                                                                       \
  KAVREL_API int32_t name(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,     \
                          const char** queryResult) {                                                         \
    return runQuery(handle, drumtalIp, drumtalPort, queryXml, queryResult, #name,                             \
                    &storeservice_manage::op __VA_OPT__(, ) __VA_ARGS__);                                     \
  }

// The first two exports run the same SearchCameraRecord and differ only in the logged name. The
// last one passes true, so port 0 reaches its operation; the others answer it with 1.
HALV_STORE_QUERY(SearchRecord_SearchCameraRecord, SearchCameraRecord)
HALV_STORE_QUERY(SearchRecord_SearchSmartRecord, SearchCameraRecord)
HALV_STORE_QUERY(SearchReocrd_GetCameraStream, GetCameraStream)
HALV_STORE_QUERY(SearchRecord_FindCameraRecord, FindCameraRecord)
HALV_STORE_QUERY(SearchRecord_DirectSearchPcnvrRecord, DircetSearchPcnvrRecord, true)

KAVREL_API int32_t SearchRecord_SearchRecordMonthly(void* handle, const char* drumtalIp, int32_t drumtalPort,
                                                    const char* queryXml, const char** queryResult) {
  // This export keeps the codes of the record-search queries and not those of its own family:
  // input is judged first, port 0 is allowed, and a null handle gives -3 where the frames above
  // give 2.
  return exportGuard(-1, [&]() -> int32_t {
    const char* fn = "SearchRecord_SearchRecordMonthly";
    if (drumtalIp == nullptr || drumtalPort < 0 || queryXml == nullptr || queryResult == nullptr) {
      HALV_LOG_ERR(fn, -1, "intput is error,drumtalAddress= %s, drumtalPort=%d, queryXml=%s",
                   drumtalIp ? drumtalIp : "(null)", drumtalPort, queryXml ? queryXml : "(null)");
      return -3;
    }
    HALV_LOG(MIRREL_TRACE, fn, "drumtalAddress=%s, drumtalPort=%d, queryXml=%s", drumtalIp, drumtalPort, queryXml);
    if (handle == nullptr) {
      HALV_LOG_ERR(fn, 2, "input instance == NULL");
      return -3;
    }
    // The object is still a storeservice_manage, whatever codes the export uses.
    auto* h = static_cast<storeservice_manage*>(handleOf(handle));
    h->resultText.clear();
    const int r = h->SearchRecordMonthly(drumtalIp, drumtalPort, queryXml, h->resultText);
    if (r != 0) {
      HALV_LOG_ERR(fn, -1, "SearchRecordMonthly fail,ret= %d", r);
      // The log line has the operation's code; the caller gets -2 or -3 as they are and -1 for the
      // rest, so a 1 or 2 from the operation is returned as -1.
      return r == -2 || r == -3 ? r : -1;
    }
    *queryResult = h->resultText.c_str();
    return 0;
  });
}
