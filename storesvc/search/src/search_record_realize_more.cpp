// Smart, POS, monthly, ability and channel operations.
#include "SearchCallFrame.h"
#include "storesvc/QueryTexts.h"
#include "storesvc/search_record_realize.h"

namespace storesvc {

namespace {

// The POS and card-number operations log their own codes.
constexpr FrameCodes kPosCodes{74664506, 74664505};

// The kind changes two things in monthlyCall: device sends the caller's stream type, and envr adds
// the passback plan. nvr and oskelm take the same path.
enum class MonthlyKind { device, nvr, envr, oskelm };

// Sends one monthly query and copies the answer into r. r is written only after the call, the
// answer's own error code and the list have all passed, so a failed return leaves it unchanged.
template <class Resp, class Op>
int monthlyCall(SearchSoapContext& c, const std::string& ip, int port, const monthly_dis_param& p,
                monthly_dis_result& r, const char* fn, MonthlyKind kind, Op op, search__MonthlyDisResult* Resp::*result) {
  if (!prepareSearch(c, ip, port, fn)) return -1;
  struct soap* soap = c.proxy.soap;
  auto* q = soap_new_search__MonthlyDisInfo(soap);
  if (q == nullptr) return allocationFailed(fn, "queryInfo");
  q->planGuid = soapText(soap, p.Guid);
  q->year = static_cast<unsigned int>(p.Year);
  q->month = static_cast<unsigned int>(p.Month);
  // Only the device kind passes the stream type on. For the others 0 is sent, even when the query
  // named one.
  q->streamType = kind == MonthlyKind::device ? static_cast<unsigned int>(p.StreamType) : 0;
  if (kind == MonthlyKind::envr) {
    q->extinfo = soapText(soap, buildPassbackPlanXml(p.passbackplan));
    if (q->extinfo == nullptr) return allocationFailed(fn, "extinfo");
  }
  // Both texts are tested before the call; the plan guid just comes second, so when both fail the
  // log names extinfo.
  if (q->planGuid == nullptr) return allocationFailed(fn, "planGuid");
  Resp resp;
  const int rc = invoke(c, fn, p.Guid, [&] { return (c.proxy.*op)(q, resp); });
  if (rc != SOAP_OK) return callFailed(soap, fn, p.Guid, rc, true);
  // A call that went through can still carry no usable answer. The object, its error code and its
  // day list are tested in this order because each test reads through the one before it.
  const search__MonthlyDisResult* answer = resp.*result;
  if (answer == nullptr) {
    HALV_LOG_ERR(fn, -1, "DeviceMonthlyDistributionResult == NULL");
    return -1;
  }
  if (answer->error != 0) {
    HALV_LOG_ERR(fn, -1, "DeviceMonthlyDistributionResult.error == %d", answer->error);
    return -1;
  }
  if (answer->recordDistribution == nullptr) {
    HALV_LOG_ERR(fn, -1, "DeviceMonthlyDistributionResult.recordDistribution == NULL");
    return -1;
  }
  int32_t n = 0;
  for (const auto& day : answer->recordDistribution->SingleRecDisResult) {
    // At most 32 entries are taken, which keeps the index within 0 to 31 whatever the service
    // sends. A list of 40 stops after days[31] with n at 32.
    if (n == 32) break;
    // Entries are stored by their place in the list and not by a day number. Only the low byte is
    // kept: 1 stays 1, while 256 would become 0.
    r.days[n++] = static_cast<uint8_t>(day.record & 0xFF);
  }
  // TotalDays is the number of entries copied, so 30 entries fill days[0] to days[29] and give 30.
  // Places from TotalDays on are not written here and keep their earlier content.
  r.TotalDays = n;
  return 0;
}

}  // namespace

// The three smart searches forward the caller's text as it is, without the encoding step of the
// POS search, and differ only in the proxy member and response field.
int search_record_realize::DeviceSmartSearchXml(Ctx& c, const Text& ip, int port, const Text& query, Text& out) {
  return textCall(c, ip, port, query, out, "search_record_realize::DeviceSmartSearchXml",
                  SEARCH_OP(std::string, DeviceSmartSearchXml), SEARCH_RESULT(DeviceSmartSearchXml), true);
}

int search_record_realize::QueryEnvrSmartSearchXml(Ctx& c, const Text& ip, int port, const Text& query, Text& out) {
  return textCall(c, ip, port, query, out, "search_record_realize::QueryEnvrSmartSearchXml",
                  SEARCH_OP(std::string, QueryEnvrSmartSearchXml), SEARCH_RESULT(QueryEnvrSmartSearchXml), true);
}

int search_record_realize::OskelmStoreSmartSearchXml(Ctx& c, const Text& ip, int port, const Text& query,
                                                     Text& out) {
  return textCall(c, ip, port, query, out, "search_record_realize::OskelmStoreSmartSearchXml",
                  SEARCH_OP(std::string, OskelmSmartSearchXml), SEARCH_RESULT(OskelmSmartSearchXml), true);
}

// Besides the result code this search hands back the fault text, so the caller gets the reason
// without a call to GetWSErrorInfo.
int search_record_realize::DevicePosSearchXml(Ctx& c, const Text& ip, int port, const Text& query, Text& out,
                                              Text& error) {
  std::string encoded = query;
  encodeQueryText(encoded);
  const int rc = textCall(c, ip, port, encoded, out, "search_record_realize::DevicePosSearchXml",
                          SEARCH_OP(std::string, DevicePosSearchXml), SEARCH_RESULT(DevicePosSearchXml), true,
                          kPosCodes);
  if (rc != 0) {
    // The text belongs to the soap context and must be read before the context is used again, so
    // it is copied into error at once. With no fault text, error keeps its earlier content.
    const char* reason = soap_fault_string(c.proxy.soap);
    if (reason != nullptr) error = reason;
  }
  return rc;
}

// Two addresses are in play: ip and port name the service that is called, while deviceIp and
// devicePort go into the request and name the device it should ask.
int search_record_realize::directDevQueryDeviceAbilityInfo(Ctx& c, const Text& ip, int port, const Text& deviceIp,
                                                           int devicePort, const Text& user, const Text& password,
                                                           const Text& query, Text& out) {
  const char* fn = "search_record_realize::directDevQueryDeviceAbilityInfo";
  if (!prepareSearch(c, ip, port, fn)) return -1;
  struct soap* soap = c.proxy.soap;
  auto* q = soap_new_search__DeviceAbilityInputInfo(soap);
  if (q == nullptr) return allocationFailed(fn, "queryInfo");
  q->deviceIp = soapText(soap, deviceIp);
  q->devicePort = devicePort;
  q->deviceUsername = soapText(soap, user);
  q->devicePassword = soapText(soap, password);
  q->deviceAbilityInputXml = soapText(soap, query);
  if (q->deviceIp == nullptr || q->deviceUsername == nullptr || q->devicePassword == nullptr ||
      q->deviceAbilityInputXml == nullptr) {
    return allocationFailed(fn, "queryInfo texts");
  }
  search__DirectQueryDeviceAbilityInfoResponse resp;
  // This query has no plan guid, so the device address stands in its place for invoke and
  // finishText.
  const int rc = invoke(c, fn, deviceIp, [&] { return c.proxy.DirectQueryDeviceAbilityInfo(q, resp); });
  return finishText(soap, fn, deviceIp, rc, resp.DirectQueryDeviceAbilityInfoResult, out, false);
}

// The bare guid is what gets sent here; textCall does not need its text to be XML.
int search_record_realize::OskelmGetSmartIPCAbility(Ctx& c, const Text& ip, int port, const Text& guid, Text& out) {
  return textCall(c, ip, port, guid, out, "search_record_realize::OskelmGetSmartIPCAbility",
                  SEARCH_OP(std::string, GetOskelmSmartIPCAbility), SEARCH_RESULT(GetOskelmSmartIPCAbility), true);
}

int search_record_realize::QueryNvrOrCVRChannelIdByGuid(Ctx& c, const Text& ip, int port, const Text& guid,
                                                        const Text& nvrIndexCode, int& channelNo) {
  const char* fn = "search_record_realize::QueryNvrOrCVRChannelIdByGuid";
  HALV_LOG(MIRREL_TRACE, fn, "drumtalIp=%s, drumtalPort=%d, guid=%s, nvrIndexCode=%s", ip.c_str(), port,
           guid.c_str(), nvrIndexCode.c_str());
  if (!prepareSearch(c, ip, port, fn)) return -1;
  // The proxy takes pointers, so both values are copied into the soap context, which owns the
  // copies. Either copy failing ends the call before it is sent, under the one name guid in the
  // log.
  std::string* g = soapText(c.proxy.soap, guid);
  std::string* code = soapText(c.proxy.soap, nvrIndexCode);
  if (g == nullptr || code == nullptr) return allocationFailed(fn, "guid");
  search__QueryNvrOrEnvrChannelIdByGuidResponse resp;
  const int rc = invoke(c, fn, guid, [&] { return c.proxy.QueryNvrOrEnvrChannelIdByGuid(g, code, resp); });
  // channelNo is not touched on this path, so the caller must look at the return value before
  // using it.
  if (rc != SOAP_OK) return callFailed(c.proxy.soap, fn, guid, rc, false);
  // The service's number is passed on as it came; the recorder owns its channels.
  channelNo = resp.QueryNvrOrEnvrChannelIdByGuidResult;
  HALV_LOG(MIRREL_TRACE, fn, "sucessful, drumtalIp=%s, drumtalPort=%d, guid=%s, nvrIndexCode=%s, channelNo=%d",
           ip.c_str(), port, guid.c_str(), nvrIndexCode.c_str(), channelNo);
  return 0;
}

// The four monthly operations share monthlyCall. The kind given here must fit the proxy member,
// since it alone decides which optional elements the request carries.
int search_record_realize::DeviceMonthlyDistribution(Ctx& c, const Text& ip, int port, const monthly_dis_param& p,
                                                     monthly_dis_result& r) {
  return monthlyCall(c, ip, port, p, r, "search_record_realize::DeviceMonthlyDistribution", MonthlyKind::device,
                     SEARCH_OP(search__MonthlyDisInfo, DeviceMonthlyDistribution),
                     SEARCH_RESULT(DeviceMonthlyDistribution));
}

int search_record_realize::nvrMonthlyDistribution(Ctx& c, const Text& ip, int port, const monthly_dis_param& p,
                                                  monthly_dis_result& r) {
  return monthlyCall(c, ip, port, p, r, "search_record_realize::nvrMonthlyDistribution", MonthlyKind::nvr,
                     SEARCH_OP(search__MonthlyDisInfo, NvrMonthlyDistribution), SEARCH_RESULT(NvrMonthlyDistribution));
}

// The only monthly operation that sends the passback plan read from extinfo; for the others that
// value has no effect.
int search_record_realize::envrMonthlyDistribution(Ctx& c, const Text& ip, int port, const monthly_dis_param& p,
                                                   monthly_dis_result& r) {
  return monthlyCall(c, ip, port, p, r, "search_record_realize::envrMonthlyDistribution", MonthlyKind::envr,
                     SEARCH_OP(search__MonthlyDisInfo, EnvrMonthlyDistribution),
                     SEARCH_RESULT(EnvrMonthlyDistribution));
}

int search_record_realize::OskelmMonthlyDistribution(Ctx& c, const Text& ip, int port, const monthly_dis_param& p,
                                                     monthly_dis_result& r) {
  return monthlyCall(c, ip, port, p, r, "search_record_realize::OskelmMonthlyDistribution", MonthlyKind::oskelm,
                     SEARCH_OP(search__MonthlyDisInfo, OskelmMonthlyDistribution),
                     SEARCH_RESULT(OskelmMonthlyDistribution));
}

// Gives the fault text of the last call on c, or an empty string when there is none to show. It
// reads the state left in the context, so it has to be called before c is used for another
// request.
std::string search_record_realize::GetWSErrorInfo(Ctx& c) {
  // A fault already stored in the context goes first; the state of the soap runtime is then not
  // looked at.
  if (!c.forwardedFault.empty()) return c.forwardedFault;
  // The runtime also words its own failures (refused connection, time-out)
  // as a fault; only a fault the server answered counts here.
  const int error = c.proxy.soap->error;
  // A refused connection leaves SOAP_TCP_ERROR, which is none of the three codes, so the result is
  // empty even though the runtime has words for it.
  if (error != SOAP_CLI_FAULT && error != SOAP_SVR_FAULT && error != SOAP_FAULT) return "";
  const char* reason = soap_fault_string(c.proxy.soap);
  if (reason == nullptr) {
    HALV_LOG(MIRREL_ERROR, "search_record_realize::GetWSErrorInfo", "soap_fault_string return NULL");
    return "";
  }
  // The return type makes a copy, so the caller's text stays valid after the soap context is
  // cleaned up.
  return reason;
}

}  // namespace storesvc
