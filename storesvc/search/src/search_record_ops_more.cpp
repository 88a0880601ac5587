// Existence, monthly, channel and pass-through operations of the
// record-search handle, and the result documents they build.
#include <tinyxml.h>

#include "SearchRecordCall.h"
#include "storesvc/XmlText.h"

namespace storesvc {

namespace {

using Realize = search_record_realize;

// Returns true whatever the document holds, so a builder ending with this call reports success and
// the bool serves the builders' common signature.
bool printDocument(const TiXmlDocument& doc, std::string& result) {
  result = printResultDocument(doc);
  return true;
}

// Adds <name>text</name> under parent; a null parent or an empty name adds nothing and reports
// nothing. LinkEndChild hands each node to its parent, which deletes it, so the nodes made with
// new here must not be freed by hand.
void appendText(TiXmlElement* parent, const char* name, const std::string& text) {
  if (parent == nullptr || name == nullptr || *name == '\0') return;
  auto* child = new TiXmlElement(name);
  child->LinkEndChild(new TiXmlText(text));
  parent->LinkEndChild(child);
}

// The number goes through the text form, so both kinds of value are built and skipped by the same
// rules.
void appendInt(TiXmlElement* parent, const char* name, int32_t value) {
  appendText(parent, name, std::to_string(value));
}

// The monthly, point-of-sale and card-number operations need a server.
bool addressGiven(const char* fn, const std::string& ip, const std::string& queryXml) {
  if (!ip.empty()) return true;
  HALV_LOG_ERR(fn, kHandleFailCode, "drumtalip is empty, fail,url=%s", maskSecretsForLog(queryXml).c_str());
  return false;
}

using FindOp = int (*)(SearchSoapContext&, const std::string&, int, const query_record_param_ex&, unsigned char&);

// Common path of the find operations: read the query, run the operation, turn its flag into a
// small document. Unreadable input gives -3, a service failure passes its own code through, and
// result is written only after a call that returned 0.
int findQuery(search_record& h, const char* fn, const std::string& ip, int port, const std::string& queryXml,
              std::string& result, FindOp op) {
  query_record_param_ex param;
  if (!search_record::_parseFindRecordXmlEx(queryXml, param)) {
    HALV_LOG_ERR(fn, kHandleFailCode, "_parseFindRecordXmlEx fail,url=%s", maskSecretsForLog(queryXml).c_str());
    return -3;
  }
  // The operation reports through a byte; any non-zero value counts as found, not just 1.
  unsigned char exists = 0;
  const int rc = h.runCall(fn, ip, port, queryXml, [&](SearchSoapContext& c) { return op(c, ip, port, param, exists); });
  if (rc != 0) return rc;
  return search_record::_reBuildFindResultXml(exists != 0, result) ? 0 : -1;
}

using MonthlyOp = int (*)(SearchSoapContext&, const std::string&, int, const monthly_dis_param&, monthly_dis_result&);

// Common path of the monthly operations. The address is checked before the query is parsed, so a
// missing address is what gets logged when both are bad; either one returns -3. After that the
// operation fills the days and the builder writes them out.
int monthlyQuery(search_record& h, const char* fn, const std::string& ip, int port, const std::string& queryXml,
                 std::string& result, MonthlyOp op) {
  if (!addressGiven(fn, ip, queryXml)) return -3;
  monthly_dis_param param;
  if (!search_record::_parseMonthlyDisInfoXml(queryXml, param)) {
    HALV_LOG_ERR(fn, kHandleFailCode, "_parseMonthlyDisInfoXml fail,url=%s", maskSecretsForLog(queryXml).c_str());
    return -3;
  }
  monthly_dis_result days;
  const int rc = h.runCall(fn, ip, port, queryXml, [&](SearchSoapContext& c) { return op(c, ip, port, param, days); });
  if (rc != 0) return rc;
  // Reached only when the call returned 0, so days holds what the operation put there. -1 marks a
  // document that could not be built, apart from the codes of the call itself.
  if (!search_record::_buildMonthlyDisResultXml(days, result)) {
    HALV_LOG_ERR(fn, kHandleFailCode, "_buildMonthlyDisResultXml fail");
    return -1;
  }
  return 0;
}

using TextOp = int (*)(SearchSoapContext&, const std::string&, int, const std::string&, std::string&);

// Neither side is interpreted: the query text reaches the operation as given and the operation
// writes result itself. A malformed query is therefore not caught with -3 here, and the outcome is
// whatever runCall returns.
int passThrough(search_record& h, const char* fn, const std::string& ip, int port, const std::string& queryXml,
                std::string& result, TextOp op) {
  return h.runCall(fn, ip, port, queryXml,
                   [&](SearchSoapContext& c) { return op(c, ip, port, queryXml, result); });
}

}  // namespace

// The answer is the word true or false, not 1 or 0. The root belongs to doc once linked, and the
// whole tree is freed when doc leaves scope, after its text has been copied to result.
bool search_record::_reBuildFindResultXml(bool exists, Text& result) {
  TiXmlDocument doc;
  auto* root = new TiXmlElement("QueryResult");
  doc.LinkEndChild(root);
  appendText(root, "RecordExist", exists ? "true" : "false");
  return printDocument(doc, result);
}

// Writes the total first and then one Day element per entry, with the presence value copied as a
// number.
bool search_record::_buildMonthlyDisResultXml(const monthly_dis_result& r, Text& result) {
  TiXmlDocument doc;
  auto* root = new TiXmlElement("QueryResult");
  doc.LinkEndChild(root);
  appendInt(root, "TotalDays", r.TotalDays);
  // The count comes from the service, so the loop is capped at 32 entries. TotalDays 30 gives
  // Index 1 to 30 from days[0] to days[29]; a total of 40 would still be printed as 40 but
  // followed by 32 Day elements; zero or less gives none.
  for (int32_t i = 0; i < r.TotalDays && i < 32; ++i) {
    auto* day = new TiXmlElement("Day");
    day->SetAttribute("Index", i + 1);
    day->SetAttribute("Exist", r.days[i]);
    root->LinkEndChild(day);
  }
  return printDocument(doc, result);
}

// Wraps the single channel number in its own root element, unlike the QueryResult root of the
// other builders.
bool search_record::_BuildQueryChannelIdResXml(int channelNo, Text& result) {
  TiXmlDocument doc;
  auto* root = new TiXmlElement("QueryNvrOrEnvrChannelIdByGuidResult");
  doc.LinkEndChild(root);
  appendInt(root, "ChannelNo", channelNo);
  return printDocument(doc, result);
}

// The three find operations differ only in the function handed to findQuery, which must match the
// FindOp signature exactly, with the extended parameter type and the byte flag.
int search_record::devFindRecord(const Text& ip, int port, const Text& queryXml, Text& result) {
  return findQuery(*this, "search_record::devFindRecord", ip, port, queryXml, result, &Realize::devFindRecord);
}

int search_record::envrFindRecord(const Text& ip, int port, const Text& queryXml, Text& result) {
  return findQuery(*this, "search_record::envrFindRecord", ip, port, queryXml, result, &Realize::envrFindRecord);
}

int search_record::nvrFindRecord(const Text& ip, int port, const Text& queryXml, Text& result) {
  return findQuery(*this, "search_record::nvrFindRecord", ip, port, queryXml, result, &Realize::nvrFindRecord);
}

// The four monthly operations share monthlyQuery, so a change to its address check or its codes
// reaches all of them.
int search_record::DeviceMonthlyDistribution(const Text& ip, int port, const Text& queryXml, Text& result) {
  return monthlyQuery(*this, "search_record::DeviceMonthlyDistribution", ip, port, queryXml, result,
                      &Realize::DeviceMonthlyDistribution);
}

int search_record::nvrMonthlyDistribution(const Text& ip, int port, const Text& queryXml, Text& result) {
  return monthlyQuery(*this, "search_record::nvrMonthlyDistribution", ip, port, queryXml, result,
                      &Realize::nvrMonthlyDistribution);
}

int search_record::envrMonthlyDistribution(const Text& ip, int port, const Text& queryXml, Text& result) {
  return monthlyQuery(*this, "search_record::envrMonthlyDistribution", ip, port, queryXml, result,
                      &Realize::envrMonthlyDistribution);
}

int search_record::OskelmMonthlyDistribution(const Text& ip, int port, const Text& queryXml, Text& result) {
  return monthlyQuery(*this, "search_record::OskelmMonthlyDistribution", ip, port, queryXml, result,
                      &Realize::OskelmMonthlyDistribution);
}

// The operation wants the two values found in the query, not its text, so they are read out first
// and an unreadable query ends with -3 before the call. The number it hands back is then wrapped
// in a document.
int search_record::QueryNvrOrCVRChannelIdByGuid(const Text& ip, int port, const Text& queryXml, Text& result) {
  const char* fn = "search_record::QueryNvrOrCVRChannelIdByGuid";
  std::string guid;
  std::string nvrIndexCode;
  if (!_parseQueryChannelIdInputXml(queryXml, guid, nvrIndexCode)) return -3;
  int channelNo = 0;
  // The raw query still goes to runCall, while the operation inside the lambda gets only the
  // parsed values.
  const int rc = runCall(fn, ip, port, queryXml, [&](SearchSoapContext& c) {
    return Realize::QueryNvrOrCVRChannelIdByGuid(c, ip, port, guid, nvrIndexCode, channelNo);
  });
  if (rc != 0) return rc;
  return _BuildQueryChannelIdResXml(channelNo, result) ? 0 : -1;
}

// The text operations hand over a function of the TextOp shape. Unlike the card-number query
// below, this one and its three neighbours do not check for an empty address themselves.
int search_record::DeviceSmartSearchXml(const Text& ip, int port, const Text& queryXml, Text& result) {
  return passThrough(*this, "search_record::DeviceSmartSearchXml", ip, port, queryXml, result,
                     &Realize::DeviceSmartSearchXml);
}

int search_record::QueryEnvrSmartSearchXml(const Text& ip, int port, const Text& queryXml, Text& result) {
  return passThrough(*this, "search_record::QueryEnvrSmartSearchXml", ip, port, queryXml, result,
                     &Realize::QueryEnvrSmartSearchXml);
}

int search_record::OskelmStoreSmartSearchXml(const Text& ip, int port, const Text& queryXml, Text& result) {
  return passThrough(*this, "search_record::OskelmStoreSmartSearchXml", ip, port, queryXml, result,
                     &Realize::OskelmStoreSmartSearchXml);
}

int search_record::OskelmGetSmartIPCAbility(const Text& ip, int port, const Text& queryXml, Text& result) {
  return passThrough(*this, "search_record::OskelmGetSmartIPCAbility", ip, port, queryXml, result,
                     &Realize::OskelmGetSmartIPCAbility);
}

// Adds the address check in front of the plain pass-through; an empty ip returns -3 and the
// operation is not started.
int search_record::CardNumQueryRecordXmlEx(const Text& ip, int port, const Text& queryXml, Text& result) {
  const char* fn = "search_record::CardNumQueryRecordXmlEx";
  if (!addressGiven(fn, ip, queryXml)) return -3;
  return passThrough(*this, fn, ip, port, queryXml, result, &Realize::CardNumQueryRecordXmlEx);
}

int search_record::DevicePosSearchXml(const Text& ip, int port, const Text& queryXml, Text& result) {
  const char* fn = "search_record::DevicePosSearchXml";
  if (!addressGiven(fn, ip, queryXml)) return -3;
  // Collected locally and copied to errorText only once runCall has returned a failure. The copy
  // then replaces whatever errorText held, even if the operation left no text; after a success
  // errorText is not touched here.
  std::string error;
  const int rc = runCall(fn, ip, port, queryXml, [&](SearchSoapContext& c) {
    return Realize::DevicePosSearchXml(c, ip, port, queryXml, result, error);
  });
  if (rc != 0) errorText = error;
  return rc;
}

// Two addresses are involved: ip and port go to runCall, while deviceIp and devicePort are only
// handed on to the operation. The operation takes user and password after the device address, not
// first as here, and since all of these are strings a swapped pair would still compile.
int search_record::directDevQueryDeviceAbilityInfo(const Text& user, const Text& password, const Text& queryXml,
                                                   const Text& ip, int port, const Text& deviceIp, int devicePort,
                                                   Text& result) {
  return runCall("search_record::directDevQueryDeviceAbilityInfo", ip, port, queryXml, [&](SearchSoapContext& c) {
    return Realize::directDevQueryDeviceAbilityInfo(c, ip, port, deviceIp, devicePort, user, password, queryXml,
                                                    result);
  });
}

}  // namespace storesvc
