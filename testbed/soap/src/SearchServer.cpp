/*
 * Plays two search services whose answers do not depend on the query. Most operations pass their
 * result field to TextResultServer::Answer, while those returning a flag, a channel or a monthly
 * record call begin and then read values the test set earlier. Those values are shared between the
 * test and the serving thread, so each setter and getter locks mutex_. RecordList builds a segment
 * list that a test can use as the text answer.
 */
#include "soaptestbed/SearchServer.h"

#include "halvnvrsearchsrvH.h"
#include "halvsearchsrvH.h"
#include "storesvc/SearchSoapContext.h"

namespace soaptestbed {

SearchServer::SearchServer() : TextResultServer(&halvsearchsrv::soap_serve, storesvc::searchNamespaces()) {
  AnswerSoap12(true);
}

void SearchServer::SetExists(bool exists) {
  std::lock_guard<std::mutex> lock(mutex_);
  exists_ = exists;
}

void SearchServer::SetChannel(int channel) {
  std::lock_guard<std::mutex> lock(mutex_);
  channel_ = channel;
}

// Sets the three values under one lock. The days reach a client only if withDistribution is true;
// otherwise the response has just the error number.
void SearchServer::SetMonthly(int error, std::vector<int> days, bool withDistribution) {
  std::lock_guard<std::mutex> lock(mutex_);
  monthlyError_ = error;
  days_ = std::move(days);
  withDistribution_ = withDistribution;
}

bool SearchServer::exists() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return exists_;
}

int SearchServer::channel() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return channel_;
}

int SearchServer::monthlyError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return monthlyError_;
}

// Hands out a copy, so the serving thread can loop over the days without holding the lock.
std::vector<int> SearchServer::monthlyDays() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return days_;
}

bool SearchServer::monthlyWithDistribution() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return withDistribution_;
}

// Builds adjoining segments of 60 seconds: begin 1000 with 2 segments gives 1000 to 1060 and 1060
// to 1120. Zero segments leave the list element empty but still present. The host and camera go in
// unescaped, so they must already be fit for XML.
std::string RecordList(const std::string& streamHost, int port, const std::string& camera, int64_t begin,
                       int segments) {
  const std::string base = "rtsp://" + streamHost + ":" + std::to_string(port) + "/";
  std::string xml = "<QueryResult>\n<SegmentListPlayUrl>" + base + camera + "?list=1</SegmentListPlayUrl>\n<SegmentList>\n";
  for (int i = 0; i < segments; ++i) {
    const std::string from = std::to_string(begin + 60 * i);
    const std::string to = std::to_string(begin + 60 * (i + 1));
    // The ampersand between the two URL parameters is written as an entity because the URL stands
    // inside XML text; a parser gives the plain character back.
    xml += "<RecordSegment><BeginTime>" + from + "</BeginTime><EndTime>" + to + "</EndTime><PlayURL>" + base +
           camera + "?begin=" + from + "&amp;end=" + to + "</PlayURL></RecordSegment>\n";
  }
  return xml + "</SegmentList>\n</QueryResult>\n";
}

// Shares no settings with SearchServer: its base is TextResultServer, so begin and its cast must
// not be used in this service's operations.
NvrSearchServer::NvrSearchServer() : TextResultServer(&halvnvrsearchsrv::soap_serve, storesvc::nvrsearchNamespaces()) {
  AnswerSoap12(true);
}

}  // namespace soaptestbed

namespace {

using soaptestbed::SearchServer;

// The cast holds only for contexts served by a SearchServer, which is the case for the
// halvsearchsrv functions below. The pointer is valid even when a fault is set, so callers must
// test the fault themselves.
SearchServer* begin(struct soap* soap, int* fault) {
  return static_cast<SearchServer*>(soaptestbed::SoapTestServer::Begin(soap, fault));
}

}  // namespace

namespace halvsearchsrv {

namespace {

// Serves the four monthly operations, whose responses all hold a pointer to the same result type.
// Taking that pointer by reference lets the function attach the new object to the caller's
// response.
int monthlyAnswer(struct soap* soap, search__MonthlyDisResult*& out) {
  int fault = SOAP_OK;
  SearchServer* server = begin(soap, &fault);
  // Leaves before anything is allocated, since a fault is sent in place of the response.
  if (fault != SOAP_OK) return fault;
  out = soap_new_search__MonthlyDisResult(soap);
  out->error = server->monthlyError();
  // Without the distribution the pointer is left unset, which is different from sending a list
  // with no entries; an empty days_ with the flag on gives the latter.
  if (server->monthlyWithDistribution()) {
    out->recordDistribution = soap_new_search__ArrayOfSingleRecDisResult(soap);
    // The loop runs over a temporary copy, which lives until the loop ends. Days 3 and 5 become
    // two entries with record 3 and 5, in the order they were set and with duplicates kept.
    for (int day : server->monthlyDays()) {
      search__SingleRecDisResult entry;
      entry.record = day;
      out->recordDistribution->SingleRecDisResult.push_back(entry);
    }
  }
  return SOAP_OK;
}

}  // namespace

// The query has no parameter name because the answer ignores it; a test that cares what was asked
// can look in Requests.
int search__QueryDeviceRecordXml(struct soap* soap, search__QueryInfo*, search__QueryDeviceRecordXmlResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.QueryDeviceRecordXmlResult);
}
// Returns a flag and not text, so it opens the exchange through begin itself. This must happen
// once per request, because Begin adds an entry to both recorded lists.
int search__FindDeviceRecord(struct soap* soap, search__QueryInfoEx*, search__FindDeviceRecordResponse& r) {
  int fault = SOAP_OK;
  SearchServer* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  r.FindDeviceRecordResult = server->exists();
  return SOAP_OK;
}
int search__DirectQueryDeviceRecordXml(struct soap* soap, search__DirectQueryInfo*, search__DirectQueryDeviceRecordXmlResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.DirectQueryDeviceRecordXmlResult);
}
int search__DeviceSmartSearchXml(struct soap* soap, std::string*, search__DeviceSmartSearchXmlResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.DeviceSmartSearchXmlResult);
}
int search__DevicePosSearchXml(struct soap* soap, std::string*, search__DevicePosSearchXmlResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.DevicePosSearchXmlResult);
}
int search__QueryEnvrSmartSearchXml(struct soap* soap, std::string*, search__QueryEnvrSmartSearchXmlResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.QueryEnvrSmartSearchXmlResult);
}
int search__OskelmSmartSearchXml(struct soap* soap, std::string*, search__OskelmSmartSearchXmlResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.OskelmSmartSearchXmlResult);
}
// Answer receives only the context and the result field, so the text operations need no settings
// of their own.
int search__QueryNvrRecordXml(struct soap* soap, search__QueryInfo*, search__QueryNvrRecordXmlResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.QueryNvrRecordXmlResult);
}
// Reads the same flag as the device lookup above, so one SetExists call changes all three Find
// operations together.
int search__FindNvrRecord(struct soap* soap, search__QueryInfoEx*, search__FindNvrRecordResponse& r) {
  int fault = SOAP_OK;
  SearchServer* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  r.FindNvrRecordResult = server->exists();
  return SOAP_OK;
}
int search__QueryEnvrRecordXml(struct soap* soap, search__QueryInfo*, search__QueryEnvrRecordXmlResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.QueryEnvrRecordXmlResult);
}
int search__FindEnvrRecord(struct soap* soap, search__QueryInfoEx*, search__FindEnvrRecordResponse& r) {
  int fault = SOAP_OK;
  SearchServer* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  r.FindEnvrRecordResult = server->exists();
  return SOAP_OK;
}
int search__QueryPalvryRecordXml(struct soap* soap, search__QueryInfo*, search__QueryPalvryRecordXmlResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.QueryPalvryRecordXmlResult);
}
// The Ex variants differ in the generated request type, which the function signature must match
// even though the value is unused.
int search__QueryDeviceRecordXmlEx(struct soap* soap, search__QueryInfoEx*, search__QueryDeviceRecordXmlExResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.QueryDeviceRecordXmlExResult);
}
int search__DirectQueryDeviceRecordXmlEx(struct soap* soap, search__DirectQueryInfoEx*, search__DirectQueryDeviceRecordXmlExResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.DirectQueryDeviceRecordXmlExResult);
}
int search__QueryNvrRecordXmlEx(struct soap* soap, search__QueryInfoEx*, search__QueryNvrRecordXmlExResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.QueryNvrRecordXmlExResult);
}
int search__QueryEnvrRecordXmlEx(struct soap* soap, search__QueryInfoEx*, search__QueryEnvrRecordXmlExResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.QueryEnvrRecordXmlExResult);
}
int search__QueryPalvryRecordXmlEx(struct soap* soap, search__QueryInfoEx*, search__QueryPalvryRecordXmlExResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.QueryPalvryRecordXmlExResult);
}
int search__QueryOskelmRecordXml(struct soap* soap, search__QueryInfo*, search__QueryOskelmRecordXmlResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.QueryOskelmRecordXmlResult);
}
int search__DirectQueryRecordXmlEx(struct soap* soap, std::string*, search__DirectQueryRecordXmlExResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.DirectQueryRecordXmlExResult);
}
// Which monthly operation was called makes no difference to the values sent; only the response
// field differs.
int search__DeviceMonthlyDistribution(struct soap* soap, search__MonthlyDisInfo*, search__DeviceMonthlyDistributionResponse& r) {
  return monthlyAnswer(soap, r.DeviceMonthlyDistributionResult);
}
int search__EnvrMonthlyDistribution(struct soap* soap, search__MonthlyDisInfo*, search__EnvrMonthlyDistributionResponse& r) {
  return monthlyAnswer(soap, r.EnvrMonthlyDistributionResult);
}
int search__NvrMonthlyDistribution(struct soap* soap, search__MonthlyDisInfo*, search__NvrMonthlyDistributionResponse& r) {
  return monthlyAnswer(soap, r.NvrMonthlyDistributionResult);
}
int search__OskelmMonthlyDistribution(struct soap* soap, search__MonthlyDisInfo*, search__OskelmMonthlyDistributionResponse& r) {
  return monthlyAnswer(soap, r.OskelmMonthlyDistributionResult);
}
int search__DirectQueryDeviceAbilityInfo(struct soap* soap, search__DeviceAbilityInputInfo*, search__DirectQueryDeviceAbilityInfoResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.DirectQueryDeviceAbilityInfoResult);
}
int search__GetOskelmSmartIPCAbility(struct soap* soap, std::string*, search__GetOskelmSmartIPCAbilityResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.GetOskelmSmartIPCAbilityResult);
}
// Both input strings are ignored, so any identifier gets the number from SetChannel.
int search__QueryNvrOrEnvrChannelIdByGuid(struct soap* soap, std::string*, std::string*, search__QueryNvrOrEnvrChannelIdByGuidResponse& r) {
  int fault = SOAP_OK;
  SearchServer* server = begin(soap, &fault);
  if (fault != SOAP_OK) return fault;
  r.QueryNvrOrEnvrChannelIdByGuidResult = server->channel();
  return SOAP_OK;
}
int search__QueryCardNumRecordXmlEx(struct soap* soap, std::string*, search__QueryCardNumRecordXmlExResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.QueryCardNumRecordXmlExResult);
}
}  // namespace halvsearchsrv

namespace halvnvrsearchsrv {

// Returns the gSOAP error for an unknown operation, so the client receives a fault. Begin is not
// called, so this request adds nothing to Requests or RequestCount.
int nvrsearch__QueryNvrRecord(struct soap*, nvrsearch__QueryInfo*, nvrsearch__QueryNvrRecordResponse&) {
  return SOAP_NO_METHOD;
}

int nvrsearch__QueryNvrRecordXml(struct soap* soap, nvrsearch__QueryInfo*, nvrsearch__QueryNvrRecordXmlResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.QueryNvrRecordXmlResult);
}

// The result of this check is a string field, so it takes the text answer and not a flag like the
// Find operations of the other service.
int nvrsearch__CheckNvrRecord(struct soap* soap, std::string*, nvrsearch__CheckNvrRecordResponse& r) {
  return soaptestbed::TextResultServer::Answer(soap, r.CheckNvrRecordResult);
}

}  // namespace halvnvrsearchsrv
