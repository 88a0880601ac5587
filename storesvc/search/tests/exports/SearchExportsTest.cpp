// The record-search exports as callers see them: the shipped library loaded
// and bound by ordinal, against the testbed's search services on 127.0.0.1.
#include <gtest/gtest.h>


#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "soaptestbed/RawHttpServer.h"
#include "soaptestbed/SearchServer.h"
#include "soaptestbed/TestCertificates.h"
#include "soaptestbed/TestSupport.h"
#include "LoadedHalvoring.h"

using soaptestbed::Count;

namespace {

using QueryFn = int32_t (*)(void*, const char*, int32_t, const char*, const char**);
using AbilityFn = int32_t (*)(void*, const char*, int32_t, const char*, int32_t, const char*, const char*,
                              const char*, const char**);
using TimeOutFn = int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t);
using HttpsFn = int32_t (*)(void*, int32_t);
using TextFn = const char* (*)(void*);

// Times are epoch seconds, one hour apart: 1399331289 is 2014-05-05T23:08:09Z. There is no
// StreamType, so requests that carry one send 0.
const std::string kRecordQuery =
    "<QueryCondition><Guid>cam-1</Guid><BeginTime>1399331289</BeginTime><EndTime>1399334889</EndTime>"
    "<RecTypes><RecType>1</RecType><RecType>4</RecType></RecTypes><NetZoneID>3</NetZoneID>"
    "<Queryuuid>u-1</Queryuuid></QueryCondition>";
// The Ex form gives its times as text. StreamType 1 and DrawFrame 2 differ from 0, so a request
// shows whether its operation passes them on or sends its own 0.
const std::string kRecordQueryEx =
    "<QueryCondition><Guid>cam-1</Guid><BeginTime>2014-05-06T07:00:00Z</BeginTime>"
    "<EndTime>2014-05-06T08:00:00Z</EndTime><RecTypes><RecType>1</RecType></RecTypes><StreamType>1</StreamType>"
    "<DrawFrame>2</DrawFrame><Queryuuid>u-1</Queryuuid></QueryCondition>";
// Carries a device login, an empty RecTypes list and no NetZoneID, which show up in the request as
// an empty array and zone 0.
const std::string kDirectQuery =
    "<QueryCondition><Guid>cam-1</Guid><BeginTime>10</BeginTime><EndTime>20</EndTime><RecTypes/>"
    "<Queryuuid>u</Queryuuid><DeviceInfo><DeviceIp>10.0.0.5</DeviceIp><DevicePort>8000</DevicePort>"
    "<DeviceUseName>admin</DeviceUseName><DevicePassword>s3cret</DevicePassword>"
    "<ManufacturerType>m</ManufacturerType><ChannelNo>2</ChannelNo></DeviceInfo></QueryCondition>";
// StreamType is 1 so that the device query, which forwards it, can be told from the other monthly
// queries, which send 0.
const std::string kMonthly =
    "<QueryCondition><Guid>cam-1</Guid><Year>2014</Year><Month>5</Month><StreamType>1</StreamType>"
    "<extinfo><passbackplan>7</passbackplan></extinfo></QueryCondition>";
const std::string kChannel =
    "<QueryNvrOrEnvrChannelIdByGuid><Guid>cam-1</Guid><NvrIndexCode>nvr-9</NvrIndexCode>"
    "</QueryNvrOrEnvrChannelIdByGuid>";
// t1 and t2 are no times at all: the Ex form hands them on unread, so they must arrive exactly
// like this.
const std::string kDirectQueryEx =
    "<QueryCondition><Guid>cam-1</Guid><BeginTime>t1</BeginTime><EndTime>t2</EndTime><RecTypes/>"
    "<StreamType>1</StreamType><DrawFrame>1</DrawFrame><Queryuuid>u</Queryuuid><DeviceInfo><DeviceIp>10.0.0.5"
    "</DeviceIp><DevicePort>8000</DevicePort><DeviceUseName>admin</DeviceUseName><DevicePassword>pw</DevicePassword>"
    "<ManufacturerType>m</ManufacturerType><ChannelNo>2</ChannelNo></DeviceInfo></QueryCondition>";
const std::string kRecordList = soaptestbed::RecordList("10.9.9.9", 554, "cam-1", 1399331289, 3);

// Fixture that pairs the loaded library with a local search service. A test sets the service's
// answer, calls an export through query(), and then checks the return code, the document and the
// request the service received.
class SearchExports : public LoadedHalvoring {
 protected:
  void SetUp() override {
    Load("search", 130);
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    server_.Stop();
    Unload(132);
  }
  // Calls a query export against 127.0.0.1. The default port -100 stands for the running server's
  // port, which leaves -1 and 0 free for tests that mean those values.
  int query(uint32_t ordinal, const std::string& xml, const char** out, int port = -100) {
    return fn<QueryFn>(ordinal)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str(), out);
  }

  soaptestbed::SearchServer server_;
};

// One export with a query and what its request must contain. The members are plain pointers, so
// the strings behind them have to outlive the table.
struct ExportCase {
  uint32_t ordinal;
  const char* query;
  const char* operation;   // request element the server must receive
  const char* mustCarry;   // a request detail of the operation's table
};

// Defined ahead of the table because the table takes its c_str() during start-up, and objects in
// one source file are initialised in order of definition. These queries travel as escaped text,
// hence the &lt; in the expected details.
const std::string kSmart = "<Smart><Guid>cam-1</Guid></Smart>";

// Every query export of the family with a query its operation reads.
const ExportCase kExportCases[] = {
    {6, kRecordQuery.c_str(), "search:QueryDeviceRecordXml", "<search:queryuuid>u-1</search:queryuuid>"},
    {7, kDirectQuery.c_str(), "search:DirectQueryDeviceRecordXml", "<search:devicePassword>s3cret<"},
    {8, kRecordQuery.c_str(), "search:QueryEnvrRecordXml", "<search:netzoneid>3</search:netzoneid>"},
    {9, kRecordQuery.c_str(), "search:QueryNvrRecordXml", "<search:unsignedInt>4</search:unsignedInt>"},
    {10, kSmart.c_str(), "search:DeviceSmartSearchXml", "&lt;Smart&gt;"},
    {11, kRecordQueryEx.c_str(), "search:QueryDeviceRecordXmlEx", "<search:drawFrame>2</search:drawFrame>"},
    {12, kDirectQueryEx.c_str(), "search:DirectQueryDeviceRecordXmlEx", "<search:devicePassword>pw<"},
    {13, kRecordQueryEx.c_str(), "search:QueryEnvrRecordXmlEx", "<search:queryextinfo>"},
    {14, kRecordQueryEx.c_str(), "search:QueryNvrRecordXmlEx", "<search:queryLimitInfo>"},
    {15, kRecordQuery.c_str(), "search:QueryOskelmRecordXml", "<search:startTime>2014-05-05T23:08:09Z<"},
    {45, kRecordQuery.c_str(), "search:FindDeviceRecord", "<search:planGuid>cam-1</search:planGuid>"},
    {46, kRecordQuery.c_str(), "search:FindNvrRecord", "<search:streamType>0</search:streamType>"},
    {47, kRecordQuery.c_str(), "search:FindEnvrRecord", "<search:drawFrame>0</search:drawFrame>"},
    {48, "<Other><StorageType>1</StorageType></Other>", "search:DirectQueryRecordXmlEx", "StorageType"},
    {60, kMonthly.c_str(), "search:DeviceMonthlyDistribution", "<search:streamType>1</search:streamType>"},
    {61, kMonthly.c_str(), "search:NvrMonthlyDistribution", "<search:streamType>0</search:streamType>"},
    {62, kMonthly.c_str(), "search:EnvrMonthlyDistribution", "<search:extinfo>"},
    {64, kSmart.c_str(), "search:QueryEnvrSmartSearchXml", "&lt;Guid&gt;cam-1"},
    {65, kSmart.c_str(), "search:OskelmSmartSearchXml", "&lt;Guid&gt;cam-1"},
    {66, "cam-7", "search:GetOskelmSmartIPCAbility", "<search:guid>cam-7</search:guid>"},
    {68, kChannel.c_str(), "search:QueryNvrOrEnvrChannelIdByGuid", "<search:nvrIndexCode>nvr-9<"},
    {109, "abc", "search:QueryCardNumRecordXmlEx", "<search:queryInfo>YWJj_encry</search:queryInfo>"},
    {112, kMonthly.c_str(), "search:OskelmMonthlyDistribution", "<search:year>2014</search:year>"},
    {115, "abc", "search:QueryCardNumRecordXmlEx", "<search:queryInfo>YWJj_encry</search:queryInfo>"},
    {116, "abc", "search:DevicePosSearchXml", "<search:queryInfo>YWJj_encry</search:queryInfo>"},
};

TEST_F(SearchExports, EveryExportReachesItsOperation) {
  // Both kinds of answer are set up front, since the table mixes queries that return a document
  // with monthly ones that return a list of days.
  server_.SetResult(kRecordList);
  server_.SetMonthly(0, {1, 0, 1});
  for (const auto& c : kExportCases) {
    const size_t before = server_.RequestCount();
    const char* out = nullptr;
    EXPECT_EQ(query(c.ordinal, c.query, &out), 0) << c.ordinal;
    // Exactly one request per call. The check is fatal because LastBody() would otherwise still
    // hold the previous export's request and the checks after it would judge the wrong one.
    ASSERT_EQ(server_.RequestCount(), before + 1) << c.ordinal;
    const std::string body = server_.LastBody();
    // The tag is matched without its closing bracket, so attributes on the element do not disturb
    // the match.
    EXPECT_NE(body.find("<" + std::string(c.operation)), std::string::npos) << c.ordinal << body;
    EXPECT_NE(body.find(c.mustCarry), std::string::npos) << c.ordinal << body;
    EXPECT_EQ(body.find("xsi:type"), std::string::npos) << c.ordinal;
    EXPECT_NE(out, nullptr) << c.ordinal;
  }
}

TEST_F(SearchExports, RequestElementsFollowEachOperationsTable) {
  server_.SetResult(kRecordList);
  const char* out = nullptr;
  ASSERT_EQ(query(9, kRecordQuery, &out), 0);
  EXPECT_EQ(server_.LastBody().find("queryuuid"), std::string::npos);  // the NVR query sends none
  ASSERT_EQ(query(6, kRecordQuery, &out), 0);
  // The query names no extended times, and this operation then leaves the element out instead of
  // sending it empty.
  EXPECT_EQ(server_.LastBody().find("startTimeEx"), std::string::npos);
  ASSERT_EQ(query(14, kRecordQueryEx, &out), 0);
  // The NVR form goes without this block, although the ENVR form, export 13, sends it for the same
  // query.
  EXPECT_EQ(server_.LastBody().find("queryextinfo"), std::string::npos);
  ASSERT_EQ(query(45, kRecordQuery, &out), 0);
  // The query does list record types, but the Find operations have no place for them.
  EXPECT_EQ(server_.LastBody().find("recTypeArray"), std::string::npos);
  // The SOAP 1.2 envelope, the namespace table in its order, no header.
  const std::string body = server_.LastBody();
  // Compared as one string, so a changed prefix, a changed address or a different order fails the
  // test.
  const std::string ns = "xmlns:search11=\"http://drumtal.search/search/searchSoap\" "
                         "xmlns:search=\"http://drumtal.search/search\" "
                         "xmlns:search12=\"http://drumtal.search/search/searchSoap12\"";
  EXPECT_NE(body.find("xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""), std::string::npos) << body;
  EXPECT_NE(body.find(ns), std::string::npos) << body;
  EXPECT_EQ(body.find("SOAP-ENV:Header"), std::string::npos);
  EXPECT_NE(server_.Requests().back().find("POST /drumtal/searchsoap"), std::string::npos);
  // SOAP 1.2 has no SOAPAction header; the action is a parameter of the content type, which is why
  // it is looked for in the raw request.
  EXPECT_NE(server_.Requests().back().find("action=\"http://drumtal.search/search/FindDeviceRecord\""),
            std::string::npos) << server_.Requests().back();
  // GBK text in, UTF-8 on the wire.
  ASSERT_EQ(query(10, "<S>\xC6\xBD\xCC\xA8</S>", &out), 0);
  // The two GBK characters C6BD and CCA8 become E5B9B3 and E58FB0, three bytes each in UTF-8.
  EXPECT_NE(server_.LastBody().find("\xE5\xB9\xB3\xE5\x8F\xB0"), std::string::npos);
}

// Whole request bodies of the two record-query forms, element by element.
TEST_F(SearchExports, RequestBodiesElementByElement) {
  server_.SetResult(kRecordList);
  const char* out = nullptr;
  // Cuts off the 17 characters of </QueryCondition>, adds the two extended times and closes the
  // element again.
  ASSERT_EQ(query(15, kRecordQuery.substr(0, kRecordQuery.size() - 17) +
                          "<BeginTimeEx>b</BeginTimeEx><EndTimeEx>e</EndTimeEx></QueryCondition>",
                  &out),
            0);
  const std::string oskelm = server_.LastBody();
  // The begin time 1399331289 goes out as UTC text, and the end, 3600 seconds later, falls on the
  // next day at 00:08:09. The two extended times close the request unchanged.
  EXPECT_NE(oskelm.find("<search:QueryOskelmRecordXml><search:queryInfo><search:planGuid>cam-1</search:planGuid>"
                        "<search:recTypeArray><search:unsignedInt>1</search:unsignedInt><search:unsignedInt>4"
                        "</search:unsignedInt></search:recTypeArray><search:startTime>2014-05-05T23:08:09Z"
                        "</search:startTime><search:endTime>2014-05-06T00:08:09Z</search:endTime><search:streamType>0"
                        "</search:streamType><search:netzoneid>3</search:netzoneid><search:queryuuid>u-1"
                        "</search:queryuuid><search:startTimeEx>b</search:startTimeEx><search:endTimeEx>e"
                        "</search:endTimeEx></search:queryInfo></search:QueryOskelmRecordXml>"),
            std::string::npos)
      << oskelm;
  ASSERT_EQ(query(12, kDirectQueryEx, &out), 0);
  const std::string direct = server_.LastBody();
  // The empty RecTypes still yields an empty recTypeArray, and the zone the query leaves out is
  // sent as 0. StreamType and DrawFrame are in the query but not in this request.
  EXPECT_NE(direct.find("<search:DirectQueryDeviceRecordXmlEx><search:queryInfo><search:queryGuid>cam-1"
                        "</search:queryGuid><search:recTypeArray></search:recTypeArray><search:startTime>t1"
                        "</search:startTime><search:endTime>t2</search:endTime><search:netzoneid>0</search:netzoneid>"
                        "<search:queryuuid>u</search:queryuuid><search:devDirQueryInfo><search:deviceIp>10.0.0.5"
                        "</search:deviceIp><search:devicePort>8000</search:devicePort><search:deviceUsername>admin"
                        "</search:deviceUsername><search:devicePassword>pw</search:devicePassword>"
                        "<search:manufacturerType>m</search:manufacturerType><search:channelNo>2</search:channelNo>"
                        "</search:devDirQueryInfo></search:queryInfo></search:DirectQueryDeviceRecordXmlEx>"),
            std::string::npos)
      << direct;
}

TEST_F(SearchExports, RefusedInputSendsNothing) {
  const char* out = nullptr;
  // A sample across the families, including 117, which the export table does not contain. The
  // server is running, so a call that got past its checks would show up in the request count.
  for (uint32_t ordinal : {6u, 9u, 11u, 45u, 60u, 112u, 115u, 117u}) {
    EXPECT_EQ(query(ordinal, kRecordQuery, &out, -1), -3) << ordinal;
    EXPECT_EQ(fn<QueryFn>(ordinal)(nullptr, "127.0.0.1", server_.Port(), kRecordQuery.c_str(), &out), -3);
    EXPECT_EQ(fn<QueryFn>(ordinal)(handle_, nullptr, server_.Port(), kRecordQuery.c_str(), &out), -3);
    EXPECT_EQ(fn<QueryFn>(ordinal)(handle_, "127.0.0.1", server_.Port(), nullptr, &out), -3);
  }
  // For these two exports port 0 is already out of range; the others accept it and fail later,
  // when they connect.
  for (uint32_t ordinal : {109u, 116u}) EXPECT_EQ(query(ordinal, "abc", &out, 0), -3) << ordinal;
  // Exports 68 and 63 answer 2 for a null handle, where the query exports above answer -3.
  EXPECT_EQ(fn<QueryFn>(68)(nullptr, nullptr, 0, nullptr, nullptr), 2);
  EXPECT_EQ(fn<AbilityFn>(63)(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 2);
  // The missing argument is the device password. The device address, by contrast, may be null, as
  // the ability test shows.
  EXPECT_EQ(fn<AbilityFn>(63)(handle_, "127.0.0.1", server_.Port(), "d", 1, "u", nullptr, "<q/>", &out), -3);
  // An address that would reshape the endpoint URL is not a host.
  EXPECT_EQ(fn<QueryFn>(9)(handle_, "127.0.0.1/x?", server_.Port(), kRecordQuery.c_str(), &out), -3);
  // An empty host is refused just like a null one.
  EXPECT_EQ(fn<QueryFn>(60)(handle_, "", server_.Port(), kMonthly.c_str(), &out), -3);
  // The device query checks its span before sending anything.
  const std::string empty = "<QueryCondition><Guid>g</Guid><BeginTime>5</BeginTime><EndTime>5</EndTime>"
                            "<RecTypes/></QueryCondition>";
  // Begin equals end, and that already counts as an empty span. The code is -1 and not -3, because
  // the arguments themselves are well formed.
  EXPECT_EQ(query(6, empty, &out), -1);
  // Covers all calls above: none of the refusals reached the network.
  EXPECT_EQ(server_.RequestCount(), 0u);
  EXPECT_NE(log().find("queryInfo.startTime=5 >= queryInfo.endTime=5"), std::string::npos);
  EXPECT_EQ(log().find("s3cret"), std::string::npos);
}

// The device query with its password tag spelt in every way a reader of the
// log still recognises: no line of the library's real log shows it, whether
// the query is read (and sent) or refused.
TEST_F(SearchExports, BrokenPasswordTagsNeverReachTheLog) {
  // The query is cut in two around the password element, so that each spelling can be put in the
  // same place between head and tail.
  const std::string head =
      "<QueryCondition><Guid>cam-1</Guid><BeginTime>10</BeginTime><EndTime>20</EndTime><RecTypes/>"
      "<Queryuuid>u</Queryuuid><DeviceInfo><DeviceIp>10.0.0.5</DeviceIp><DevicePort>8000</DevicePort>"
      "<DeviceUseName>admin</DeviceUseName>";
  const std::string tail = "<ManufacturerType>m</ManufacturerType><ChannelNo>2</ChannelNo></DeviceInfo></QueryCondition>";
  // The marker text is the same in all spellings and occurs nowhere else in the query, so one
  // search of the log covers them all.
  const std::string spellings[] = {
      "< DevicePassword>Zq7secret</DevicePassword>",
      "<DEVICEPASSWORD>Zq7secret</DEVICEPASSWORD>",
      "<devicepassword>Zq7secret</DevicePassword>",
      "< DevicePassword kind=\"plain\">Zq7secret</DevicePassword>",
      "<DevicePassword>Zq7secret",
      "< DevicePassword>Zq7secret",
      "<DevicePassword Zq7secret",
      // A readable query that carries a copy of the login as text.
      "<DevicePassword>pw</DevicePassword><Note>&lt;DevicePassword&gt;Zq7secret&lt;/DevicePassword&gt;</Note>",
      "<DevicePassword>pw</DevicePassword><Note>&lt; devicepassword&gt;Zq7secret</Note>",
  };
  server_.SetResult("<QueryResult/>");
  const char* out = nullptr;
  for (const std::string& password : spellings) {
    // The return code is left unchecked because some spellings are refused and others succeed; the
    // request count at the end tells them apart.
    query(7, head + password + tail, &out);
  }
  const std::string text = log();
  // Proves that the call did write to the log. With an empty log the check for the marker would
  // pass without testing anything.
  EXPECT_NE(text.find("search_record::devDirectQueryRecordXml"), std::string::npos) << text;
  EXPECT_EQ(text.find("Zq7secret"), std::string::npos) << text;
  EXPECT_EQ(server_.RequestCount(), 2u);  // the readable ones were sent
}

TEST_F(SearchExports, AbilityQuerySendsTheDeviceLogin) {
  server_.SetResult("<Ability/>");
  const char* out = nullptr;
  // The device address is null and the call still succeeds, so that argument is optional. The 8000
  // is the device's port, not the port of the search service.
  ASSERT_EQ(fn<AbilityFn>(63)(handle_, "127.0.0.1", server_.Port(), nullptr, 8000, "admin", "pw1", "<q/>", &out), 0);
  EXPECT_STREQ(out, "<Ability/>");
  const std::string body = server_.LastBody();
  EXPECT_NE(body.find("<search:devicePort>8000</search:devicePort>"), std::string::npos);
  EXPECT_NE(body.find("<search:devicePassword>pw1</search:devicePassword>"), std::string::npos);
  // The password has to be in the request but must stay out of the log.
  EXPECT_EQ(log().find("pw1"), std::string::npos);
}

TEST_F(SearchExports, PlayUrlsRewrittenByThePortRule) {
  server_.SetResult(kRecordList);
  const char* out = nullptr;
  // Again the 17 characters of the closing tag are replaced, this time to name a stream server
  // with port 0, the value on which the exports differ.
  const std::string withStream = kRecordQuery.substr(0, kRecordQuery.size() - 17) +
                                 "<StreamIp>10.1.1.1</StreamIp><StreamPort>0</StreamPort></QueryCondition>";
  ASSERT_EQ(query(6, withStream, &out), 0);
  EXPECT_STREQ(out, kRecordList.c_str());  // the device query rewrites only for ports above 0
  ASSERT_EQ(query(9, withStream, &out), 0);
  // Four hits: one URL for the list and one for each of the three segments. The NVR query takes
  // port 0 as given and writes it into the URL.
  EXPECT_EQ(Count(out, "rtsp://10.1.1.1:0/"), 4u) << out;  // the list URL and every play URL
  // No trace of the old host may remain, or a player would still connect to the recorder's own
  // address.
  EXPECT_EQ(std::string(out).find("10.9.9.9"), std::string::npos) << out;
  ASSERT_EQ(query(9, kRecordQuery, &out), 0);
  EXPECT_STREQ(out, kRecordList.c_str());  // without StreamIp byte for byte
  server_.SetResult("<QueryResult><SegmentListPlayUrl>rtsp://u:p@10.9.9.9:554/a</SegmentListPlayUrl></QueryResult>");
  ASSERT_EQ(query(15, withStream, &out), 0);
  EXPECT_NE(std::string(out).find("u:p@10.1.1.1"), std::string::npos) << out;  // Oskelm keeps credentials
  server_.SetResult("not xml <");
  // To rewrite the URLs the answer must be parsed, so text that is not XML makes the call fail
  // although the service did answer.
  EXPECT_EQ(query(9, withStream, &out), -1);
}

TEST_F(SearchExports, ResultDocuments) {
  const char* out = nullptr;
  server_.SetExists(false);
  ASSERT_EQ(query(45, kRecordQuery, &out), 0);
  // That no record exists is a valid answer: the call returns 0 and the document says false.
  EXPECT_STREQ(out, "<QueryResult>\n    <RecordExist>false</RecordExist>\n</QueryResult>\n");
  // Forty days, more than any month has, to reach the limit on the list. Only the second is 0.
  std::vector<int> days(40, 1);
  days[1] = 0;
  server_.SetMonthly(0, days);
  ASSERT_EQ(query(61, kMonthly, &out), 0);
  const std::string monthly = out;
  // The list is cut at 32 entries, and the total states the number written, not the 40 received.
  EXPECT_NE(monthly.find("<TotalDays>32</TotalDays>"), std::string::npos);
  EXPECT_EQ(Count(monthly, "<Day "), 32u);
  // Day numbers start at 1, so days[1] appears as Index 2.
  EXPECT_NE(monthly.find("<Day Index=\"2\" Exist=\"0\" />"), std::string::npos) << monthly;
  // A first value other than 0 fails the query even though the days are all there.
  server_.SetMonthly(2, days);
  EXPECT_EQ(query(61, kMonthly, &out), -1);
  server_.SetMonthly(0, days, false);
  // Here the first value is 0 again, so the failure comes from the last argument alone.
  EXPECT_EQ(query(61, kMonthly, &out), -1);
  // A negative number must come through with its sign.
  server_.SetChannel(-7);
  ASSERT_EQ(query(68, kChannel, &out), 0);
  EXPECT_STREQ(out, "<QueryNvrOrEnvrChannelIdByGuidResult>\n    <ChannelNo>-7</ChannelNo>\n"
                    "</QueryNvrOrEnvrChannelIdByGuidResult>\n");
}

TEST_F(SearchExports, FaultsAndMissingResults) {
  const char* out = nullptr;
  server_.SetFault("no such camera");
  EXPECT_EQ(query(9, kRecordQuery, &out), -1);
  // Export 84 returns the handle's last error text; after a fault that is the service's own
  // message.
  EXPECT_STREQ(fn<TextFn>(84)(handle_), "no such camera");
  EXPECT_EQ(query(116, "abc", &out), -1);
  EXPECT_STREQ(fn<TextFn>(84)(handle_), "no such camera");
  server_.SetFault("");
  server_.SetResult("<ok/>");
  ASSERT_EQ(query(10, "<q/>", &out), 0);
  // The text is therefore no sign of failure by itself: callers must look at the return code
  // first.
  EXPECT_STREQ(fn<TextFn>(84)(handle_), "no such camera");  // success leaves the error text
  server_.SetResult(std::nullopt);
  EXPECT_EQ(query(8, kRecordQuery, &out), -1);  // answered without its result element
  // A failure without a fault message replaces the old text by an empty one, so the earlier
  // message cannot be taken for the reason of this failure.
  EXPECT_STREQ(fn<TextFn>(84)(handle_), "");
}

TEST_F(SearchExports, TransportFailures) {
  const char* out = nullptr;
  // Stopped so that nothing listens on its port. TearDown stops the server once more, so Stop has
  // to bear a second call.
  server_.Stop();
  const int closed = server_.Port();
  // Nobody accepts the connection, which the NVR query reports as -2. The failures further down
  // happen after a connection and give -1.
  EXPECT_EQ(query(9, kRecordQuery, &out, closed), -2);
  EXPECT_EQ(query(117, kRecordQuery, &out, closed), -1);  // the recorder query has no -2
  // There was no service to send a message, so the text is empty.
  EXPECT_STREQ(fn<TextFn>(84)(handle_), "");
  soaptestbed::RawHttpServer silent("");
  ASSERT_TRUE(silent.Start());
  // Export 5 sets the handle's time-outs. They are kept small so that the query to the server that
  // does not reply ends soon.
  ASSERT_EQ(fn<TimeOutFn>(5)(handle_, 0, 1, 1, 1), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(query(9, kRecordQuery, &out, silent.Port()), -1);
  // A generous limit: it is there to catch a call that hangs, not to measure the time-outs.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  soaptestbed::RawHttpServer bad(soaptestbed::RawHttpServer::Ok("<not-soap"));
  ASSERT_TRUE(bad.Start());
  // The HTTP reply is in order but its body is not SOAP; this too ends as -1.
  EXPECT_EQ(query(9, kRecordQuery, &out, bad.Port()), -1);
}

TEST_F(SearchExports, RecorderSearchOfAPcNvr) {
  // A server of its own, because this query goes to a different path and uses the nvrsearch
  // namespace.
  soaptestbed::NvrSearchServer nvr;
  nvr.SetResult(kRecordList);
  ASSERT_TRUE(nvr.Start());
  const char* out = nullptr;
  ASSERT_EQ(query(117, kRecordQuery, &out, nvr.Port()), 0);
  EXPECT_STREQ(out, kRecordList.c_str());
  const std::string body = nvr.LastBody();
  // The query's NetZoneID 3 travels under the name domainId here.
  EXPECT_NE(body.find("<nvrsearch:domainId>3</nvrsearch:domainId>"), std::string::npos) << body;
  EXPECT_NE(nvr.Requests().back().find("POST /nvr/clientsearch"), std::string::npos);
  nvr.SetFault("nvr says no");
  EXPECT_EQ(query(117, kRecordQuery, &out, nvr.Port()), -1);
  // Fault messages of this second service end up in the same error text as those of the search
  // service.
  EXPECT_STREQ(fn<TextFn>(84)(handle_), "nvr says no");
}

TEST_F(SearchExports, HttpsVerifiesThePeer) {
  soaptestbed::TestCertificates certs;
  ASSERT_TRUE(certs.ok());
  // The library takes the trusted authority from this variable, so it is set before the first
  // HTTPS query.
  setenv("KAVREL_SOAP_CAFILE", certs.CaFile().c_str(), 1);
  // From here on the handle speaks HTTPS, and this holds for all the queries that follow in the
  // test.
  ASSERT_EQ(fn<HttpsFn>(125)(handle_, 1), 0);
  server_.SetResult("<ok/>");
  const char* out = nullptr;
  struct Peer {
    std::string pem;
    int code;
  };
  // One acceptable certificate, one signed by another authority and one issued for another host.
  // The last two each break a single condition, so both checks are tested separately.
  for (const Peer& peer : {Peer{certs.ServerPem(), 0}, Peer{certs.OtherCaServerPem(), -1},
                           Peer{certs.WrongHostPem(), -1}}) {
    // A new server for each certificate, so its request count starts at zero.
    soaptestbed::SearchServer tls;
    tls.SetResult("<ok/>");
    tls.UseTls(peer.pem);
    ASSERT_TRUE(tls.Start());
    EXPECT_EQ(query(64, "<q/>", &out, tls.Port()), peer.code) << peer.pem;
    // A refused peer must not see the request at all: the handshake has to fail before any query
    // text is sent.
    EXPECT_EQ(tls.RequestCount(), peer.code == 0 ? 1u : 0u) << peer.pem;
  }
  // Checked before the next query, since the log only grows. A refused certificate does not log
  // 1003; an unreadable authority file does.
  EXPECT_EQ(log().find("qor_errorcode=1003"), std::string::npos);
  // The path points into the test's own folder, where no such file was created.
  setenv("KAVREL_SOAP_CAFILE", (dir_ / "missing.pem").c_str(), 1);
  // The call fails instead of going on without an authority to check against.
  EXPECT_EQ(query(64, "<q/>", &out), -1);
  EXPECT_NE(log().find("qor_errorcode=1003"), std::string::npos);
  // Removed because the variable would otherwise stay set for the tests that run later in this
  // process.
  unsetenv("KAVREL_SOAP_CAFILE");
}

}  // namespace

namespace {

// The port bound of each export (port 0 refused only by 109 and 116), and
// the argument and handle refusals of every one: -3 with nothing sent.
TEST_F(SearchExports, EveryExportsPortAndArgumentRules) {
  const int port = server_.Port();
  for (const auto& c : kExportCases) {
    const char* out = nullptr;
    // All exports in the table share one signature, so a single function type serves for every
    // ordinal.
    auto* f = fn<QueryFn>(c.ordinal);
    if (c.ordinal != 68) {  // the channel query tests no port
      EXPECT_EQ(f(handle_, "127.0.0.1", -1, c.query, &out), -3) << c.ordinal;
    }
    const bool zeroRefused = c.ordinal == 109 || c.ordinal == 116;
    // An export that accepts port 0 goes on to connect and fails there. Its code is then neither 0
    // nor -3, and that is how the checks below tell acceptance from refusal.
    const int atZero = f(handle_, "127.0.0.1", 0, c.query, &out);  // nothing listens on port 0
    if (zeroRefused) {
      EXPECT_EQ(atZero, -3) << c.ordinal;
    } else {
      EXPECT_NE(atZero, -3) << c.ordinal;
      EXPECT_NE(atZero, 0) << c.ordinal;
    }
    // The channel query is the one export of the table with a code of its own for a null handle.
    const int handleCode = c.ordinal == 68 ? 2 : -3;
    EXPECT_EQ(f(nullptr, "127.0.0.1", port, c.query, &out), handleCode) << c.ordinal;
    EXPECT_EQ(f(handle_, nullptr, port, c.query, &out), -3) << c.ordinal;
    EXPECT_EQ(f(handle_, "127.0.0.1", port, nullptr, &out), -3) << c.ordinal;
    // out was null at the start, so none of the failed calls may have written a result pointer.
    EXPECT_EQ(out, nullptr) << c.ordinal;
  }
  EXPECT_EQ(server_.RequestCount(), 0u);
}

}  // namespace

namespace {

// The request element of `operation` in a received body, flattened: one
// "path=text" line per leaf element in document order, the path relative to
// the operation element and without the namespace prefix.
void flatten(const TiXmlElement* e, const std::string& ns, const std::string& prefix, std::vector<std::string>& out) {
  // Walks the children depth first, which keeps document order. For example,
  // <search:queryInfo><search:year>2014</search:year></search:queryInfo> yields
  // "queryInfo/year=2014".
  for (const TiXmlElement* c = e->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
    std::string name = c->Value();
    // rfind with position 0 tests for a prefix. A name from another namespace keeps its own prefix
    // and so fails the comparison instead of passing unnoticed.
    if (name.rfind(ns, 0) == 0) name.erase(0, ns.size());
    const std::string path = prefix.empty() ? name : prefix + "/" + name;
    if (c->FirstChildElement() == nullptr) {
      // GetText() is null for an empty element, which becomes "path=". An element that was sent
      // empty can thus be told from one that was left out.
      out.push_back(path + "=" + (c->GetText() != nullptr ? c->GetText() : ""));
    } else {
      flatten(c, ns, path, out);
    }
  }
}

// Depth-first search that starts with e itself. A null e comes straight back as null, so the root
// of a body that did not parse needs no check by the caller.
const TiXmlElement* findElement(const TiXmlElement* e, const std::string& name) {
  if (e == nullptr || name == e->Value()) return e;
  for (const TiXmlElement* c = e->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
    if (const TiXmlElement* hit = findElement(c, name)) return hit;
  }
  return nullptr;
}

// Turns a request body into the lines made by flatten. If the operation element is missing the
// list is empty, and the comparison with the expected fields fails.
std::vector<std::string> receivedFields(const std::string& body, const std::string& operation,
                                        const std::string& ns = "search:") {
  // This is a static setting of TinyXML and stays in force after the call. With condensing on, the
  // line breaks and indents in texts such as kLimit0 would collapse and no longer match.
  TiXmlBase::SetCondenseWhiteSpace(false);  // the small XML texts keep their layout
  TiXmlDocument doc;
  doc.Parse(body.c_str(), nullptr, TIXML_ENCODING_UTF8);
  std::vector<std::string> fields;
  if (const TiXmlElement* op = findElement(doc.RootElement(), ns + operation)) flatten(op, ns, "", fields);
  return fields;
}

// One export with the full list of fields its request must hold. The query is a pointer to one of
// the constants of this file, not a copy.
struct RequestCase {
  uint32_t ordinal;
  const std::string* query;
  const char* operation;
  std::vector<std::string> fields;
};

// The default limit text that goes out although the query names no limit. It is XML inside a text
// field, so its layout is part of the expected value.
const std::string kLimit0 =
    "<querylimitinfo>\n    <stripnumber>\n        <number>0</number>\n    </stripnumber>\n</querylimitinfo>\n";
const std::string kExt0 = "<queryextinfo>\n    <passbackplan>0</passbackplan>\n</queryextinfo>\n";
// The extinfo of kMonthly, written there on one line, is sent printed with indents and line
// breaks.
const std::string kPlan7 = "<extinfo>\n    <passbackplan>7</passbackplan>\n</extinfo>\n";
// Not sent as it stands: "abc" is turned into Base64, YWJj, and gets the ending _encry.
const std::string kCardQuery = "abc";
const std::string kChannelGuid = "cam-7";
const std::string kOther = "<Other><StorageType>1</StorageType></Other>";

// What each operation's request carries for the table's queries: every
// element in order, an unset optional one left out, ints not set as 0.
std::vector<std::string> queryInfo(std::initializer_list<std::string> fields) {
  // Puts the common parent in front of each field, so "month=5" becomes "queryInfo/month=5".
  std::vector<std::string> out;
  for (const auto& f : fields) out.push_back("queryInfo/" + f);
  return out;
}

// The fields of the plain record queries. The flag exists because the NVR query sends no uuid even
// when its query names one.
std::vector<std::string> recordQuery(bool withUuid) {
  auto f = queryInfo({"planGuid=cam-1", "recTypeArray/unsignedInt=1", "recTypeArray/unsignedInt=4",
                      "startTime=2014-05-05T23:08:09Z", "endTime=2014-05-06T00:08:09Z", "streamType=0", "netzoneid=3"});
  if (withUuid) f.push_back("queryInfo/queryuuid=u-1");
  return f;
}

// The plain record fields plus two at the end. Both are expected as empty elements, which differs
// from being left out.
std::vector<std::string> oskelmQuery() {
  auto f = recordQuery(true);
  f.insert(f.end(), {"queryInfo/startTimeEx=", "queryInfo/endTimeEx="});
  return f;
}

// The Find operations send the epoch seconds as they stand, not as UTC text, and the zone as 0
// although the query says 3.
std::vector<std::string> find() {
  return queryInfo({"planGuid=cam-1", "startTime=1399331289", "endTime=1399334889", "streamType=0", "drawFrame=0",
                    "netzoneid=0"});
}

// Stream type and frame setting are parameters because the device query passes on the query's 1
// and 2, while the ENVR and NVR queries send 0 for both.
std::vector<std::string> queryEx(const char* streamType, const char* drawFrame, bool withUuid, bool withExt) {
  auto f = queryInfo({"planGuid=cam-1", "recTypeArray/unsignedInt=1", "startTime=2014-05-06T07:00:00Z",
                      "endTime=2014-05-06T08:00:00Z", std::string("streamType=") + streamType,
                      std::string("drawFrame=") + drawFrame, "netzoneid=0", "queryLimitInfo=" + kLimit0});
  if (withUuid) f.push_back("queryInfo/queryuuid=u-1");
  if (withExt) f.push_back("queryInfo/queryextinfo=" + kExt0);
  return f;
}

// Serves both direct queries. The times differ: the plain form converts 10 into
// 1970-01-01T00:00:10Z, the Ex form passes its texts on.
std::vector<std::string> direct(const char* begin, const char* end, const char* password) {
  return queryInfo({"queryGuid=cam-1", "recTypeArray=", std::string("startTime=") + begin,
                    std::string("endTime=") + end, "netzoneid=0", "queryuuid=u", "devDirQueryInfo/deviceIp=10.0.0.5",
                    "devDirQueryInfo/devicePort=8000", "devDirQueryInfo/deviceUsername=admin",
                    std::string("devDirQueryInfo/devicePassword=") + password, "devDirQueryInfo/manufacturerType=m",
                    "devDirQueryInfo/channelNo=2"});
}

// The plan is expected from the ENVR query only; the other monthly operations leave it out, though
// their query carries it.
std::vector<std::string> monthly(const char* streamType, bool withPlan) {
  auto f = queryInfo({"planGuid=cam-1", "year=2014", "month=5", std::string("streamType=") + streamType});
  if (withPlan) f.push_back("queryInfo/extinfo=" + kPlan7);
  return f;
}

const std::vector<RequestCase>& requestCases() {
  // Built on the first call and kept from then on, so the returned reference stays valid.
  static const std::vector<RequestCase> cases = {
      {6, &kRecordQuery, "QueryDeviceRecordXml", recordQuery(true)},
      {7, &kDirectQuery, "DirectQueryDeviceRecordXml",
       direct("1970-01-01T00:00:10Z", "1970-01-01T00:00:20Z", "s3cret")},
      {8, &kRecordQuery, "QueryEnvrRecordXml", recordQuery(true)},
      {9, &kRecordQuery, "QueryNvrRecordXml", recordQuery(false)},
      {10, &kSmart, "DeviceSmartSearchXml", {"queryInfo=" + kSmart}},
      {11, &kRecordQueryEx, "QueryDeviceRecordXmlEx", queryEx("1", "2", true, false)},
      {12, &kDirectQueryEx, "DirectQueryDeviceRecordXmlEx", direct("t1", "t2", "pw")},
      {13, &kRecordQueryEx, "QueryEnvrRecordXmlEx", queryEx("0", "0", true, true)},
      {14, &kRecordQueryEx, "QueryNvrRecordXmlEx", queryEx("0", "0", false, false)},
      // The pool-storage query always sets its two extra texts: empty when the
      // query names none.
      {15, &kRecordQuery, "QueryOskelmRecordXml", oskelmQuery()},
      {45, &kRecordQuery, "FindDeviceRecord", find()},
      {46, &kRecordQuery, "FindNvrRecord", find()},
      {47, &kRecordQuery, "FindEnvrRecord", find()},
      {48, &kOther, "DirectQueryRecordXmlEx", {"queryInfo=" + kOther}},
      {60, &kMonthly, "DeviceMonthlyDistribution", monthly("1", false)},
      {61, &kMonthly, "NvrMonthlyDistribution", monthly("0", false)},
      {62, &kMonthly, "EnvrMonthlyDistribution", monthly("0", true)},
      {64, &kSmart, "QueryEnvrSmartSearchXml", {"queryInfo=" + kSmart}},
      {65, &kSmart, "OskelmSmartSearchXml", {"queryInfo=" + kSmart}},
      {66, &kChannelGuid, "GetOskelmSmartIPCAbility", {"guid=cam-7"}},
      {68, &kChannel, "QueryNvrOrEnvrChannelIdByGuid", {"guid=cam-1", "nvrIndexCode=nvr-9"}},
      {109, &kCardQuery, "QueryCardNumRecordXmlEx", {"queryInfo=YWJj_encry"}},
      {112, &kMonthly, "OskelmMonthlyDistribution", monthly("0", false)},
      {115, &kCardQuery, "QueryCardNumRecordXmlEx", {"queryInfo=YWJj_encry"}},
      {116, &kCardQuery, "DevicePosSearchXml", {"queryInfo=YWJj_encry"}},
  };
  return cases;
}

// Every query export's request as the search service parses it, element by
// element against the operation's request table.
TEST_F(SearchExports, EveryRequestFieldByField) {
  server_.SetResult(kRecordList);
  server_.SetMonthly(0, {1});
  for (const auto& c : requestCases()) {
    const char* out = nullptr;
    // Fatal, because after a failed call LastBody() could still be the previous request.
    ASSERT_EQ(query(c.ordinal, *c.query, &out), 0) << c.ordinal;
    const auto fields = receivedFields(server_.LastBody(), c.operation);
    // Comparing the vectors checks values, order and number at once, so an extra field fails as
    // well as a missing one.
    EXPECT_EQ(fields, c.fields) << c.ordinal << "\n" << server_.LastBody();
  }
  const char* out = nullptr;
  ASSERT_EQ(fn<AbilityFn>(63)(handle_, "127.0.0.1", server_.Port(), "10.0.0.5", 8000, "admin", "pw1", "<q/>", &out), 0);
  // The input XML was sent as escaped text, and the parser gives it back as <q/>, a single leaf
  // and not an element.
  EXPECT_EQ(receivedFields(server_.LastBody(), "DirectQueryDeviceAbilityInfo"),
            queryInfo({"deviceIp=10.0.0.5", "devicePort=8000", "deviceUsername=admin", "devicePassword=pw1",
                       "deviceAbilityInputXml=<q/>"}));
  // The PC-based NVR's own recorder search.
  soaptestbed::NvrSearchServer nvr;
  nvr.SetResult(kRecordList);
  ASSERT_TRUE(nvr.Start());
  ASSERT_EQ(query(117, kRecordQuery, &out, nvr.Port()), 0);
  // Takes its own prefix, since with the default one the operation element would not be found. The
  // request ends with domainId and has neither a stream type nor a uuid.
  EXPECT_EQ(receivedFields(nvr.LastBody(), "QueryNvrRecordXml", "nvrsearch:"),
            queryInfo({"planGuid=cam-1", "recTypeArray/unsignedInt=1", "recTypeArray/unsignedInt=4",
                       "startTime=2014-05-05T23:08:09Z", "endTime=2014-05-06T00:08:09Z", "domainId=3"}))
      << nvr.LastBody();
}

}  // namespace
