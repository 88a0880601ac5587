// Record-list queries, existence tests and the forwarded queries.
#include "storesvc/search_record_realize.h"

#include "SearchCallFrame.h"
#include "storesvc/QueryTexts.h"

namespace storesvc {

namespace {

// Which optional elements a QueryInfo request of an operation carries.
struct QueryInfoForm {
  // When set, queryuuid is sent and a failed copy of it fails the request.
  bool uuid;
  // When set, the text times BeginTimeEx and EndTimeEx go along with the times in seconds.
  bool timesEx;
};

// Builds the request inside the soap context, which owns the pieces and releases them on its own
// cleanup. That is why a failure can simply return null without freeing the parts already made,
// and why the result must not be deleted or used after that cleanup.
search__QueryInfo* newQueryInfo(struct soap* soap, const query_record_param& p, QueryInfoForm form) {
  auto* q = soap_new_search__QueryInfo(soap);
  if (q == nullptr) return nullptr;
  q->planGuid = soapText(soap, p.Guid);
  q->recTypeArray = fillTypeArray(soap_new_search__ArrayOfUnsignedInt(soap), p.RecTypes);
  q->startTime = static_cast<time_t>(p.BeginTime);
  q->endTime = static_cast<time_t>(p.EndTime);
  // The plain reader takes no StreamType from the query, so a fixed 0 is sent.
  q->streamType = 0;
  q->netzoneid = p.NetZoneID;
  if (form.uuid) q->queryuuid = soapText(soap, p.Queryuuid);
  if (form.timesEx) {
    q->startTimeEx = soapText(soap, p.BeginTimeEx);
    q->endTimeEx = soapText(soap, p.EndTimeEx);
  }
  // Optional texts count as missing only when the form asked for them. Without the form tests, an
  // operation that leaves out the uuid would be taken for a failed allocation.
  const bool missing = q->planGuid == nullptr || q->recTypeArray == nullptr ||
                       (form.uuid && q->queryuuid == nullptr) ||
                       (form.timesEx && (q->startTimeEx == nullptr || q->endTimeEx == nullptr));
  return missing ? nullptr : q;
}

// Which elements a QueryInfoEx request of an operation carries.
enum class ExForm { device, envr, nvr, find };

// The forms build on each other. find sends the plan and the two times; nvr adds types, zone and
// limit; envr adds the uuid and the passback plan to those; device adds the uuid, stream type and
// frame setting instead of the plan. Null means that some piece the form needs could not be made.
search__QueryInfoEx* newQueryInfoEx(struct soap* soap, const query_record_param_ex& p, ExForm form) {
  auto* q = soap_new_search__QueryInfoEx(soap);
  if (q == nullptr) return nullptr;
  const bool find = form == ExForm::find;
  q->planGuid = soapText(soap, p.Guid);
  q->startTime = soapText(soap, p.BeginTime);
  q->endTime = soapText(soap, p.EndTime);
  bool missing = q->planGuid == nullptr || q->startTime == nullptr || q->endTime == nullptr;
  // The limit text is built from limitNumber whether or not the query named a limit, so the
  // default of that field reaches the service too.
  if (!find) {
    q->recTypeArray = fillTypeArray(soap_new_search__ArrayOfUnsignedInt(soap), p.RecTypes);
    q->netzoneid = p.NetZoneID;
    q->queryLimitInfo = soapText(soap, buildQueryLimitInfoXml(p.limitNumber));
    // Each block adds to missing and keeps what was found before, so an early failure is not lost
    // when later pieces succeed.
    missing = missing || q->recTypeArray == nullptr || q->queryLimitInfo == nullptr;
  }
  if (form == ExForm::device) {
    q->streamType = p.StreamType;
    q->drawFrame = p.DrawFrame;
  }
  if (form == ExForm::device || form == ExForm::envr) {
    q->queryuuid = soapText(soap, p.Queryuuid);
    missing = missing || q->queryuuid == nullptr;
  }
  if (form == ExForm::envr) {
    q->queryextinfo = soapText(soap, buildQueryExtInfoXml(p.passbackplan));
    missing = missing || q->queryextinfo == nullptr;
  }
  return missing ? nullptr : q;
}

// Only the texts can fail here, as they are allocated; the port and channel number are plain
// copies. One failed text drops the whole login, so no request goes out with half of it.
search__DevQueryBasicInfo* newDeviceLogin(struct soap* soap, const device_login_info& d) {
  auto* b = soap_new_search__DevQueryBasicInfo(soap);
  if (b == nullptr) return nullptr;
  b->deviceIp = soapText(soap, d.DeviceIp);
  b->devicePort = d.DevicePort;
  b->deviceUsername = soapText(soap, d.DeviceUseName);
  b->devicePassword = soapText(soap, d.DevicePassword);
  b->manufacturerType = soapText(soap, d.ManufacturerType);
  b->channelNo = d.ChannelNo;
  const bool missing = b->deviceIp == nullptr || b->deviceUsername == nullptr || b->devicePassword == nullptr ||
                       b->manufacturerType == nullptr;
  return missing ? nullptr : b;
}

// The direct forms share every element but the type of the times.
template <class Info, class Param>
bool fillDirect(struct soap* soap, Info* q, const Param& p) {
  // The times are not set here because one form holds time_t and the other soap texts. Each caller
  // must fill startTime and endTime itself before sending.
  q->queryGuid = soapText(soap, p.Guid);
  q->recTypeArray = fillTypeArray(soap_new_search__ArrayOfUnsignedInt(soap), p.RecTypes);
  q->netzoneid = 0;
  q->queryuuid = soapText(soap, p.Queryuuid);
  // A login that could not be built is null and fails the test below, so it needs no message of
  // its own.
  q->devDirQueryInfo = newDeviceLogin(soap, p.device);
  return q->queryGuid != nullptr && q->recTypeArray != nullptr && q->queryuuid != nullptr &&
         q->devDirQueryInfo != nullptr;
}

// A QueryInfo operation; Op is the proxy member that sends it.
template <class Resp, class Op>
int queryInfoCall(SearchSoapContext& c, const std::string& ip, int port, const query_record_param& p,
                  std::string& out, const char* fn, QueryInfoForm form, Op op, std::string* Resp::*result,
                  bool detailed) {
  // Has to come first: the request is built in the soap context of c, so that context must be
  // ready before anything is allocated from it.
  if (!prepareSearch(c, ip, port, fn)) return -1;
  search__QueryInfo* q = newQueryInfo(c.proxy.soap, p, form);
  if (q == nullptr) return allocationFailed(fn, "queryInfo");
  Resp resp;
  // q and resp are captured by reference and must live until invoke returns. The lambda leaves the
  // frame free of the request types: op picks the proxy member and result picks the field of the
  // response that holds the text.
  const int rc = invoke(c, fn, p.Guid, [&] { return (c.proxy.*op)(q, resp); });
  return finishText(c.proxy.soap, fn, p.Guid, rc, resp.*result, out, detailed);
}

// The same steps as queryInfoCall, for the request with text times. The form decides which
// elements go out, and a null request ends the call before anything is sent.
template <class Resp, class Op>
int queryInfoExCall(SearchSoapContext& c, const std::string& ip, int port, const query_record_param_ex& p,
                    std::string& out, const char* fn, ExForm form, Op op, std::string* Resp::*result,
                    bool detailed) {
  if (!prepareSearch(c, ip, port, fn)) return -1;
  search__QueryInfoEx* q = newQueryInfoEx(c.proxy.soap, p, form);
  if (q == nullptr) return allocationFailed(fn, "queryInfo");
  Resp resp;
  const int rc = invoke(c, fn, p.Guid, [&] { return (c.proxy.*op)(q, resp); });
  return finishText(c.proxy.soap, fn, p.Guid, rc, resp.*result, out, detailed);
}

// An existence test answers with a bool and not a text, so finishText has no part in it and a
// failed call goes to callFailed directly. exists is written only on success; after any other
// return it still holds the caller's value.
template <class Resp, class Op>
int findCall(SearchSoapContext& c, const std::string& ip, int port, const query_record_param_ex& p,
             unsigned char& exists, const char* fn, Op op, bool Resp::*result) {
  if (!prepareSearch(c, ip, port, fn)) return -1;
  search__QueryInfoEx* q = newQueryInfoEx(c.proxy.soap, p, ExForm::find);
  if (q == nullptr) return allocationFailed(fn, "queryInfo");
  Resp resp;
  const int rc = invoke(c, fn, p.Guid, [&] { return (c.proxy.*op)(q, resp); });
  if (rc != SOAP_OK) return callFailed(c.proxy.soap, fn, p.Guid, rc, true);
  exists = resp.*result ? 1 : 0;
  return 0;
}

}  // namespace

// The span is tested before the connection is prepared, so a wrong one costs no call. Equal times
// are refused as well: begin 100 with end 100 returns -1, begin 100 with end 101 goes on.
int search_record_realize::devQueryRecordXml(Ctx& c, const Text& ip, int port, const query_record_param& p,
                                             Text& out) {
  const char* fn = "search_record_realize::devQueryRecordXml";
  if (p.BeginTime >= p.EndTime) {
    // The casts make the arguments fit %lld on platforms where int64_t is long and not long long.
    HALV_LOG_ERR(fn, 1,
                 "queryInfo.startTime=%lld >= queryInfo.endTime=%lld, something wrong, should startTime < endTime",
                 static_cast<long long>(p.BeginTime), static_cast<long long>(p.EndTime));
    return -1;
  }
  return queryInfoCall(c, ip, port, p, out, fn, {true, false}, SEARCH_OP(search__QueryInfo, QueryDeviceRecordXml),
                       SEARCH_RESULT(QueryDeviceRecordXml), false);
}

int search_record_realize::envrQueryRecordXml(Ctx& c, const Text& ip, int port, const query_record_param& p,
                                              Text& out) {
  return queryInfoCall(c, ip, port, p, out, "search_record_realize::envrQueryRecordXml", {true, false},
                       SEARCH_OP(search__QueryInfo, QueryEnvrRecordXml), SEARCH_RESULT(QueryEnvrRecordXml), false);
}

// The one plain operation that sends no queryuuid, so an id in the query is dropped here without
// notice.
int search_record_realize::nvrQueryRecordXml(Ctx& c, const Text& ip, int port, const query_record_param& p,
                                             Text& out) {
  return queryInfoCall(c, ip, port, p, out, "search_record_realize::nvrQueryRecordXml", {false, false},
                       SEARCH_OP(search__QueryInfo, QueryNvrRecordXml), SEARCH_RESULT(QueryNvrRecordXml), true);
}

// The one plain operation that sends the text times too. They are sent even when the query had
// none, as whatever texts param holds.
int search_record_realize::oskelmStoreXml(Ctx& c, const Text& ip, int port, const query_record_param& p,
                                          Text& out) {
  return queryInfoCall(c, ip, port, p, out, "search_record_realize::oskelmStoreXml", {true, true},
                       SEARCH_OP(search__QueryInfo, QueryOskelmRecordXml), SEARCH_RESULT(QueryOskelmRecordXml),
                       false);
}

// Of the extended operations only this one sends the stream type and frame setting, which is why
// the stream type is logged here.
int search_record_realize::devQueryRecordXmlEx(Ctx& c, const Text& ip, int port, const query_record_param_ex& p,
                                               Text& out) {
  const char* fn = "search_record_realize::devQueryRecordXmlEx";
  HALV_LOG(MIRREL_DETAIL, fn, "streamType:%d", p.StreamType);
  return queryInfoExCall(c, ip, port, p, out, fn, ExForm::device, SEARCH_OP(search__QueryInfoEx, QueryDeviceRecordXmlEx),
                         SEARCH_RESULT(QueryDeviceRecordXmlEx), false);
}

// The envr form carries the passback plan, but a StreamType or DrawFrame in the query is not
// passed on.
int search_record_realize::envrQueryRecordXmlEx(Ctx& c, const Text& ip, int port, const query_record_param_ex& p,
                                                Text& out) {
  return queryInfoExCall(c, ip, port, p, out, "search_record_realize::envrQueryRecordXmlEx", ExForm::envr,
                         SEARCH_OP(search__QueryInfoEx, QueryEnvrRecordXmlEx), SEARCH_RESULT(QueryEnvrRecordXmlEx),
                         false);
}

// The nvr form sends neither the uuid nor the passback plan, even when the query held them.
int search_record_realize::nvrQueryRecordXmlEx(Ctx& c, const Text& ip, int port, const query_record_param_ex& p,
                                               Text& out) {
  return queryInfoExCall(c, ip, port, p, out, "search_record_realize::nvrQueryRecordXmlEx", ExForm::nvr,
                         SEARCH_OP(search__QueryInfoEx, QueryNvrRecordXmlEx), SEARCH_RESULT(QueryNvrRecordXmlEx),
                         true);
}

// The three find operations differ only in the proxy member called and the response field read.
// The answer comes back in exists as 1 or 0, while the return value tells only whether the call
// itself worked.
int search_record_realize::devFindRecord(Ctx& c, const Text& ip, int port, const query_record_param_ex& p,
                                         unsigned char& exists) {
  return findCall(c, ip, port, p, exists, "search_record_realize::devFindRecord",
                  SEARCH_OP(search__QueryInfoEx, FindDeviceRecord), SEARCH_RESULT(FindDeviceRecord));
}

int search_record_realize::envrFindRecord(Ctx& c, const Text& ip, int port, const query_record_param_ex& p,
                                          unsigned char& exists) {
  return findCall(c, ip, port, p, exists, "search_record_realize::envrFindRecord",
                  SEARCH_OP(search__QueryInfoEx, FindEnvrRecord), SEARCH_RESULT(FindEnvrRecord));
}

int search_record_realize::nvrFindRecord(Ctx& c, const Text& ip, int port, const query_record_param_ex& p,
                                         unsigned char& exists) {
  return findCall(c, ip, port, p, exists, "search_record_realize::nvrFindRecord",
                  SEARCH_OP(search__QueryInfoEx, FindNvrRecord), SEARCH_RESULT(FindNvrRecord));
}

int search_record_realize::directDevQueryRecordXml(Ctx& c, const Text& ip, int port,
                                                   const direct_query_record_param& p, Text& out) {
  const char* fn = "search_record_realize::directDevQueryRecordXml";
  if (!prepareSearch(c, ip, port, fn)) return -1;
  auto* q = soap_new_search__DirectQueryInfo(c.proxy.soap);
  // The order of the test matters: fillDirect writes through q at once, so it may run only after q
  // is known not to be null.
  if (q == nullptr || !fillDirect(c.proxy.soap, q, p)) return allocationFailed(fn, "queryInfo");
  q->startTime = static_cast<time_t>(p.BeginTime);
  q->endTime = static_cast<time_t>(p.EndTime);
  search__DirectQueryDeviceRecordXmlResponse resp;
  const int rc = invoke(c, fn, p.Guid, [&] { return c.proxy.DirectQueryDeviceRecordXml(q, resp); });
  return finishText(c.proxy.soap, fn, p.Guid, rc, resp.DirectQueryDeviceRecordXmlResult, out, false);
}

int search_record_realize::directDevQueryRecordXmlEx(Ctx& c, const Text& ip, int port,
                                                     const direct_query_record_param_ex& p, Text& out) {
  const char* fn = "search_record_realize::directDevQueryRecordXmlEx";
  if (!prepareSearch(c, ip, port, fn)) return -1;
  auto* q = soap_new_search__DirectQueryInfoEx(c.proxy.soap);
  if (q == nullptr || !fillDirect(c.proxy.soap, q, p)) return allocationFailed(fn, "queryInfo");
  // Text times are allocations, unlike the casts in the seconds form, and fillDirect does not
  // cover them. They therefore need the extra null test before the call.
  q->startTime = soapText(c.proxy.soap, p.BeginTime);
  q->endTime = soapText(c.proxy.soap, p.EndTime);
  if (q->startTime == nullptr || q->endTime == nullptr) return allocationFailed(fn, "queryInfo times");
  search__DirectQueryDeviceRecordXmlExResponse resp;
  const int rc = invoke(c, fn, p.Guid, [&] { return c.proxy.DirectQueryDeviceRecordXmlEx(q, resp); });
  return finishText(c.proxy.soap, fn, p.Guid, rc, resp.DirectQueryDeviceRecordXmlExResult, out, false);
}

// The query is forwarded as text and not taken apart here, so its elements are for the service to
// judge.
int search_record_realize::directQueryRecordXmlEx(Ctx& c, const Text& ip, int port, const Text& queryXml,
                                                  Text& out) {
  return textCall(c, ip, port, queryXml, out, "search_record_realize::directQueryRecordXmlEx",
                  SEARCH_OP(std::string, DirectQueryRecordXmlEx), SEARCH_RESULT(DirectQueryRecordXmlEx), false);
}

int search_record_realize::CardNumQueryRecordXmlEx(Ctx& c, const Text& ip, int port, const Text& queryXml,
                                                   Text& out) {
  // encodeQueryText changes its argument in place and queryXml is const, so a copy is encoded and
  // sent. The caller's text stays as it was.
  std::string encoded = queryXml;
  encodeQueryText(encoded);
  return textCall(c, ip, port, encoded, out, "search_record_realize::CardNumQueryRecordXmlEx",
                  SEARCH_OP(std::string, QueryCardNumRecordXmlEx), SEARCH_RESULT(QueryCardNumRecordXmlEx), false,
                  {74664506, 74664505});
}

}  // namespace storesvc
