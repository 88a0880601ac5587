// Record-search exports that run a search-service operation.
#include "halvoring.h"

#include "storesvc/HandleExports.h"
#include "storesvc/LogMask.h"
#include "storesvc/search_record.h"
#include "winapi/exports.h"

using namespace storesvc;

namespace {

using Operation = int (search_record::*)(const std::string&, int, const std::string&, std::string&);

// Which ports an export refuses before the call. Port 0 passes under belowZero and is refused
// under zeroOrBelow; -1 is refused under both.
enum class PortCheck { belowZero, zeroOrBelow };

// How an export logs its success after the hand-over.
enum class SuccessLine { none, full };

// The old-family frame: input check, entry line, handle test, result text
// emptied, the operation, the code folded to -1, -2 or -3, the hand-over.
int32_t runQuery(void* handle, const char* ip, int32_t port, const char* queryXml, const char** queryResult,
                 const char* fn, const char* opName, Operation op, PortCheck check = PortCheck::belowZero,
                 SuccessLine success = SuccessLine::none) {
  return exportGuard(-1, [&]() -> int32_t {
    const bool badPort = check == PortCheck::belowZero ? port < 0 : port <= 0;
    // The arguments are judged before the handle, so a call with a bad port and a null handle is
    // logged as an input error. The null tests must also come before the conversions to
    // std::string below, which may not be given a null pointer.
    if (ip == nullptr || badPort || queryXml == nullptr || queryResult == nullptr) {
      HALV_LOG_ERR(fn, -1, "intput is error,drumtalAddress= %s, drumtalPort=%d, queryXml=%s", ip ? ip : "(null)",
                   port, queryXml ? maskSecretsForLog(queryXml).c_str() : "(null)");
      return -3;
    }
    // Masked once and used in each later log line; the operation itself still gets the unmasked
    // queryXml.
    const std::string masked = maskSecretsForLog(queryXml);
    HALV_LOG(MIRREL_TRACE, fn, "drumtalAddress=%s, drumtalPort=%d, queryXml=%s", ip, port, masked.c_str());
    // The line carries code 2, but the caller gets -3, the same as for bad input. The two exports
    // written out at the end of the file return 2 instead.
    if (handle == nullptr) {
      HALV_LOG_ERR(fn, 2, "input instance == NULL");
      return -3;
    }
    auto* h = static_cast<search_record*>(handleOf(handle));
    // The previous answer is dropped before the call, which also ends any pointer a caller still
    // holds from it.
    h->resultText.clear();
    // The operation writes straight into the handle's string through its reference parameter; ip
    // and queryXml become temporary std::string objects that live until the call returns.
    const int r = (h->*op)(ip, port, queryXml, h->resultText);
    if (r != 0) {
      // The line keeps the operation's own code, the return does not: a 5 or a -5 is logged as it
      // is and returned as -1, while -2 and -3 pass. *queryResult stays unwritten.
      HALV_LOG_ERR(fn, -1, "%s fail,ret= %d, queryXml=%s", opName, r, masked.c_str());
      return r == -2 || r == -3 ? r : -1;
    }
    *queryResult = h->resultText.c_str();
    // Written after the hand-over, so it appears only for calls that succeeded. The answer is
    // masked for the log; the caller's text is not changed.
    if (success == SuccessLine::full) {
      HALV_LOG(MIRREL_TRACE, fn, "sucessful, drumtalAddress=%s, drumtalPort=%d, queryXml=%s, result=%s", ip, port,
               masked.c_str(), maskSecretsForLog(h->resultText).c_str());
    }
    return 0;
  });
}

}  // namespace

// Builds one export around runQuery. #name and #op become the texts of the log lines, and
// &search_record::op must fit the Operation signature or the export does not compile. __VA_OPT__
// adds the comma only when there are extra arguments, so a line with just a name and an operation
// takes belowZero and no success line.
#define HALV_QUERY_EXPORT(name, op, ...)                                                                      \
  KAVREL_API int32_t name(void* handle, const char* drumtalIp, int32_t drumtalPort, const char* queryXml,     \
                          const char** queryResult) {                                                         \
    return runQuery(handle, drumtalIp, drumtalPort, queryXml, queryResult, #name, #op, &search_record::op     \
                    __VA_OPT__(, ) __VA_ARGS__);                                                              \
  }

// The success line can only be chosen together with the port check, since the arguments go by
// position. Export and operation names need not match, and an operation may serve two exports:
// SearchRecord_QueryATMDeviceRecordXml and QueryCardNumRecordXmlEx both run
// CardNumQueryRecordXmlEx, but with port 0 the first answers -3 and the second makes the call.
HALV_QUERY_EXPORT(SearchRecord_QueryDevRecordXml, devQueryRecordXml, PortCheck::belowZero, SuccessLine::full)
HALV_QUERY_EXPORT(SearchRecord_DirectQueryDevRecordXml, devDirectQueryRecordXml)
HALV_QUERY_EXPORT(SearchRecord_QueryEnvrRecordXml, envrQueryRecordXml, PortCheck::belowZero, SuccessLine::full)
HALV_QUERY_EXPORT(SearchRecord_QueryNvrRecordXml, nvrQueryRecordXml, PortCheck::belowZero, SuccessLine::full)
HALV_QUERY_EXPORT(SearchRecord_DeviceSmartSearchXml, DeviceSmartSearchXml)
HALV_QUERY_EXPORT(SearchRecord_QueryDevRecordXmlEx, devQueryRecordXmlEx)
HALV_QUERY_EXPORT(SearchRecord_DirectQueryDevRecordXmlEx, devDirectQueryRecordXmlEx)
HALV_QUERY_EXPORT(SearchRecord_QueryEnvrRecordXmlEx, envrQueryRecordXmlEx)
HALV_QUERY_EXPORT(SearchRecord_QueryNvrRecordXmlEx, nvrQueryRecordXmlEx)
HALV_QUERY_EXPORT(SearchRecord_OskelmStoreXmlEx, OskelmStoreXml, PortCheck::belowZero, SuccessLine::full)
HALV_QUERY_EXPORT(SearchRecord_FindDeviceRecord, devFindRecord)
HALV_QUERY_EXPORT(SearchRecord_FindNvrRecord, nvrFindRecord)
HALV_QUERY_EXPORT(SearchRecord_FindEnvrRecord, envrFindRecord)
HALV_QUERY_EXPORT(SearchRecord_DirectQueryRecordXmlEx, DirectQueryRecordXmlEx)
HALV_QUERY_EXPORT(SearchRecord_DeviceMonthlyDistribution, DeviceMonthlyDistribution)
HALV_QUERY_EXPORT(SearchRecord_NvrMonthlyDistribution, nvrMonthlyDistribution)
HALV_QUERY_EXPORT(SearchRecord_EnvrMonthlyDistribution, envrMonthlyDistribution)
HALV_QUERY_EXPORT(SearchRecord_QueryEnvrSmartSearchXml, QueryEnvrSmartSearchXml)
HALV_QUERY_EXPORT(SearchRecord_OskelmStoreSmartSearchXml, OskelmStoreSmartSearchXml)
HALV_QUERY_EXPORT(SearchRecord_GetSmartIPCAbility, OskelmGetSmartIPCAbility)
HALV_QUERY_EXPORT(SearchRecord_QueryATMDeviceRecordXml, CardNumQueryRecordXmlEx, PortCheck::zeroOrBelow)
HALV_QUERY_EXPORT(OskelmMonthlyDistribution, OskelmMonthlyDistribution)
HALV_QUERY_EXPORT(QueryCardNumRecordXmlEx, CardNumQueryRecordXmlEx)
HALV_QUERY_EXPORT(SearchRecord_DevicePosSearchXml, DevicePosSearchXml, PortCheck::zeroOrBelow)
HALV_QUERY_EXPORT(SearchRecord_DirectQueryPcnvrRecord, nvrdirectQueryRecordXml)

KAVREL_API int32_t SearchRecord_QueryNvrOrEnvrChannelIdByGuidXml(void* handle, const char* drumtalIp,
                                                                 int32_t drumtalPort, const char* queryXml,
                                                                 const char** queryResult) {
  // Written out because its checks differ from runQuery: the handle comes first and a null one
  // gives 2, so the caller can tell it from bad input, which gives -3.
  return exportGuard(-1, [&]() -> int32_t {
    const char* fn = "SearchRecord_QueryNvrOrEnvrChannelIdByGuidXml";
    if (handle == nullptr) {
      HALV_LOG_ERR(fn, 2, "input instance == NULL, should SearchRecord_CreateInstance first");
      return 2;
    }
    if (drumtalIp == nullptr || queryXml == nullptr || queryResult == nullptr) {
      HALV_LOG_ERR(fn, -1, "input error, queryXml=%s", queryXml ? queryXml : "(null)");
      return -3;
    }
    // The port is the service's to judge here: a negative one is sent as it is.
    auto* h = static_cast<search_record*>(handleOf(handle));
    // From here the steps match runQuery: empty the text, call, fold, and hand over a pointer into
    // the handle.
    h->resultText.clear();
    const int r = h->QueryNvrOrCVRChannelIdByGuid(drumtalIp, drumtalPort, queryXml, h->resultText);
    if (r != 0) {
      HALV_LOG_ERR(fn, -1, "QueryNvrOrCVRChannelIdByGuid fail,ret= %d, queryXml=%s", r, queryXml);
      // A code of -2 or -3 passes; 7, for example, becomes -1.
      return r == -2 || r == -3 ? r : -1;
    }
    *queryResult = h->resultText.c_str();
    return 0;
  });
}

KAVREL_API int32_t SearchRecord_DirectQueryDeviceAbilityInfo(void* handle, const char* drumtalIp,
                                                             int32_t drumtalPort, const char* deviceIp,
                                                             int32_t devicePort, const char* deviceUser,
                                                             const char* devicePassWord, const char* queryXml,
                                                             const char** queryResult) {
  return exportGuard(-1, [&]() -> int32_t {
    const char* fn = "SearchRecord_DirectQueryDeviceAbilityInfo";
    if (handle == nullptr) {
      HALV_LOG_ERR(fn, 2, "input instance == NULL, should SearchRecord_CreateInstance first");
      return 2;
    }
    // deviceIp is not in this test because it may be null; neither port is judged here.
    if (drumtalIp == nullptr || deviceUser == nullptr || devicePassWord == nullptr || queryXml == nullptr ||
        queryResult == nullptr) {
      // Any of these may be the null one that led here, so each text is replaced by "(null)"
      // before it is formatted. The password is left out of the line.
      HALV_LOG_ERR(fn, -1, "input error, drumtalIp=%s, drumtalPort=%d, deviceIp=%s, devicePort=%d, user=%s, queryXml=%s",
                   drumtalIp ? drumtalIp : "(null)", drumtalPort, deviceIp ? deviceIp : "(null)", devicePort,
                   deviceUser ? deviceUser : "(null)", queryXml ? maskSecretsForLog(queryXml).c_str() : "(null)");
      return -3;
    }
    auto* h = static_cast<search_record*>(handleOf(handle));
    h->resultText.clear();
    // Mind the order: device user, password and request first, then the service's address and
    // port, then the device's. The two address and port pairs have alike types, so swapping them
    // would still compile. A null deviceIp is sent as an empty text.
    const int r = h->directDevQueryDeviceAbilityInfo(deviceUser, devicePassWord, queryXml, drumtalIp, drumtalPort,
                                                     deviceIp ? deviceIp : "", devicePort, h->resultText);
    if (r != 0) {
      HALV_LOG_ERR(fn, -1, "directDevQueryDeviceAbilityInfo fail,ret= %d", r);
      return r == -2 || r == -3 ? r : -1;
    }
    *queryResult = h->resultText.c_str();
    return 0;
  });
}
