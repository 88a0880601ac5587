// The pool-storage pass-back exports through the shipped library, bound by
// ordinal, against the testbed's pool-storage service on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LoadedHalvoring.h"
#include "soaptestbed/ManualRecordServer.h"
#include "soaptestbed/TestCertificates.h"

namespace {

using soaptestbed::ManualRecordServer;
using ResultFn = int32_t (*)(void*, const char*, int32_t, const char*, const char**);
using CommandFn = int32_t (*)(void*, const char*, int32_t, const char*);
using TextFn = const char* (*)(void*);
using HttpsFn = int32_t (*)(void*, int32_t);

// The first two are called through ResultFn and the third through CommandFn, which has no output
// pointer. An ordinal must be paired with its own signature, as the cast cannot check it.
constexpr uint32_t kSet = 105, kStatus = 106, kStop = 107, kError = 108;

// Passing an empty string as `millisecond` leaves the element out, which makes the time incomplete
// and lets a test check that it is refused.
std::string time(int year, const char* millisecond = "<millisecond>7</millisecond>") {
  return "<year>" + std::to_string(year) + "</year><month>5</month><day>13</day><hour>16</hour><minute>53</minute>"
         "<second>20</second>" + millisecond;
}

// `millisecond` affects the begin time alone; the end time keeps its default. An empty `detail` or
// `recType` removes that element, while "<recType/>" keeps it without a value, and the library
// treats the two differently.
std::string plan(const std::string& detail, const char* recType = "<recType>3</recType>",
                 const char* millisecond = "<millisecond>7</millisecond>") {
  return "<OskelmSetHistoryRecord><HisRecInfo><cameraId>\xC9\xE3-9</cameraId>" + std::string(recType) +
         "<beginTime>" + time(2014, millisecond) + "</beginTime><endTime>" + time(2015) + "</endTime>" + detail +
         "</HisRecInfo></OskelmSetHistoryRecord>";
}

// The password is a distinctive word so that the tests can search the log for it after it has been
// sent.
const std::string kDetail =
    "<detail><enable>1</enable><userName>admin</userName><password>pw-secret</password><streamUrl>rtsp://10.0.0.5/s"
    "</streamUrl><poolId>pool-a</poolId><replication>2</replication><repPoolId>pool-b</repPoolId></detail>";

// An empty `id` gives a taskId element without text, one of the queries the status call must
// reject.
std::string taskDoc(const char* root, const std::string& id) {
  return std::string("<") + root + "><taskId>" + id + "</taskId></" + root + ">";
}

// A test usually registers a plan with `set`, which makes the server hand out a task id, then asks
// for it with `status` and ends it with `stop`. The server records plans and commands separately,
// so the input can be compared field by field with what was received.
class OskelmPassBackExports : public LoadedHalvoring {
 protected:
  void SetUp() override {
    Load("oskelm_passback", 1, 101);
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    server_.Stop();
    Unload(2, 102);
  }
  // As in the other helpers, -100 means the port of the running server, looked up when the call is
  // made.
  int set(const std::string& xml, const char** out, int port = -100) {
    return fn<ResultFn>(kSet)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str(), out);
  }
  // Wraps the id in a valid document, so malformed status queries have to be sent through the
  // export directly.
  int status(const std::string& id, const char** out, int port = -100) {
    const std::string xml = taskDoc("OskelmGetHistoryRecordStatus", id);
    return fn<ResultFn>(kStatus)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str(), out);
  }
  int stop(const std::string& xml, int port = -100) {
    return fn<CommandFn>(kStop)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str());
  }
  std::string errorText() { return fn<TextFn>(kError)(handle_); }
  ManualRecordServer server_;
};

TEST_F(OskelmPassBackExports, PlanArrivesFieldByFieldAndItsTaskCanBeStopped) {
  const char* out = nullptr;
  ASSERT_EQ(set(plan(kDetail), &out), 0);
  // Compared as a whole, so the indentation of four spaces and the final newline are part of what
  // callers can rely on.
  EXPECT_STREQ(out,
               "<OskelmSetHistoryRecordResponse>\n    <OskelmSetHistoryRecordResult>\n"
               "        <url>rtsp://127.0.0.1/passback/1</url>\n        <taskId>1</taskId>\n"
               "    </OskelmSetHistoryRecordResult>\n</OskelmSetHistoryRecordResponse>\n");
  // Uses at() so that an empty list throws and fails the test instead of reading past the end.
  const auto p = server_.Plans().at(0);
  EXPECT_EQ(p.cameraId, "\xE6\x91\x84-9");
  EXPECT_EQ(p.recType, 3);
  // Year, month, day, hour, minute, second and millisecond, in the order the plan document gives
  // them.
  const int begin[7] = {2014, 5, 13, 16, 53, 20, 7};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p.begin[i], begin[i]) << i;
  EXPECT_EQ(p.end[0], 2015);
  EXPECT_EQ(p.enable, 1);
  EXPECT_EQ(p.userName, "admin");
  EXPECT_EQ(p.password, "pw-secret");  // on the wire as the service needs it
  EXPECT_EQ(p.streamUrl, "rtsp://10.0.0.5/s");
  EXPECT_EQ(p.poolId, "pool-a");
  EXPECT_EQ(p.replication, 2);
  EXPECT_EQ(p.repPoolId, "pool-b");
  EXPECT_EQ(log().find("pw-secret"), std::string::npos);  // never in the log

  // Id 1 is the one the set call above returned, so the order matters: without a plan there would
  // be no such task.
  ASSERT_EQ(status("1", &out), 0);
  EXPECT_STREQ(out,
               "<OskelmGetHistoryRecordStatusResponse>\n    <OskelmGetHistoryRecordStatusResult>\n"
               "        <taskId>1</taskId>\n        <taskType>3</taskType>\n        <taskStatus>1</taskStatus>\n"
               "        <taskSpeed>12.5</taskSpeed>\n    </OskelmGetHistoryRecordStatusResult>\n"
               "</OskelmGetHistoryRecordStatusResponse>\n");
  ASSERT_EQ(stop(taskDoc("OskelmStopHistoryRecord", "1")), 0);
  // Stopping keeps the task and changes its status from 1 to 2, so it can still be queried.
  ASSERT_EQ(status("1", &out), 0);
  EXPECT_NE(std::string(out).find("<taskStatus>2</taskStatus>"), std::string::npos) << out;
  EXPECT_EQ(stop(taskDoc("OskelmStopHistoryRecord", "1")), -1);  // answered false: already stopped
  EXPECT_EQ(errorText(), "");
}

TEST_F(OskelmPassBackExports, PlanDefaultsAndRefusedPlans) {
  const char* out = nullptr;
  // An empty recType falls back to 1. The missing detail block is still sent, with 0 for the
  // numbers and empty texts.
  ASSERT_EQ(set(plan("", "<recType/>"), &out), 0);
  auto p = server_.Plans().back();
  EXPECT_EQ(p.recType, 1);
  EXPECT_TRUE(p.detailSent);
  EXPECT_EQ(p.enable, 0);
  EXPECT_EQ(p.replication, 0);
  for (const std::string& text : {p.userName, p.password, p.streamUrl, p.poolId, p.repPoolId}) EXPECT_EQ(text, "");
  // Must be checked before the next plan, which does cause such a log entry. Leaving out the whole
  // detail block is accepted silently.
  EXPECT_EQ(log().find("not find tag"), std::string::npos);

  // Removes the one element from an otherwise complete detail block. This is noted in the log, but
  // the plan is still sent with an empty password.
  std::string noPassword = kDetail;
  noPassword.erase(noPassword.find("<password>"), std::string("<password>pw-secret</password>").size());
  ASSERT_EQ(set(plan(noPassword), &out), 0);
  EXPECT_EQ(server_.Plans().back().password, "");
  EXPECT_EQ(server_.Plans().back().userName, "admin");
  EXPECT_NE(log().find("not find tag password"), std::string::npos);

  // The plans above were already sent, so the refusals are measured against this count and not
  // against zero.
  const size_t sent = server_.RequestCount();
  // A begin time without milliseconds, a plan without recType, broken XML and an empty root. The
  // second differs from the empty recType above: present without text means 1, absent means -3.
  for (const std::string& bad : {plan(kDetail, "<recType>3</recType>", ""), plan(kDetail, ""), std::string("<x"),
                                 std::string("<OskelmSetHistoryRecord/>")}) {
    EXPECT_EQ(set(bad, &out), -3) << bad;
  }
  EXPECT_EQ(server_.RequestCount(), sent);
}

TEST_F(OskelmPassBackExports, StatusTaskIdsAndSpeeds) {
  const char* out = nullptr;
  ASSERT_EQ(set(plan(kDetail), &out), 0);
  // The id read as the caller wrote it, the requested one printed whole.
  const std::pair<std::string, uint64_t> ids[] = {
      {"abc", 0}, {"1xyz", 1}, {"  1", 1}, {"9223372036854775808", 9223372036854775808u}};
  for (const auto& [text, wire] : ids) {
    ASSERT_EQ(status(text, &out), 0) << text;
    EXPECT_EQ(server_.Commands().back().taskId, wire) << text;
    EXPECT_NE(std::string(out).find("<taskId>" + std::to_string(wire) + "</taskId>"), std::string::npos) << out;
  }
  // Speeds are printed with six significant digits and no trailing zeros: 1.2345678 becomes
  // 1.23457 and 100.0 becomes 100.
  for (const auto& [speed, text] : {std::pair<float, const char*>{1.2345678f, "1.23457"}, {100.0f, "100"}}) {
    server_.SetTaskSpeed(speed);
    ASSERT_EQ(status("1", &out), 0);
    EXPECT_NE(std::string(out).find(std::string("<taskSpeed>") + text + "</taskSpeed>"), std::string::npos) << out;
  }
}

TEST_F(OskelmPassBackExports, RefusalsFaultsAndTransport) {
  const char* out = nullptr;
  const int port = server_.Port();
  const std::string ok = taskDoc("OskelmGetHistoryRecordStatus", "1");
  // A null handle gives -1 here, while the other bad arguments give -3. The lock and manual-record
  // exports answer -3 for both.
  EXPECT_EQ(fn<ResultFn>(kStatus)(nullptr, "127.0.0.1", port, ok.c_str(), &out), -1);
  EXPECT_EQ(fn<ResultFn>(kStatus)(handle_, nullptr, port, ok.c_str(), &out), -3);
  // Port 0 is refused as an argument, not tried as a connection.
  EXPECT_EQ(fn<ResultFn>(kStatus)(handle_, "127.0.0.1", 0, ok.c_str(), &out), -3);
  EXPECT_EQ(fn<ResultFn>(kStatus)(handle_, "127.0.0.1", port, nullptr, &out), -3);
  EXPECT_EQ(fn<ResultFn>(kSet)(handle_, "127.0.0.1", port, ok.c_str(), nullptr), -3);
  EXPECT_EQ(fn<CommandFn>(kStop)(nullptr, "127.0.0.1", port, ok.c_str()), -1);
  EXPECT_EQ(server_.RequestCount(), 0u);

  server_.SetFault("pool offline");
  EXPECT_EQ(set(plan(kDetail), &out), -1);
  EXPECT_EQ(errorText(), "pool offline");
  // Unreadable status and stop queries: -1, nothing sent, error text emptied.
  for (const std::string& bad : {std::string("<x"), std::string("<OskelmGetHistoryRecordStatus/>"),
                                 taskDoc("OskelmGetHistoryRecordStatus", "")}) {
    // Each round first provokes the fault again so that there is a text to lose. Otherwise the
    // empty text left by the previous round would make the check below meaningless.
    EXPECT_EQ(set(plan(kDetail), &out), -1);
    ASSERT_EQ(errorText(), "pool offline");
    EXPECT_EQ(fn<ResultFn>(kStatus)(handle_, "127.0.0.1", port, bad.c_str(), &out), -1) << bad;
    EXPECT_EQ(errorText(), "") << bad;
  }
  EXPECT_EQ(stop("<OskelmStopHistoryRecord/>"), -1);
  server_.SetFault("");
  // The fault is cleared first, so the -1 results below come from an answer without its result
  // element and not from a fault.
  server_.SetDropResult(true);
  EXPECT_EQ(set(plan(kDetail), &out), -1);
  EXPECT_EQ(status("1", &out), -1);
  server_.Stop();
  EXPECT_EQ(set(plan(kDetail), &out, port), -2);
  EXPECT_EQ(status("1", &out, port), -2);
  EXPECT_EQ(stop(taskDoc("OskelmStopHistoryRecord", "1"), port), -2);
}

TEST_F(OskelmPassBackExports, TlsComesBeforeTheInputIsRead) {
  setenv("KAVREL_SOAP_CAFILE", (dir_ / "missing.pem").c_str(), 1);
  ASSERT_EQ(fn<HttpsFn>(104)(handle_, 1), 0);
  const char* out = nullptr;
  // The same broken document gives -3 over plain http. Getting -1 instead shows that the missing
  // CA file stopped the call before the document was looked at.
  EXPECT_EQ(set("<x", &out), -1);
  unsetenv("KAVREL_SOAP_CAFILE");
}

TEST_F(OskelmPassBackExports, HttpsVerifiesThePeer) {
  soaptestbed::TestCertificates certs;
  ASSERT_TRUE(certs.ok());
  setenv("KAVREL_SOAP_CAFILE", certs.CaFile().c_str(), 1);
  // Set once on the handle and kept for the rounds below, although each of them talks to a
  // different server.
  ASSERT_EQ(fn<HttpsFn>(104)(handle_, 1), 0);
  // A certificate from an untrusted CA, or one for another host: the
  // handshake fails, -1 from every operation and nothing reaches the service.
  for (const auto& [pem, code] : {std::pair<std::string, int>{certs.ServerPem(), 0}, {certs.OtherCaServerPem(), -1},
                                  {certs.WrongHostPem(), -1}}) {
    ManualRecordServer tls;
    tls.UseTls(pem);
    ASSERT_TRUE(tls.Start());
    const char* out = nullptr;
    // Set comes first because each server starts empty. Its plan creates task 1, which the status
    // and stop calls then need to succeed.
    EXPECT_EQ(set(plan(kDetail), &out, tls.Port()), code) << pem;
    EXPECT_EQ(status("1", &out, tls.Port()), code) << pem;
    EXPECT_EQ(stop(taskDoc("OskelmStopHistoryRecord", "1"), tls.Port()), code) << pem;
    // One request for each of the three operations when the certificate is accepted, and none at
    // all when it is not.
    EXPECT_EQ(tls.RequestCount(), code == 0 ? 3u : 0u) << pem;
    if (code != 0) {
      // A failed handshake brings no message from the service, so the code is -1 with an empty
      // text.
      EXPECT_EQ(errorText(), "") << pem;
    }
  }
  // Covers the https calls too, including the failed ones, where the plan was prepared but not
  // delivered.
  EXPECT_EQ(log().find("pw-secret"), std::string::npos);
  unsetenv("KAVREL_SOAP_CAFILE");
}

}  // namespace
