// The backup and deletion exports through the shipped library, bound by
// ordinal: the pool storage's backup tasks, a PC-based NVR's backup command,
// record query and record deletion, against the testbed's services on
// 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "LoadedHalvoring.h"
#include "soaptestbed/ManualRecordServer.h"
#include "soaptestbed/SearchServer.h"
#include "soaptestbed/TestCertificates.h"

namespace {

using soaptestbed::ManualRecordServer;
using CommandFn = int32_t (*)(void*, const char*, int32_t, const char*);
using ResultFn = int32_t (*)(void*, const char*, int32_t, const char*, const char**);
using TaskResultFn = int32_t (*)(void*, const char*, int32_t, int64_t, const char**);
using TaskFn = int32_t (*)(void*, const char*, int32_t, int64_t);
using HttpsFn = int32_t (*)(void*, int32_t);

// Calls the exports through function pointers looked up by ordinal and checks three things: the
// return code, the text handed back and what the test server recorded. A call returns 0 on
// success, -1 when the peer refuses, faults, omits its result or fails the TLS handshake, -2 when
// nothing listens on the port, and -3 when an argument or document is rejected before sending.
// Texts enter and leave in code page 936 and travel as UTF-8. Record deletion needs a handle of
// its own, while the other calls share the fixture's handle_.
constexpr uint32_t kCommand = 42, kQuery = 43, kTaskNew = 87, kTaskInfo = 88, kTaskDel = 89, kDelete = 55;

// Each test gets a loaded library and a running server. The helpers wrap the exports so that a
// test states only what varies.
class BackupRecordExports : public LoadedHalvoring {
 protected:
  void SetUp() override {
    Load("backup", 1, 39);
    ASSERT_TRUE(server_.Start());
  }
  // The library has to be unloaded last, because the deletion handle is given back through ordinal
  // 52 of that same library. Tests that never delete a record leave the handle null and skip this
  // step.
  void TearDown() override {
    server_.Stop();
    if (nvrOp_ != nullptr) {
      EXPECT_EQ(fn<HandleFn>(52)(nvrOp_), 0);
    }
    Unload(2, 40);
  }
  // A port of -100 selects the running server's port, so that value itself cannot be tested
  // through the helpers. Tests of bad ports call the export directly, and tests that have stopped
  // the server pass a port saved beforehand.
  int newTask(const std::string& xml, const char** out, int port = -100) {
    return fn<ResultFn>(kTaskNew)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str(), out);
  }
  // The id is a signed 64-bit number here, although the server sees it as unsigned.
  int taskInfo(int64_t id, const char** out, int port = -100) {
    return fn<TaskResultFn>(kTaskInfo)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, id, out);
  }
  int deleteTask(int64_t id, int port = -100) {
    return fn<TaskFn>(kTaskDel)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, id);
  }
  int command(const std::string& xml, int port = -100) {
    return fn<CommandFn>(kCommand)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str());
  }
  // Deletion uses nvrOp_, created on the first call and reused for the rest of the test. The
  // address is a parameter so that an empty one can be tried.
  int deleteRecord(const std::string& xml, const char* ip = "127.0.0.1", int port = -100) {
    if (nvrOp_ == nullptr) {
      // An EXPECT is needed because the ASSERT macros return without a value, which does not
      // compile in a function returning int.
      EXPECT_EQ(fn<CreateFn>(51)(&nvrOp_), 0);
    }
    return fn<CommandFn>(kDelete)(nvrOp_, ip, port == -100 ? server_.Port() : port, xml.c_str());
  }
  ManualRecordServer server_;
  void* nvrOp_ = nullptr;
};

TEST_F(BackupRecordExports, BackupTaskLivesThroughItsStatusesAndIsDeleted) {
  const char* out = nullptr;
  ASSERT_EQ(newTask("<Backup><Name>\xC9\xE3</Name></Backup>", &out), 0);
  EXPECT_STREQ(out, "<BackupTask><TaskId>1</TaskId></BackupTask>");
  EXPECT_EQ(server_.Commands().back().cmd, "<Backup><Name>\xE6\x91\x84</Name></Backup>");  // UTF-8 on the wire
  // Each query moves the task one status forward on the test server, so another taskInfo call
  // before or inside this loop would shift the expected sequence.
  for (const char* status : {"waiting", "running", "finished"}) {
    ASSERT_EQ(taskInfo(1, &out), 0);
    const std::string info = out;
    EXPECT_NE(info.find(std::string("<Status>") + status + "</Status>"), std::string::npos) << info;
    EXPECT_NE(info.find("<Name>\xC9\xE3</Name>"), std::string::npos) << info;  // back in code page 936
  }
  ASSERT_EQ(deleteTask(1), 0);
  EXPECT_EQ(server_.TaskCount(), 0u);
  EXPECT_EQ(deleteTask(1), -1);  // answered false: it is gone
  // Cleared first, so that the null check below cannot be confused by the text of the last
  // successful query.
  out = nullptr;
  EXPECT_EQ(taskInfo(1, &out), -1);  // a fault now
  EXPECT_EQ(out, nullptr);

  // Task ids travel as the same 64 bits unsigned.
  for (const auto& [id, wire] : {std::pair<int64_t, uint64_t>{-1, std::numeric_limits<uint64_t>::max()}, {0, 0},
                                  {5000000000, 5000000000u}}) {
    // No such task exists, so each call returns -1, but the request is still sent. An id of -1
    // arrives as 18446744073709551615, and 5000000000 shows that the id is not cut to 32 bits.
    EXPECT_EQ(deleteTask(id), -1);
    EXPECT_EQ(server_.Commands().back().taskId, wire) << id;
  }
  // The log shows the signed value the caller passed, not the unsigned one on the wire.
  EXPECT_NE(log().find("taskId = -1"), std::string::npos);
}

TEST_F(BackupRecordExports, TaskAnswersWithoutResultRefusalsAndTransport) {
  const char* out = nullptr;
  // The server now answers without the result element. That counts as a failed call, -1, and not
  // as an empty success.
  server_.SetDropResult(true);
  EXPECT_EQ(newTask("<b/>", &out), -1);
  EXPECT_EQ(taskInfo(1, &out), -1);
  EXPECT_EQ(out, nullptr);
  server_.SetDropResult(false);
  // Taken after the requests above, so that the comparison below shows none of the -3 calls
  // reached the server.
  const size_t sent = server_.RequestCount();

  const int port = server_.Port();
  // Each call in this group has exactly one unusable argument: handle, address, port, document or
  // output pointer.
  EXPECT_EQ(fn<ResultFn>(kTaskNew)(nullptr, "127.0.0.1", port, "<b/>", &out), -3);
  EXPECT_EQ(fn<ResultFn>(kTaskNew)(handle_, nullptr, port, "<b/>", &out), -3);
  EXPECT_EQ(fn<ResultFn>(kTaskNew)(handle_, "127.0.0.1", -1, "<b/>", &out), -3);
  EXPECT_EQ(fn<ResultFn>(kTaskNew)(handle_, "127.0.0.1", port, nullptr, &out), -3);
  EXPECT_EQ(fn<ResultFn>(kTaskNew)(handle_, "127.0.0.1", port, "<b/>", nullptr), -3);
  EXPECT_EQ(fn<TaskResultFn>(kTaskInfo)(handle_, nullptr, port, 1, &out), -3);
  EXPECT_EQ(fn<TaskFn>(kTaskDel)(nullptr, "127.0.0.1", port, 1), -3);
  EXPECT_EQ(fn<TaskFn>(kTaskDel)(handle_, "127.0.0.1", -5, 1), -3);
  EXPECT_EQ(fn<CommandFn>(kCommand)(handle_, nullptr, port, "x"), -3);
  EXPECT_EQ(server_.RequestCount(), sent);

  // The fault stays in force for all four calls that follow. They must come before Stop, after
  // which the result would be -2.
  server_.SetFault("pool full");
  EXPECT_EQ(newTask("<b/>", &out), -1);
  EXPECT_EQ(deleteTask(1), -1);
  EXPECT_EQ(command("x"), -1);
  // The condition has to be complete, since an unreadable one would be refused with -3 before the
  // fault could be seen.
  EXPECT_EQ(deleteRecord("<RecordCondition><Guid>g</Guid><BeginTime>1</BeginTime><EndTime>2</EndTime>"
                         "</RecordCondition>"),
            -1);
  // With the server gone the same calls give -2, which lets a caller tell an unreachable peer from
  // one that said no.
  server_.Stop();
  EXPECT_EQ(newTask("<b/>", &out, port), -2);
  EXPECT_EQ(taskInfo(1, &out, port), -2);
  EXPECT_EQ(deleteTask(1, port), -2);
  EXPECT_EQ(command("x", port), -2);
  EXPECT_EQ(deleteRecord("<RecordCondition><Guid>g</Guid><BeginTime>1</BeginTime><EndTime>2</EndTime>"
                         "</RecordCondition>",
                         "127.0.0.1", port),
            -2);
}

TEST_F(BackupRecordExports, PcnvrBackupCommandIsSentUnread) {
  // The text is not parsed, only converted: the two code page bytes become three UTF-8 bytes and
  // the rest passes unchanged.
  ASSERT_EQ(command("not xml at all: \xC9\xE3"), 0);
  EXPECT_EQ(server_.Commands().back().service, "backup");
  EXPECT_EQ(server_.Commands().back().cmd, "not xml at all: \xE6\x91\x84");
  // The space after the path is part of the match, so a longer path with the same beginning would
  // not pass.
  EXPECT_NE(server_.Requests().back().find("POST /nvr/backup "), std::string::npos);
  server_.SetParamAnswer(false);
  EXPECT_EQ(command("<c/>"), -1);  // the recorder refused it
}

TEST_F(BackupRecordExports, PcnvrRecordDeletion) {
  // EndTime comes first and BeginTime is no time at all, which shows that elements are found by
  // name and their text is not validated.
  const std::string cond =
      "<RecordCondition><EndTime>2014-05-14 00:00:00</EndTime><Guid>\xC9\xE3</Guid><BeginTime>not a time"
      "</BeginTime></RecordCondition>";
  ASSERT_EQ(deleteRecord(cond), 0);
  const auto sent = server_.Commands().back();
  EXPECT_EQ(sent.service, "delrecord");
  EXPECT_EQ(sent.planGuid, "\xE6\x91\x84");
  EXPECT_EQ(sent.startTime, "not a time");  // passed on unread
  EXPECT_EQ(sent.endTime, "2014-05-14 00:00:00");
  EXPECT_NE(server_.Requests().back().find("POST /nvr/delrecord "), std::string::npos);
  const size_t count = server_.RequestCount();
  EXPECT_EQ(deleteRecord(cond, ""), -3);  // empty address
  // A missing EndTime, a wrong root and broken XML are all refused before sending, as the
  // unchanged request count confirms below.
  for (const char* bad : {"<RecordCondition><Guid>g</Guid><BeginTime>1</BeginTime></RecordCondition>",
                          "<Other><Guid>g</Guid><BeginTime>1</BeginTime><EndTime>2</EndTime></Other>", "<x"}) {
    EXPECT_EQ(deleteRecord(bad), -3) << bad;
  }
  EXPECT_EQ(fn<CommandFn>(kDelete)(nullptr, "127.0.0.1", server_.Port(), cond.c_str()), -3);
  EXPECT_EQ(server_.RequestCount(), count);
  // A well-formed request that the server answers with false gives -1, unlike the -3 of the
  // documents above.
  server_.SetParamAnswer(false);
  EXPECT_EQ(deleteRecord(cond), -1);
}

// The end time lies beyond the 32-bit range. The text must end exactly with its closing tag,
// because the query test cuts that tag off by length.
const std::string kQueryCondition =
    "<QueryCondition><Guid>cam-1</Guid><BeginTime>1400000000</BeginTime><EndTime>5000000000</EndTime>"
    "<RecTypes><RecType>2</RecType><RecType>7</RecType></RecTypes></QueryCondition>";

TEST_F(BackupRecordExports, PcnvrRecordQuery) {
  // Queries go to a different service, so this test starts its own server beside the one in the
  // fixture.
  soaptestbed::NvrSearchServer nvr;
  const std::string answer = "<QueryResult><PlayURL>rtsp://u:p@10.9.9.9:554/a</PlayURL></QueryResult>";
  nvr.SetResult(answer);
  ASSERT_TRUE(nvr.Start());
  auto* query = fn<ResultFn>(kQuery);
  const char* out = nullptr;
  ASSERT_EQ(query(handle_, "127.0.0.1", nvr.Port(), kQueryCondition.c_str(), &out), 0);
  EXPECT_EQ(std::string(out), answer);  // no stream address: unchanged
  const std::string body = nvr.LastBody();
  EXPECT_NE(body.find("<nvrsearch:planGuid>cam-1</nvrsearch:planGuid>"), std::string::npos) << body;
  // Seconds since 1970 are sent as UTC date and time: 1400000000 becomes 2014-05-13T16:53:20Z, and
  // 5000000000 becomes a date in 2128 without overflow.
  EXPECT_NE(body.find("<nvrsearch:startTime>2014-05-13T16:53:20Z</nvrsearch:startTime>"), std::string::npos);
  EXPECT_NE(body.find("<nvrsearch:endTime>2128-06-11T08:53:20Z</nvrsearch:endTime>"), std::string::npos);
  EXPECT_NE(body.find("<nvrsearch:unsignedInt>2</nvrsearch:unsignedInt><nvrsearch:unsignedInt>7</nvrsearch:"
                      "unsignedInt>"),
            std::string::npos)
      << body;

  // The closing tag has 17 characters. They are cut off so that StreamIp can be added as the last
  // child, and the tag is then written again.
  const std::string withStream = kQueryCondition.substr(0, kQueryCondition.size() - 17) +
                                 "<StreamIp>10.1.1.1</StreamIp></QueryCondition>";
  // The StreamIp makes the library replace the host in the play address of the same answer that
  // was returned unchanged before.
  ASSERT_EQ(query(handle_, "127.0.0.1", nvr.Port(), withStream.c_str(), &out), 0);
  EXPECT_EQ(std::string(out).find("10.9.9.9"), std::string::npos) << out;  // rewritten, to port 0
  EXPECT_NE(std::string(out).find("10.1.1.1"), std::string::npos) << out;

  const size_t count = nvr.RequestCount();
  // The first condition lacks RecTypes and the second has the wrong root. Neither is sent.
  for (const char* bad : {"<QueryCondition><Guid>g</Guid><BeginTime>1</BeginTime><EndTime>2</EndTime>"
                          "</QueryCondition>",
                          "<Other><Guid>g</Guid><BeginTime>1</BeginTime><EndTime>2</EndTime><RecTypes/></Other>"}) {
    EXPECT_EQ(query(handle_, "127.0.0.1", nvr.Port(), bad, &out), -3) << bad;
  }
  EXPECT_EQ(nvr.RequestCount(), count);
  // The condition with a stream address is required here, since only the rewrite has to read the
  // answer as XML.
  nvr.SetResult("not xml <");
  EXPECT_EQ(query(handle_, "127.0.0.1", nvr.Port(), withStream.c_str(), &out), -1);  // the rewrite fails
  // No rewrite is asked for this time, so the -1 comes from the missing result itself.
  nvr.SetResult(std::nullopt);
  EXPECT_EQ(query(handle_, "127.0.0.1", nvr.Port(), kQueryCondition.c_str(), &out), -1);
  const int port = nvr.Port();
  nvr.Stop();
  EXPECT_EQ(query(handle_, "127.0.0.1", port, kQueryCondition.c_str(), &out), -2);
}

TEST_F(BackupRecordExports, HttpsVerifiesThePeer) {
  soaptestbed::TestCertificates certs;
  ASSERT_TRUE(certs.ok());
  // Names the CA that peers are checked against. It is set before HTTPS is switched on and before
  // the first request.
  setenv("KAVREL_SOAP_CAFILE", certs.CaFile().c_str(), 1);
  ASSERT_EQ(fn<HttpsFn>(56)(handle_, 1), 0);
  // Only the first certificate has both the expected CA and the right host. The other two break
  // one condition each.
  for (const auto& [pem, code] : {std::pair<std::string, int>{certs.ServerPem(), 0}, {certs.OtherCaServerPem(), -1},
                                  {certs.WrongHostPem(), -1}}) {
    ManualRecordServer tls;
    tls.UseTls(pem);
    ASSERT_TRUE(tls.Start());
    EXPECT_EQ(command("<c/>", tls.Port()), code) << pem;
    // This is -1 for every certificate, so the return code alone proves nothing. The request count
    // below separates an answered call from a failed handshake.
    EXPECT_EQ(deleteTask(7, tls.Port()), -1) << pem;  // no task 7 (false), or no handshake
    // With the good certificate both calls arrive. Otherwise the handshake stops them before a
    // request is made.
    EXPECT_EQ(tls.RequestCount(), code == 0 ? 2u : 0u) << pem;
  }
  // The environment belongs to the whole process, so the setting is removed before other tests
  // run.
  unsetenv("KAVREL_SOAP_CAFILE");
}

}  // namespace
