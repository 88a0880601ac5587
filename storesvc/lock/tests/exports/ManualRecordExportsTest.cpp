// The NVR manual-record exports through the shipped library, bound by
// ordinal, against the testbed's NVR service on 127.0.0.1.
#include <gtest/gtest.h>

#include <string>

#include "LoadedHalvoring.h"
#include "soaptestbed/NvrRecordServer.h"

namespace {

using soaptestbed::NvrRecordServer;
using CommandFn = int32_t (*)(void*, const char*, int32_t, const char*);
using TextFn = const char* (*)(void*);

const std::string kManual =
    "<ManualCondition><recordSeconds>30</recordSeconds><Extra/><Guid>\xC9\xE3-1</Guid><recordType>2</recordType>"
    "</ManualCondition>";
const std::string kPre =
    "<PreManualCondition><Guid>g</Guid><recordType/><recordSeconds>30</recordSeconds><preRecordSeconds>5"
    "</preRecordSeconds></PreManualCondition>";
const std::string kBackup =
    "<BackupRecordCondition><Guid>g</Guid><recordType>1</recordType><startTime>0</startTime><endTime>5000000000"
    "</endTime></BackupRecordCondition>";

class ManualRecordExports : public LoadedHalvoring {
 protected:
  void SetUp() override {
    Load("manual", 1, 16);
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    server_.Stop();
    Unload(2, 17);
  }
  int command(uint32_t ordinal, const std::string& xml, int port = -100) {
    return fn<CommandFn>(ordinal)(handle_, "127.0.0.1", port == -100 ? server_.Port() : port, xml.c_str());
  }
  std::string errorText() { return fn<TextFn>(85)(handle_); }
  NvrRecordServer server_;
};

TEST_F(ManualRecordExports, CommandsArriveFieldByField) {
  ASSERT_EQ(command(20, kManual), 0);
  ASSERT_EQ(command(114, kPre), 0);
  ASSERT_EQ(command(113, kBackup), 0);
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
  EXPECT_NE(server_.LastBody().find("<nvr:startTime>1970-01-01T00:00:00Z</nvr:startTime>"), std::string::npos)
      << server_.LastBody();
}

TEST_F(ManualRecordExports, RefusedBackupFails) {
  server_.SetBackupAnswer(false);
  EXPECT_EQ(command(113, kBackup), -1);
  EXPECT_EQ(errorText(), "");
}

TEST_F(ManualRecordExports, RefusalsFaultsAndTransport) {
  for (const std::string& bad :
       {std::string("not xml <"), std::string("<ManualCondition><Guid>g</Guid><recordType>1</recordType>"
                                              "</ManualCondition>"),
        std::string("<ManualCondition><recordType>1</recordType><recordSeconds>3</recordSeconds></ManualCondition>")}) {
    EXPECT_EQ(command(20, bad), -3) << bad;
  }
  EXPECT_EQ(command(114, kManual), -3);
  EXPECT_EQ(command(113, "<BackupRecordCondition><Guid>g</Guid><recordType>1</recordType><startTime>0</startTime>"
                         "</BackupRecordCondition>"),
            -3);
  auto* f = fn<CommandFn>(20);
  EXPECT_EQ(f(nullptr, "127.0.0.1", server_.Port(), kManual.c_str()), -3);
  EXPECT_EQ(f(handle_, nullptr, server_.Port(), kManual.c_str()), -3);
  EXPECT_EQ(f(handle_, "127.0.0.1", -1, kManual.c_str()), -3);
  EXPECT_EQ(f(handle_, "127.0.0.1", server_.Port(), nullptr), -3);
  EXPECT_EQ(server_.RequestCount(), 0u);

  server_.SetFault("camera offline");
  EXPECT_EQ(command(20, kManual), -1);
  EXPECT_EQ(errorText(), "camera offline");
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
  EXPECT_EQ(errorText(), "");
}

}  // namespace
