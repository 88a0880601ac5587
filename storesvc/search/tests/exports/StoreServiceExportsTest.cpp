// The unified storage-service exports through the shipped library, bound by
// ordinal, against the testbed's storage service on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LoadedHalvoring.h"
#include "soaptestbed/RawHttpServer.h"
#include "soaptestbed/SearchServer.h"
#include "soaptestbed/StoreServiceServer.h"
#include "soaptestbed/TestCertificates.h"
#include "soaptestbed/TestSupport.h"

namespace {

using soaptestbed::Count;
using soaptestbed::StoreServiceServer;
using QueryFn = int32_t (*)(void*, const char*, int32_t, const char*, const char**);
using CommandFn = int32_t (*)(void*, const char*, int32_t, const char*);
using HttpsFn = int32_t (*)(void*, int32_t);
using TextFn = const char* (*)(void*);
using TimeOutFn = int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t);

// The closing tag is left off on purpose: each search appends its optional elements (StreamIp,
// StreamPort, storeDeviceType) and then "</QueryCondition>", so one base text serves plain,
// rewritten and direct searches.
const std::string kSearch =
    "<QueryCondition><cameraindexcode>cam-1</cameraindexcode><netzone>2</netzone><beginTime>2014-05-06T07:00:00Z"
    "</beginTime><endTime>2014-05-06T08:00:00Z</endTime><recTypes><recType>1</recType><recType>8</recType></recTypes>";
// It names no recTypes, which lets the lock test check that the request then carries no recordtype
// element at all.
const std::string kLock =
    "<LockRecordCondition><cameraindexcode>cam-1</cameraindexcode><beginTime>b</beginTime><endTime>e</endTime>"
    "<expiretime>x</expiretime></LockRecordCondition>";
const std::string kUnlock =
    "<UnlockRecordCondition><cameraindexcode>cam-1</cameraindexcode><beginTime>b</beginTime><endTime>e</endTime>"
    "<recTypes><recType>3</recType></recTypes></UnlockRecordCondition>";
// The session id is a distinctive text so that the test can look for it in the log afterwards.
const std::string kManual =
    "<ManualCondition><sessionid>sess-secret</sessionid><cameraindexcode>cam-1</cameraindexcode><recordtype>2"
    "</recordtype><recordseconds>30</recordseconds></ManualCondition>";
// StoreDeviceType is empty so that the value the library fills in shows up in the request. The
// name is the GBK byte pair C6 BD, which must leave as the UTF-8 bytes E5 B9 B3, and the password
// is a text to look for in the log.
const std::string kStream =
    "<GetCameraStream><StoreDeviceType></StoreDeviceType><StoreDeviceIp>10.0.0.7</StoreDeviceIp><StoreDevicePort>8000"
    "</StoreDevicePort><StoreDeviceUserName>admin</StoreDeviceUserName><StoreDevicePassWord>pw9</StoreDevicePassWord>"
    "<StoreDeviceIndexCode>dev-1</StoreDeviceIndexCode><StoreDeviceName>\xC6\xBD</StoreDeviceName></GetCameraStream>";
const std::string kMonthly =
    "<QueryCondition><cameraindexcode>cam-1</cameraindexcode><Year>2014</Year><Month>5</Month></QueryCondition>";
// Times here are seconds since 1970 rather than ISO text. The end lies above 4294967295, the
// largest unsigned 32-bit value, so a conversion through 32 bits would give a wrong date. The
// empty recTypes is accepted by this search.
const std::string kPcnvr =
    "<QueryCondition><cameraindexcode>cam-1</cameraindexcode><beginTime>1400000000</beginTime>"
    "<endTime>5000000000</endTime><recTypes/></QueryCondition>";

// googletest builds a new fixture object for each test, so every test starts with its own server,
// and the recorded requests, locks and set answers of one test don't reach the next.
class StoreServiceExports : public LoadedHalvoring {
 protected:
  void SetUp() override {
    Load("store", 130, 128);
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    server_.Stop();
    Unload(132, 129);
  }
  // The default of -100 stands for the port of the fixture's server. Zero can't play that part,
  // because the refusal test passes port 0 itself and expects the library to turn it down.
  int query(uint32_t ordinal, const std::string& xml, const char** out, int port = -100) {
    return fn<QueryFn>(ordinal)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str(), out);
  }
  int command(uint32_t ordinal, const std::string& xml, int port = -100) {
    return fn<CommandFn>(ordinal)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str());
  }
  StoreServiceServer server_;
};

TEST_F(StoreServiceExports, SearchesWithAndWithoutRewrite) {
  const std::string list = soaptestbed::RecordList("10.9.9.9", 554, "cam-1", 1399331289, 2);
  server_.SetResult(list);
  const char* out = nullptr;
  ASSERT_EQ(query(122, kSearch + "</QueryCondition>", &out), 0);
  EXPECT_STREQ(out, list.c_str());
  const std::string body = server_.LastBody();
  // Each fragment is looked up on its own, so what lies between them is free to change. The first
  // is one unbroken text, however, and thereby fixes the order of the elements as well as their
  // new names, such as netzone becoming netzoneid.
  for (const char* part : {"<drumtalstoreservice:SearchCameraRecord><drumtalstoreservice:queryrecordinfo>"
                           "<drumtalstoreservice:cameraindexcode>cam-1</drumtalstoreservice:cameraindexcode>"
                           "<drumtalstoreservice:netzoneid>2</drumtalstoreservice:netzoneid>"
                           "<drumtalstoreservice:recordtype><drumtalstoreservice:unsignedInt>1"
                           "</drumtalstoreservice:unsignedInt><drumtalstoreservice:unsignedInt>8"
                           "</drumtalstoreservice:unsignedInt></drumtalstoreservice:recordtype>"
                           "<drumtalstoreservice:starttime>2014-05-06T07:00:00Z</drumtalstoreservice:starttime>"
                           "<drumtalstoreservice:endtime>2014-05-06T08:00:00Z</drumtalstoreservice:endtime>"
                           "<drumtalstoreservice:streamtype>0</drumtalstoreservice:streamtype>"
                           "<drumtalstoreservice:queryuuid/><drumtalstoreservice:streamLinkType/>",
                           "xmlns:drumtalstoreservice=\"http://drumtal.storeservice/storeservice\""}) {
    EXPECT_NE(body.find(part), std::string::npos) << part << "\n" << body;
  }
  EXPECT_EQ(body.find("actionid"), std::string::npos);
  EXPECT_NE(server_.Requests().back().find("POST /drumtal/storageservicesoap"), std::string::npos);
  // 124 runs the same operation.
  const char* smart = nullptr;
  ASSERT_EQ(query(124, kSearch + "</QueryCondition>", &smart), 0);
  EXPECT_STREQ(smart, list.c_str());
  // A stream server rewrites every URL, port 0 too.
  ASSERT_EQ(query(122, kSearch + "<StreamIp>10.1.1.1</StreamIp><StreamPort>0</StreamPort></QueryCondition>", &out), 0);
  EXPECT_EQ(Count(out, "rtsp://10.1.1.1:0/"), 3u) << out;
  // A condition naming a storage device goes as a whole document.
  ASSERT_EQ(query(122, kSearch + "<storeDeviceType>5</storeDeviceType></QueryCondition>", &out), 0);
  // The condition travels as escaped text inside queryInfo, not as separate elements, hence the
  // search for "&lt;" and "&gt;".
  EXPECT_NE(server_.LastBody().find("<drumtalstoreservice:DirectSearchCameraRecord><drumtalstoreservice:queryInfo>"
                                    "&lt;QueryCondition&gt;"),
            std::string::npos);
  // A rewrite needs an answer it can parse, so with a stream server given, a text that is not XML
  // ends in 5002.
  server_.SetResult("not xml <");
  EXPECT_EQ(query(122, kSearch + "<StreamIp>10.1.1.1</StreamIp><StreamPort>1</StreamPort></QueryCondition>", &out),
            5002);
  server_.SetResult("<Found/>");
  ASSERT_EQ(query(119, "<Find>\xC6\xBD</Find>", &out), 0);
  EXPECT_STREQ(out, "<Found/>");
  // Two conversions show in one text: the GBK bytes C6 BD become the UTF-8 bytes E5 B9 B3, and the
  // markup is escaped.
  EXPECT_NE(server_.LastBody().find("&lt;Find&gt;\xE5\xB9\xB3&lt;/Find&gt;"), std::string::npos);
}

TEST_F(StoreServiceExports, LocksReallyLockASpan) {
  server_.SetLockResult(7);
  EXPECT_EQ(command(120, kLock), 0);
  // The lock is checked in the server's own state, not just by the return code; the unlock below
  // must empty the same list.
  ASSERT_EQ(server_.Locks().size(), 1u);
  EXPECT_EQ(server_.Locks()[0].expire, "x");
  EXPECT_EQ(server_.LastBody().find("recordtype"), std::string::npos);  // no types: no element
  EXPECT_EQ(command(126, kUnlock), 0);
  EXPECT_TRUE(server_.Locks().empty());
  EXPECT_NE(server_.LastBody().find("<drumtalstoreservice:recordtype><drumtalstoreservice:unsignedInt>3"),
            std::string::npos);
  // An answer without its result record is a failure.
  server_.SetLockResult(0, false);
  // The same missing record gives a code of its own per operation: 5004 for the lock, 5005 for the
  // unlock.
  EXPECT_EQ(command(120, kLock), 5004);
  EXPECT_EQ(command(126, kUnlock), 5005);
  server_.SetFault("span in use");
  EXPECT_EQ(command(120, kLock), 5004);
  // A fault shares code 5004 with the missing record; the server's own words are available through
  // ordinal 59.
  EXPECT_STREQ(fn<TextFn>(59)(handle_), "span in use");
  server_.SetFault("");
  EXPECT_EQ(command(121, kManual), 0);
  EXPECT_NE(server_.LastBody().find("<drumtalstoreservice:recordseconds>30</drumtalstoreservice:recordseconds>"),
            std::string::npos);
  EXPECT_EQ(log().find("sess-secret"), std::string::npos);
}

TEST_F(StoreServiceExports, CameraStreamsAndMonthlyDocuments) {
  // Only the first two entries are expected in the document. The third has no camera code and zero
  // ids; the fourth has a code, but its ids are zero too. The count element must give the number
  // listed, 2, not the 4 received.
  server_.SetStreams({{3, "cam-a", 11, 21, true, false}, {4, "cam-b", 12, 22, false, false}, {5, "", 0, 0, false, true},
                      {6, "cam-d", 0, 0, false, false}});
  const char* out = nullptr;
  ASSERT_EQ(query(127, kStream, &out), 0);
  const std::string doc = out;
  EXPECT_NE(doc.find("<CameraStreamlistCounts>2</CameraStreamlistCounts>"), std::string::npos) << doc;
  EXPECT_EQ(Count(doc, "<CameraStreamInfo>"), 2u);
  // Line breaks and indentation are part of the expected text, so a change of the document's
  // layout fails here too.
  EXPECT_NE(doc.find("<StoreDeviceChannelNo>3</StoreDeviceChannelNo>\n            <ChannelCameraStream>\n"
                     "                <CameraIndexCode>cam-a</CameraIndexCode>\n                <CameraId>0</CameraId>"),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("<DeviceId>12</DeviceId>"), std::string::npos);
  EXPECT_NE(doc.find("<ZoneId>22</ZoneId>"), std::string::npos);
  EXPECT_NE(doc.find("<ViaVtdu>1</ViaVtdu>"), std::string::npos);
  EXPECT_EQ(doc.find("relay"), std::string::npos);  // transRtspUrl is not kept
  const std::string body = server_.LastBody();
  // The condition left the type empty, and the request carries 51 in its place.
  EXPECT_NE(body.find("<drumtalstoreservice:storedevicetype>51</drumtalstoreservice:storedevicetype>"),
            std::string::npos);
  EXPECT_NE(body.find("<drumtalstoreservice:storedevicename>\xE5\xB9\xB3</drumtalstoreservice:storedevicename>"),
            std::string::npos);
  EXPECT_EQ(log().find("pw9"), std::string::npos);
  std::vector<int> days(40, 1);
  server_.SetMonthly(0, days);
  ASSERT_EQ(query(123, kMonthly, &out), 0);
  EXPECT_NE(std::string(out).find("<TotalDays>40</TotalDays>"), std::string::npos) << out;
  // The server sends 40 days. TotalDays repeats that number, while the list itself stops at 32
  // entries. The space in "<Day " keeps other tags that begin with "Day" out of the count.
  EXPECT_EQ(Count(out, "<Day "), 32u);
  EXPECT_EQ(server_.LastBody().find("storeDeviceType"), std::string::npos);
  server_.SetMonthly(1, days);
  EXPECT_EQ(query(123, kMonthly, &out), -1);
  // The monthly query leaves the error text alone.
  server_.SetFault("locked");
  EXPECT_EQ(command(120, kLock), 5004);
  EXPECT_EQ(query(123, kMonthly, &out), -1);
  EXPECT_STREQ(fn<TextFn>(59)(handle_), "locked");
}

TEST_F(StoreServiceExports, RefusalsAndTransport) {
  const char* out = nullptr;
  EXPECT_EQ(fn<QueryFn>(122)(nullptr, "127.0.0.1", 1, nullptr, &out), 2);
  EXPECT_EQ(query(122, kSearch + "</QueryCondition>", &out, 0), 1);
  // The null handle decides the result: it is 2 even though the address, port and condition are
  // unusable as well.
  EXPECT_EQ(fn<CommandFn>(120)(nullptr, nullptr, 0, nullptr), 2);
  EXPECT_EQ(command(120, kLock, 0), 1);
  EXPECT_EQ(query(122, "<QueryCondition><cameraindexcode>c</cameraindexcode><netzone>1</netzone><beginTime>b"
                       "</beginTime><endTime>e</endTime></QueryCondition>",
                  &out),
            1);  // no recTypes
  EXPECT_EQ(command(121, "<ManualCondition/>"), 1);
  EXPECT_EQ(fn<QueryFn>(122)(handle_, "127.0.0.1@evil", server_.Port(), kMonthly.c_str(), &out), 1);
  // The monthly export has its own codes: -3 for a null handle, where the others give 2, and -1
  // for its other failures in these tests.
  EXPECT_EQ(fn<QueryFn>(123)(nullptr, "127.0.0.1", 1, kMonthly.c_str(), &out), -3);
  // The server has seen no request, so the refusals above came from the library's own checks and
  // not from an answer. This must stay ahead of the calls made after Stop.
  EXPECT_EQ(server_.RequestCount(), 0u);
  server_.Stop();
  // The port number is still readable after Stop, and with nothing listening there the connection
  // fails, which gives 1002.
  const int closed = server_.Port();
  EXPECT_EQ(query(119, "<q/>", &out, closed), 1002);
  EXPECT_EQ(query(123, kMonthly, &out, closed), -1);
  EXPECT_STREQ(fn<TextFn>(59)(handle_), "");
}

TEST_F(StoreServiceExports, PcnvrSearchRunsOnItsOwnSettings) {
  soaptestbed::NvrSearchServer nvr;
  nvr.SetResult("<QueryResult><PlayURL>rtsp://10.9.9.9:554/a</PlayURL></QueryResult>");
  ASSERT_TRUE(nvr.Start());
  ASSERT_EQ(fn<TimeOutFn>(131)(handle_, 0, 1, 1, 1), 0);
  const char* out = nullptr;
  ASSERT_EQ(query(118, kPcnvr, &out, nvr.Port()), 0);
  const std::string body = nvr.LastBody();
  EXPECT_NE(body.find("<nvrsearch:startTime>2014-05-13T16:53:20Z</nvrsearch:startTime>"), std::string::npos) << body;
  // 5000000000 seconds is in 2128. Cut to 32 bits it would be 705032704, a date in 1992, so this
  // line proves the wide conversion.
  EXPECT_NE(body.find("<nvrsearch:endTime>2128-06-11T08:53:20Z</nvrsearch:endTime>"), std::string::npos) << body;
  EXPECT_NE(body.find("<nvrsearch:domainId>0</nvrsearch:domainId>"), std::string::npos);
  EXPECT_NE(body.find("<nvrsearch:recTypeArray></nvrsearch:recTypeArray>"), std::string::npos);
  nvr.SetResult("not xml <");
  // The 17 characters removed are "</QueryCondition>", so that the stream elements land inside the
  // condition. An answer that can't be parsed gives 12019 here, not the 5002 of the search through
  // 122.
  EXPECT_EQ(query(118, kPcnvr.substr(0, kPcnvr.size() - 17) +
                       "<StreamIp>10.1.1.1</StreamIp><StreamPort>9</StreamPort></QueryCondition>",
                  &out, nvr.Port()),
            12019);
  nvr.Stop();
  EXPECT_EQ(query(118, kPcnvr, &out, nvr.Port()), 1002);
}

TEST_F(StoreServiceExports, HttpsVerifiesThePeer) {
  soaptestbed::TestCertificates certs;
  ASSERT_TRUE(certs.ok());
  setenv("KAVREL_SOAP_CAFILE", certs.CaFile().c_str(), 1);
  ASSERT_EQ(fn<HttpsFn>(125)(handle_, 1), 0);
  const char* out = nullptr;
  // One certificate is accepted; one from another authority and one for another host are both
  // refused with 5002.
  for (const auto& [pem, code] : {std::pair<std::string, int>{certs.ServerPem(), 0}, {certs.OtherCaServerPem(), 5002},
                                  {certs.WrongHostPem(), 5002}}) {
    StoreServiceServer tls;
    tls.SetResult("<ok/>");
    tls.UseTls(pem);
    ASSERT_TRUE(tls.Start());
    EXPECT_EQ(query(119, "<q/>", &out, tls.Port()), code) << pem;
    // A refused certificate must end the call before the request is sent, so the server counts
    // none.
    EXPECT_EQ(tls.RequestCount(), code == 0 ? 1u : 0u) << pem;
  }
  // The handle has already made a successful HTTPS call, so 1003 shows that the variable is looked
  // at again for later calls and that a missing file is an error, not a reason to skip the check.
  setenv("KAVREL_SOAP_CAFILE", (dir_ / "missing.pem").c_str(), 1);
  EXPECT_EQ(query(119, "<q/>", &out), 1003);
  // The environment belongs to the whole process, so a path left behind would reach tests run
  // after this one.
  unsetenv("KAVREL_SOAP_CAFILE");
}

}  // namespace
