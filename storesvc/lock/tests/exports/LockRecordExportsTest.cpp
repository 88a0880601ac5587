// The record-lock exports through the shipped library, bound by ordinal,
// against the testbed's lock service on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LoadedHalvoring.h"
#include "soaptestbed/LockRecordServer.h"
#include "soaptestbed/TestCertificates.h"

namespace {

using soaptestbed::LockRecordServer;
using QueryFn = int32_t (*)(void*, const char*, int32_t, const char*, const char**);
using CommandFn = int32_t (*)(void*, const char*, int32_t, const char*);
using HttpsFn = int32_t (*)(void*, int32_t);
using TextFn = const char* (*)(void*);

// Builds one condition document. `extra` is pasted in unescaped just before RecTypes, which is how
// a test adds an extinfo block; the default leaves it out. The duration of 86400 and the types 1
// and 8 are fixed here, and LockThenQueryThenUnlockOnEveryKind expects exactly these values at the
// server.
std::string condition(const std::string& guid, const std::string& begin, const std::string& end,
                      const std::string& extra = "") {
  return "<LockRecordCondition><Guid>" + guid + "</Guid><BeginTime>" + begin + "</BeginTime><EndTime>" + end +
         "</EndTime><LockDurativeTime>86400</LockDurativeTime>" + extra +
         "<RecTypes><RecType>1</RecType><RecType>8</RecType></RecTypes></LockRecordCondition>";
}
std::string conditions(const std::string& inner) { return "<LockRecordConditions>" + inner + "</LockRecordConditions>"; }

// The guid bytes are in the caller's encoding, so this one document exercises the conversion in
// both directions: UTF-8 at the server, the same original bytes in the answer.
const std::string kOne = condition("\xC9\xE3-1", "1400000000", "1400003600");

// Runs each test against a fresh server and a loaded library handle. Calls go through `query`
// where the export hands back a text and through `command` where it gives a return code alone. The
// tests then compare that code with what `server_` recorded, so a wrong request shows up even when
// the call succeeds.
class LockRecordExports : public LoadedHalvoring {
 protected:
  void SetUp() override {
    Load("lock", 1, 22);
    ASSERT_TRUE(server_.Start());
  }
  // The server stops before the library is unloaded, the reverse of SetUp. A test may have stopped
  // it already to provoke a transport error, so Stop has to bear a second call.
  void TearDown() override {
    server_.Stop();
    Unload(2, 23);
  }
  // A port of -100 stands for the running server's own port, looked up at the time of the call.
  // Other values go through unchanged, so a test that has stopped the server passes the port it
  // saved earlier.
  int query(uint32_t ordinal, const std::string& xml, const char** out, int port = -100, const char* ip = "127.0.0.1") {
    return fn<QueryFn>(ordinal)(handle_, ip, port == -100 ? server_.Port() : port, xml.c_str(), out);
  }
  int command(uint32_t ordinal, const std::string& xml, int port = -100) {
    return fn<CommandFn>(ordinal)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str());
  }
  std::string errorText() { return fn<TextFn>(59)(handle_); }
  LockRecordServer server_;
};

TEST_F(LockRecordExports, LockThenQueryThenUnlockOnEveryKind) {
  // lock, query, unlock ordinals of the envr, nvr and device kinds
  for (const auto& [lock, queryOrd, unlock, planned] :
       {std::tuple{25u, 29u, 26u, true}, {31u, 35u, 32u, false}, {81u, 83u, 82u, false}}) {
    const char* out = nullptr;
    ASSERT_EQ(query(lock, kOne, &out), 0) << lock;
    // Exactly one lock is right in each round because the unlock at the end of the previous round
    // emptied the server again.
    ASSERT_EQ(server_.Locks().size(), 1u);
    const auto sent = server_.Received().back();
    EXPECT_EQ(sent.guid, "\xE6\x91\x84-1");  // GBK arrives as UTF-8
    EXPECT_EQ(sent.begin, 1400000000);
    EXPECT_EQ(sent.end, 1400003600);
    EXPECT_EQ(sent.durative, 86400u);
    EXPECT_EQ(sent.types, (std::vector<unsigned int>{1, 8}));
    EXPECT_EQ(sent.withExtinfo, planned) << lock;
    if (planned) {
      // kOne has no extinfo, so the plan of 0 is filled in by the library and not copied from the
      // input.
      EXPECT_NE(sent.extinfo.find("<passbackplan>0</passbackplan>"), std::string::npos);
    }
    // Times travel as UTC text: the input 1400000000 becomes 2014-05-13T16:53:20Z in the request,
    // and the answer turns it back into seconds.
    EXPECT_NE(server_.LastBody().find("<lockrecord:startTime>2014-05-13T16:53:20Z</lockrecord:startTime>"),
              std::string::npos);
    ASSERT_EQ(query(queryOrd, kOne, &out), 0);
    const std::string doc = out;
    EXPECT_NE(doc.find("<Guid>\xC9\xE3-1</Guid>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<SegmentCount>1</SegmentCount>"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<BeginTime>1400000000</BeginTime>"), std::string::npos) << doc;
    ASSERT_EQ(query(unlock, kOne, &out), 0);
    EXPECT_TRUE(server_.Locks().empty());
    // Querying after the unlock still succeeds. Nothing locked is reported as a segment count of
    // 0, not as an error.
    ASSERT_EQ(query(queryOrd, kOne, &out), 0);
    EXPECT_NE(std::string(out).find("<SegmentCount>0</SegmentCount>"), std::string::npos) << out;
  }
}

TEST_F(LockRecordExports, MultiSendsOneRequest) {
  const std::string three = conditions(condition("a", "1", "10") + condition("b", "2", "20") +
                                       condition("c", "3", "30", "<extinfo><passbackplan>5</passbackplan></extinfo>"));
  const char* out = nullptr;
  for (uint32_t ordinal : {27u, 33u}) {
    ASSERT_EQ(query(ordinal, three, &out), 0);
    const std::string doc = out;
    EXPECT_LT(doc.find("<Guid>a</Guid>"), doc.find("<Guid>b</Guid>"));
    EXPECT_LT(doc.find("<Guid>b</Guid>"), doc.find("<Guid>c</Guid>"));
    // The matching unlock, 28 after 27 and 34 after 33, sends the same three conditions, so each
    // round adds two requests and six received conditions.
    ASSERT_EQ(query(ordinal == 27u ? 28u : 34u, three, &out), 0);
  }
  // Two rounds of lock and unlock give 4 requests, although 4 times 3 = 12 conditions were handed
  // over. One request per condition would give 12 here.
  EXPECT_EQ(server_.RequestCount(), 4u);
  const auto sent = server_.Received();
  ASSERT_EQ(sent.size(), 12u);
  EXPECT_NE(sent[2].extinfo.find("<passbackplan>5</passbackplan>"), std::string::npos);
  // Indexes 0 to 2 come from ordinal 27, 3 to 5 from 28 and 6 to 8 from 33. Index 8 is therefore
  // condition c again, whose plan of 5 was sent by 27 but is left out by 33.
  EXPECT_FALSE(sent[8].withExtinfo);
  // An empty list is valid input: the call returns 0 and an empty result element, unlike a
  // malformed document, which gives -3.
  ASSERT_EQ(query(30, conditions(""), &out), 0);
  EXPECT_EQ(std::string(out), "<LockRecordResults />\n");
  ASSERT_EQ(query(36, conditions(condition("a", "1", "10")), &out), 0);
}

TEST_F(LockRecordExports, IncompleteAnswersFail) {
  // The preset text shows whether a failed call writes to `out`. It must still be there after the
  // -1, and the error text stays empty because the server reported no fault.
  const char* out = "untouched";
  server_.SetDrop(LockRecordServer::Drop::timeLocked, 1);
  EXPECT_EQ(query(30, conditions(condition("a", "1", "2") + condition("b", "1", "2")), &out), -1);
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(errorText(), "");
  for (auto part : {LockRecordServer::Drop::guid, LockRecordServer::Drop::timeLocked,
                    LockRecordServer::Drop::segments}) {
    server_.SetDrop(part, 0);
    EXPECT_EQ(query(29, kOne, &out), -1);
  }
}

TEST_F(LockRecordExports, OskelmAnswersAFlag) {
  const std::string one = conditions(condition("a", "1", "2", "<extinfo><passbackplan>3</passbackplan></extinfo>"));
  EXPECT_EQ(command(37, one), 0);
  EXPECT_EQ(server_.Locks().size(), 1u);
  // The plan of 3 in the input is accepted but does not travel, as with the kinds that send no
  // extinfo.
  EXPECT_FALSE(server_.Received().back().withExtinfo);
  EXPECT_EQ(command(38, one), 0);
  EXPECT_TRUE(server_.Locks().empty());
  // A false answer is a regular reply and not a fault, so the call returns -1 without an error
  // text.
  server_.SetOskelmAnswer(false);
  EXPECT_EQ(command(37, one), -1);
  EXPECT_EQ(errorText(), "");
}

TEST_F(LockRecordExports, RefusalsFaultsAndTransport) {
  const char* out = nullptr;
  // Called directly because `query` takes strings and supplies the handle and `out` itself, so it
  // cannot pass the null arguments tested here.
  auto* q = fn<QueryFn>(25);
  EXPECT_EQ(q(handle_, nullptr, server_.Port(), kOne.c_str(), &out), -3);
  EXPECT_EQ(q(handle_, "127.0.0.1", -1, kOne.c_str(), &out), -3);
  EXPECT_EQ(q(handle_, "127.0.0.1", server_.Port(), nullptr, &out), -3);
  EXPECT_EQ(q(nullptr, "127.0.0.1", server_.Port(), kOne.c_str(), &out), -3);
  EXPECT_EQ(q(handle_, "127.0.0.1", server_.Port(), kOne.c_str(), nullptr), -3);
  EXPECT_EQ(fn<CommandFn>(37)(nullptr, "127.0.0.1", server_.Port(), conditions("").c_str()), -3);
  // The last document is cut after 90 characters, in the middle of the opening LockDurativeTime
  // tag, and then closed. It leaves "<LockDurati</LockRecordCondition>", which is not well-formed.
  for (const std::string& bad : {std::string("not xml <"), std::string("<LockRecordCondition/>"),
                                 condition("a", "1", "2").substr(0, 90) + "</LockRecordCondition>"}) {
    EXPECT_EQ(query(25, bad, &out), -3) << bad;
  }
  // Ordinal 27 takes a list, so a single condition without the LockRecordConditions root is
  // refused.
  EXPECT_EQ(query(27, kOne, &out), -3);
  EXPECT_EQ(query(81, kOne, &out, -100, ""), -3);  // the device kind refuses an empty address
  EXPECT_EQ(query(25, kOne, &out, -100, "127.0.0.1/x?"), -3);
  // Shows that the -3 results above were decided before anything was sent.
  EXPECT_EQ(server_.RequestCount(), 0u);

  server_.SetFault("span is archived");
  EXPECT_EQ(query(25, kOne, &out), -1);
  EXPECT_EQ(errorText(), "span is archived");
  EXPECT_EQ(query(25, "not xml <", &out), -3);
  EXPECT_EQ(errorText(), "span is archived");  // an input error keeps the text
  server_.SetFault("");
  EXPECT_EQ(query(25, kOne, &out), 0);
  EXPECT_EQ(errorText(), "span is archived");  // so does a success

  // The port is saved while the server runs, because the calls after Stop need a port where
  // nothing answers: -2 then means no connection, as against -1 for a failed exchange.
  const int port = server_.Port();
  server_.Stop();
  EXPECT_EQ(query(25, kOne, &out, port), -2);
  EXPECT_EQ(command(37, conditions(""), port), -2);
}

TEST_F(LockRecordExports, HttpsVerifiesThePeer) {
  soaptestbed::TestCertificates certs;
  ASSERT_TRUE(certs.ok());
  setenv("KAVREL_SOAP_CAFILE", certs.CaFile().c_str(), 1);
  ASSERT_EQ(fn<HttpsFn>(58)(handle_, 1), 0);
  const char* out = nullptr;
  for (const auto& [pem, code] : {std::pair<std::string, int>{certs.ServerPem(), 0}, {certs.OtherCaServerPem(), -1},
                                  {certs.WrongHostPem(), -1}}) {
    // Each certificate gets its own server, so the request count belongs to this one call: 1 after
    // a good handshake, 0 when verification stops the call before the request.
    LockRecordServer tls;
    tls.UseTls(pem);
    ASSERT_TRUE(tls.Start());
    EXPECT_EQ(query(25, kOne, &out, tls.Port()), code) << pem;
    EXPECT_EQ(tls.RequestCount(), code == 0 ? 1u : 0u) << pem;
  }
  setenv("KAVREL_SOAP_CAFILE", (dir_ / "missing.pem").c_str(), 1);
  EXPECT_EQ(query(25, kOne, &out), -1);
  // The environment belongs to the whole process, so the variable is removed before other tests in
  // the same binary run.
  unsetenv("KAVREL_SOAP_CAFILE");
}

}  // namespace
