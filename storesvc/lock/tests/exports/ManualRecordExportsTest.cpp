// The manual-record exports through the shipped library, bound by ordinal,
// against the testbed's recording services on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LoadedHalvoring.h"
#include "soaptestbed/ManualRecordServer.h"
#include "soaptestbed/NvrRecordServer.h"
#include "soaptestbed/TestCertificates.h"

namespace {

using soaptestbed::NvrRecordServer;
using CommandFn = int32_t (*)(void*, const char*, int32_t, const char*);
using TextFn = const char* (*)(void*);

// The elements are out of the usual order and include an unknown Extra. The values still arrive
// correctly, so fields are found by name and unknown ones are skipped.
const std::string kManual =
    "<ManualCondition><recordSeconds>30</recordSeconds><Extra/><Guid>\xC9\xE3-1</Guid><recordType>2</recordType>"
    "</ManualCondition>";
// The recordType element is present but empty, which is read as 0. Leaving a required element out
// altogether is a different case and is refused with -3.
const std::string kPre =
    "<PreManualCondition><Guid>g</Guid><recordType/><recordSeconds>30</recordSeconds><preRecordSeconds>5"
    "</preRecordSeconds></PreManualCondition>";
// The end time 5000000000 is above 4294967295, the largest unsigned 32-bit value, and the start
// time 0 is the epoch itself, so both ends of the range are covered.
const std::string kBackup =
    "<BackupRecordCondition><Guid>g</Guid><recordType>1</recordType><startTime>0</startTime><endTime>5000000000"
    "</endTime></BackupRecordCondition>";

// A manual-record handle and a running `Server`.
template <class Server>
class ManualFixture : public LoadedHalvoring {
 protected:
  // Keeps the pointer without copying the text, so the name must outlive the fixture. The derived
  // classes pass string literals, which do.
  explicit ManualFixture(const char* name) : name_(name) {}
  void SetUp() override {
    // The name reaches Load here and not in the constructor, so both derived fixtures share this
    // one setup. A server that does not start is a fatal failure, and the test body is then
    // skipped.
    Load(name_, 1, 16);
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    server_.Stop();
    Unload(2, 17);
  }
  // A port of -100 selects the running server, and 0 is passed on as a real port number. The port
  // is looked up per call, so tests that stop the server save it first.
  int command(uint32_t ordinal, const std::string& xml, int port = -100) {
    return fn<CommandFn>(ordinal)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str());
  }
  // Reads the text kept for this handle. It outlasts later input errors and successes, so tests
  // check the return code first and the text separately.
  std::string errorText() { return fn<TextFn>(85)(handle_); }
  const char* name_;
  // The type given here must offer Start, Stop and Port, which is what the shared setup and
  // `command` use. Faults and recorded commands are reached directly by the tests.
  Server server_;
};

class ManualRecordExports : public ManualFixture<NvrRecordServer> {
 protected:
  ManualRecordExports() : ManualFixture("manual") {}
};

TEST_F(ManualRecordExports, CommandsArriveFieldByField) {
  ASSERT_EQ(command(20, kManual), 0);
  ASSERT_EQ(command(114, kPre), 0);
  ASSERT_EQ(command(113, kBackup), 0);
  // Commands are recorded in the order sent, so indexes 0, 1 and 2 are the manual, pre-record and
  // backup calls above.
  const auto sent = server_.Commands();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].operation, "ManualRecord");
  EXPECT_EQ(sent[0].planGuid, "\xE6\x91\x84-1");
  EXPECT_EQ(sent[0].recordType, 2);
  EXPECT_EQ(sent[0].recordSeconds, 30);
  EXPECT_EQ(sent[1].operation, "ManualPreRecord");
  EXPECT_EQ(sent[1].recordType, 0);
  EXPECT_EQ(sent[1].preRecordSeconds, 5);
  EXPECT_EQ(sent[2].operation, "BackupRecord");
  EXPECT_EQ(sent[2].startTime, 0);
  EXPECT_EQ(sent[2].endTime, 5000000000);  // read whole, not through 32 bits
  // The last body is that of the backup call. A start time of 0 goes out as the date
  // 1970-01-01T00:00:00Z and is not treated as missing.
  EXPECT_NE(server_.LastBody().find("<nvr:startTime>1970-01-01T00:00:00Z</nvr:startTime>"), std::string::npos)
      << server_.LastBody();
}

TEST_F(ManualRecordExports, RefusedBackupFails) {
  // The service answers normally but says no. That gives -1 like a fault, yet without an error
  // text.
  server_.SetBackupAnswer(false);
  EXPECT_EQ(command(113, kBackup), -1);
  EXPECT_EQ(errorText(), "");
}

TEST_F(ManualRecordExports, RefusalsFaultsAndTransport) {
  // One malformed document, one without recordSeconds and one without Guid: a missing required
  // element is refused in the same way as unreadable XML.
  for (const std::string& bad :
       {std::string("not xml <"), std::string("<ManualCondition><Guid>g</Guid><recordType>1</recordType>"
                                              "</ManualCondition>"),
        std::string("<ManualCondition><recordType>1</recordType><recordSeconds>3</recordSeconds></ManualCondition>")}) {
    EXPECT_EQ(command(20, bad), -3) << bad;
  }
  // The manual document is well-formed but has the wrong root for ordinal 114 and no
  // preRecordSeconds.
  EXPECT_EQ(command(114, kManual), -3);
  EXPECT_EQ(command(113, "<BackupRecordCondition><Guid>g</Guid><recordType>1</recordType><startTime>0</startTime>"
                         "</BackupRecordCondition>"),
            -3);
  auto* f = fn<CommandFn>(20);
  EXPECT_EQ(f(nullptr, "127.0.0.1", server_.Port(), kManual.c_str()), -3);
  EXPECT_EQ(f(handle_, nullptr, server_.Port(), kManual.c_str()), -3);
  EXPECT_EQ(f(handle_, "127.0.0.1", -1, kManual.c_str()), -3);
  EXPECT_EQ(f(handle_, "127.0.0.1", server_.Port(), nullptr), -3);
  // The refusals above must come before any traffic, so the server has seen nothing so far.
  EXPECT_EQ(server_.RequestCount(), 0u);

  server_.SetFault("camera offline");
  EXPECT_EQ(command(20, kManual), -1);
  EXPECT_EQ(errorText(), "camera offline");
  // From here the stored fault text has to survive an input error and then a success, since
  // neither replaces it.
  EXPECT_EQ(command(20, "not xml <"), -3);
  EXPECT_EQ(errorText(), "camera offline");
  server_.SetFault("");
  EXPECT_EQ(command(20, kManual), 0);
  EXPECT_EQ(errorText(), "camera offline");
  const int port = server_.Port();
  server_.Stop();
  for (uint32_t ordinal : {20u, 113u, 114u}) {
    EXPECT_EQ(command(ordinal, ordinal == 20u ? kManual : ordinal == 113u ? kBackup : kPre, port), -2) << ordinal;
  }
  // A failed connection does clear the text, unlike the input error and the success before it.
  EXPECT_EQ(errorText(), "");
}

// The device, eNVR and pool-storage services and the PC-based NVR.
class OtherManualRecordExports : public ManualFixture<soaptestbed::ManualRecordServer> {
 protected:
  using PcnvrFn = int32_t (*)(const char*, int32_t, const char*, int32_t);
  using SwitchFn = void (*)();

  OtherManualRecordExports() : ManualFixture("manual_other") {}
  // This export takes no handle, so https is passed with each call as the last argument and there
  // is no handle whose error text could be read.
  int pcnvr(const std::string& xml, int32_t https, int port = -100) {
    return fn<PcnvrFn>(44)("127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str(), https);
  }
};

// One row describes one service, so both tests below run the same checks on each. The rows are
// filled by position, so the field order here must match the table.
struct SERVICE_CASE {
  uint32_t ordinal;
  const char* service;
  const char* path;
  const char* element;  // the command element as it travels
};

const SERVICE_CASE kServices[] = {
    {19, "device", "/drumtal/devicesoap", "<device:command>"},
    {21, "envr", "/drumtal/envrsoap", "<envr:command>"},
    {110, "oskelm", "/drumtal/oskelmsoap", "<drumtaloskelm:command>"},
};

TEST_F(OtherManualRecordExports, EachServiceGetsTheCommandFieldByField) {
  for (const auto& c : kServices) {
    ASSERT_EQ(command(c.ordinal, kManual), 0) << c.service;
    const auto sent = server_.Commands().back();
    EXPECT_EQ(sent.service, c.service);
    EXPECT_EQ(sent.planGuid, "\xE6\x91\x84-1");
    EXPECT_EQ(sent.recordType, 2);
    EXPECT_EQ(sent.recordSeconds, 30);
    const std::string request = server_.Requests().back();
    // The trailing space ends the path in the request line, so a longer path that merely starts
    // with the expected one does not match.
    EXPECT_NE(request.find(std::string("POST ") + c.path + " "), std::string::npos) << request;
    EXPECT_NE(request.find(c.element), std::string::npos) << request;
  }
  // An element without text sends 0 and an empty guid.
  ASSERT_EQ(command(19, "<ManualCondition><Guid/><recordType/><recordSeconds>1</recordSeconds></ManualCondition>"),
            0);
  EXPECT_EQ(server_.Commands().back().planGuid, "");
  EXPECT_EQ(server_.Commands().back().recordType, 0);
}

TEST_F(OtherManualRecordExports, RefusalsFaultsAndTransport) {
  const int port = server_.Port();
  for (const auto& c : kServices) {
    auto* f = fn<CommandFn>(c.ordinal);
    EXPECT_EQ(f(nullptr, "127.0.0.1", port, kManual.c_str()), -3) << c.service;
    EXPECT_EQ(f(handle_, nullptr, port, kManual.c_str()), -3);
    EXPECT_EQ(f(handle_, "127.0.0.1", -1, kManual.c_str()), -3);
    EXPECT_EQ(f(handle_, "127.0.0.1", port, nullptr), -3);
    EXPECT_EQ(command(c.ordinal, "<ManualCondition><Guid>g</Guid><recordType>1</recordType></ManualCondition>"), -3);
    EXPECT_EQ(command(c.ordinal, kManual, 0), -2) << c.service;  // nothing listens on port 0
  }
  // Port 0 and the missing recordSeconds are among the calls above, and none of them reached the
  // server.
  EXPECT_EQ(server_.RequestCount(), 0u);
  server_.SetFault("recorder busy");
  for (const auto& c : kServices) {
    EXPECT_EQ(command(c.ordinal, kManual), -1) << c.service;
    EXPECT_EQ(errorText(), "recorder busy");
  }
  server_.Stop();
  EXPECT_EQ(command(21, kManual, port), -2);
  EXPECT_EQ(errorText(), "");
}

TEST_F(OtherManualRecordExports, PcnvrSendsTheDocumentUnread) {
  // The root and its children match none of the command documents. The text is passed on whole as
  // one string, and the encoding is the one thing that changes on the way.
  const std::string doc = "<Cmd><name>\xC9\xE3</name><password>pw-secret</password></Cmd>";
  ASSERT_EQ(pcnvr(doc, 0), 0);
  ASSERT_EQ(server_.Commands().size(), 1u);
  EXPECT_EQ(server_.Commands()[0].service, "storage");
  EXPECT_EQ(server_.Commands()[0].cmd, "<Cmd><name>\xE6\x91\x84</name><password>pw-secret</password></Cmd>");
  EXPECT_NE(server_.Requests()[0].find("POST /nvr/storage "), std::string::npos);
  EXPECT_EQ(log().find("pw-secret"), std::string::npos);  // on the wire, never in the log

  // The recorder refusing the command is a failure.
  server_.SetParamAnswer(false);
  EXPECT_EQ(pcnvr(doc, 0), -1);
  server_.SetParamAnswer(true);

  auto* f = fn<PcnvrFn>(44);
  EXPECT_EQ(f(nullptr, server_.Port(), doc.c_str(), 0), -3);
  EXPECT_EQ(f("127.0.0.1", -1, doc.c_str(), 0), -3);
  EXPECT_EQ(f("127.0.0.1", server_.Port(), nullptr, 0), -3);
  // Although the content is not examined, an empty document is still refused.
  EXPECT_EQ(pcnvr("", 0), -3);
  // The two requests are the accepted command and the one the recorder refused. The four calls
  // with bad arguments add none.
  EXPECT_EQ(server_.RequestCount(), 2u);
  server_.SetFault("no disk");
  EXPECT_EQ(pcnvr(doc, 0), -1);
  // The fault is still set, but port 0 leads to no server at all, so the result is -2 and not -1.
  EXPECT_EQ(pcnvr(doc, 0, 0), -2);
}

TEST_F(OtherManualRecordExports, PcnvrHttpsIsItsOwnArgument) {
  soaptestbed::TestCertificates certs;
  ASSERT_TRUE(certs.ok());
  setenv("KAVREL_SOAP_CAFILE", certs.CaFile().c_str(), 1);
  // The library-wide switch does not apply: plain http goes on.
  fn<SwitchFn>(49)();
  EXPECT_EQ(pcnvr("<a/>", 0), 0);
  // Called before the https round so that the encryption seen there comes from the argument alone.
  fn<SwitchFn>(50)();
  for (const auto& [pem, code] : {std::pair<std::string, int>{certs.ServerPem(), 0}, {certs.OtherCaServerPem(), -1},
                                  {certs.WrongHostPem(), -1}}) {
    soaptestbed::ManualRecordServer tls;
    tls.UseTls(pem);
    ASSERT_TRUE(tls.Start());
    // Only the low byte counts: 0x100 is off, 0x101 on.
    EXPECT_EQ(pcnvr("<a/>", 0x101, tls.Port()), code) << pem;
    EXPECT_EQ(tls.RequestCount(), code == 0 ? 1u : 0u) << pem;
    if (code == 0) {
      // The low byte of 0x100 is 0, so this sends plain http to a TLS port and must fail. Were the
      // whole value tested, the call would use https and return 0. It runs after the count check
      // because it concerns the same server.
      EXPECT_NE(pcnvr("<a/>", 0x100, tls.Port()), 0);
    }
  }
  unsetenv("KAVREL_SOAP_CAFILE");
}

}  // namespace
