// The talk library as its host sees it: instances, requests and results,
// and talks through the two gateway stand-ins with a 1 kHz tone both ways.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "TalkFixture.h"
#include "codepage/codepage.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const std::string& gbk) { return codepage::GbkToUtf8(gbk); }

size_t FileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
}

}  // namespace

TEST_F(TalkHost, InstanceIdsAndTheChecksOnTheCallersThread) {
  EXPECT_EQ(1, CreateParluneInstance());
  EXPECT_EQ(2, CreateParluneInstance());
  EXPECT_EQ(2, GetParluneingNumber());
  struct Case {
    int id;
    int deviceType;
    bool cascade;
    int result;
    const char* text;
  } cases[] = {
      {0, 10001, false, -1, "不合法的对讲实例ID！"},
      {-3, 10001, false, -1, "不合法的对讲实例ID！"},
      {1, 10002, false, -1, "设备东门/../摄像机(网络硬盘录像机)，暂不支持语音对讲功能！"},
      {1, 555, false, -1, "设备东门/../摄像机()，暂不支持语音对讲功能！"},
      {1, 10017, false, -1, "设备东门/../摄像机(视频综合平台)，暂不支持语音对讲功能！"},
      // Never created: queued, and the task reports it.
      {99, 10001, false, 0, "获取设备对讲实例失败"},
      // The cascade path is never checked for its device type.
      {98, 10017, true, 0, "获取设备对讲实例失败"},
  };
  size_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    REQ_PARLUNE r = c.cascade ? CascadeRequest(c.id) : AccessRequest(c.id, 1);
    r.iDeviceType = c.deviceType;
    EXPECT_EQ(c.result, StartParlune(&r));
    const HostResult got = WaitResult(++n);
    EXPECT_EQ(c.text, got.text);
    EXPECT_EQ(c.id, got.id);
    EXPECT_EQ(-1, got.status);
    EXPECT_EQ(this, got.user);
  }
  EXPECT_EQ(2, GetParluneingNumber());
}

TEST_F(TalkHost, WithoutUserValueNoEarlyCallbacks) {
  REQ_PARLUNE silent = AccessRequest(0, 1);
  silent.pUserData = nullptr;
  EXPECT_EQ(-1, StartParlune(&silent));
  silent.iInstanceId = 77;
  EXPECT_EQ(0, StartParlune(&silent));
  // Tasks run in order: once this one has reported, the one before it is done.
  REQ_PARLUNE heard = AccessRequest(78, 1);
  EXPECT_EQ(0, StartParlune(&heard));
  EXPECT_EQ(78, WaitResult(1).id);
  EXPECT_EQ(1u, Results().size());
}

TEST_F(TalkHost, StopThenDestroyAndCleanUpRunsQueuedTasksFirst) {
  const int a = CreateParluneInstance();
  const int b = CreateParluneInstance();
  EXPECT_EQ(0, StopParlune(a));
  DestroyParluneInstance(a);
  DestroyParluneInstance(12345);
  REQ_PARLUNE missing = AccessRequest(a, 1);
  EXPECT_EQ(0, StartParlune(&missing));
  EXPECT_EQ("获取设备对讲实例失败", WaitResult(1).text);
  EXPECT_EQ(1, GetParluneingNumber());
  // Still queued when the clean-up begins; it runs before the sessions go.
  REQ_PARLUNE queued = AccessRequest(500, 1);
  EXPECT_EQ(0, StartParlune(&queued));
  ParluneCleanUp();
  ASSERT_EQ(2u, Results().size());
  EXPECT_EQ(500, Results()[1].id);
  // A fresh controller: no sessions, IDs from 1 again.
  EXPECT_EQ(0, GetParluneingNumber());
  EXPECT_EQ(1, CreateParluneInstance());
  (void)b;
}

// Both paths: the tone captured from the file reaches the device encoded in
// the voice type, and the device's tone is played and recorded.
TEST_F(TalkHost, AccessGatewayTalkCarriesTheToneBothWays) {
  struct Case {
    int voiceType;
    const char* codec;
    size_t head;  // the WAV head of the recording
  } cases[] = {{2, "G711A", 44}, {7, "AAC", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec);
    const auto device = ToneFrames(c.voiceType, 0.5);
    const int id = CreateParluneInstance();
    const size_t before = Results().size();
    const size_t framesBefore = access_->TalkFrames().size();
    REQ_PARLUNE r = AccessRequest(id, c.voiceType);
    ASSERT_EQ(0, StartParlune(&r));
    const HostResult started = WaitResult(before + 1);
    EXPECT_EQ(0, started.status);
    EXPECT_EQ("", started.text);
    EXPECT_EQ(id, started.id);
    // The device speaks once the recording runs.
    ASSERT_TRUE(WaitUntil([&] { return !Recordings().empty(); }));
    access_->SendTalkAudio(c.voiceType, device);
    // The recording's name: the device name made safe, the tick and the codec.
    std::vector<std::string> files;
    ASSERT_TRUE(WaitUntil([&] {
      files = Recordings();
      return !files.empty() && FileSize(recordFolder_ + "/" + files.back()) >= Bytes(device) + c.head;
    }));
    const std::string name = files.back();
    EXPECT_TRUE(std::regex_match(Utf8(name), std::regex(std::string("东门____摄像机_-?[0-9]+\\(") + c.codec + "\\)\\.wav")))
        << Utf8(name);
    // Half a second of microphone, 20 to 72 ms a frame.
    ASSERT_TRUE(WaitUntil([&] { return access_->TalkFrames().size() >= framesBefore + 5; }));
    EXPECT_EQ(0, StopParlune(id));
    ASSERT_TRUE(WaitUntil([&] { return GetParluneingNumber() == 0 && access_->ActiveTalks() == 0 && access_->OpenLogins() == 0; }));
    auto said = access_->TalkFrames();
    said.erase(said.begin(), said.begin() + static_cast<std::ptrdiff_t>(framesBefore));
    EXPECT_NEAR(1000.0, FramesFrequency(c.voiceType, said), 30.0);
    EXPECT_NEAR(1000.0, PlayedFrequency(), 30.0);
    EXPECT_NEAR(1000.0, FileFrequency(c.voiceType, recordFolder_ + "/" + name, c.head), 30.0);
    EXPECT_EQ("DEV-001", access_->TalkRequests().back());
    // A second stop finds nothing.
    EXPECT_EQ(0, StopParlune(id));
    fs::remove_all(recordFolder_);
  }
  EXPECT_EQ(2u, Results().size());
}

TEST_F(TalkHost, CascadeTalkCarriesTheToneBothWays) {
  struct Case {
    int voiceType;
    const char* codec;
    size_t head;
  } cases[] = {{8, "PCM", 44}, {5, "MPEG2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec);
    cascade_->SetTalkVoiceType(c.voiceType);
    // The announcement comes with the gateway's answer; the host waits in
    // its start callback until the microphone is on, so the recording is
    // named after the announced codec.
    const size_t framesBefore = cascade_->TalkFrames().size();
    onResult_ = [&](const HostResult& r) {
      if (r.status == 0) WaitUntil([&] { return cascade_->TalkFrames().size() > framesBefore; });
    };
    const int id = CreateParluneInstance();
    const size_t before = Results().size();
    REQ_PARLUNE r = CascadeRequest(id);
    ASSERT_EQ(0, StartParlune(&r));
    EXPECT_EQ(0, WaitResult(before + 1).status);
    const auto device = ToneFrames(c.voiceType, 0.5);
    ASSERT_TRUE(WaitUntil([&] { return !Recordings().empty(); }));
    cascade_->SendTalkAudio(cascade_->LastTalkSession(), 1, device);
    std::vector<std::string> files;
    ASSERT_TRUE(WaitUntil([&] {
      files = Recordings();
      return !files.empty() && FileSize(recordFolder_ + "/" + files.back()) >= Bytes(device) + c.head;
    }));
    EXPECT_NE(std::string::npos, files.back().find(std::string("(") + c.codec + ")")) << files.back();
    ASSERT_TRUE(WaitUntil([&] { return cascade_->TalkFrames().size() >= framesBefore + 5; }));
    const int logouts = cascade_->Logouts();
    EXPECT_EQ(0, StopParlune(id));
    ASSERT_TRUE(WaitUntil([&] { return cascade_->ActiveTalks() == 0 && cascade_->Logouts() == logouts + 1; }));
    EXPECT_EQ(0, GetParluneingNumber());
    // The stop's order: the microphone ends before the talk, the login last.
    const auto lines = cascade_->Requests();
    const auto stop = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return l.rfind("TALKSTOP", 0) == 0; });
    ASSERT_NE(lines.rend(), stop);
    EXPECT_TRUE(std::none_of(lines.rbegin(), stop, [](const std::string& l) { return l.rfind("VOICE", 0) == 0; }));
    EXPECT_EQ("BYE", lines.back());
    auto said = cascade_->TalkFrames();
    said.erase(said.begin(), said.begin() + static_cast<std::ptrdiff_t>(framesBefore));
    EXPECT_NEAR(1000.0, FramesFrequency(c.voiceType, said), 30.0);
    EXPECT_NEAR(1000.0, PlayedFrequency(), 30.0);
    EXPECT_NEAR(1000.0, FileFrequency(c.voiceType, recordFolder_ + "/" + files.back(), c.head), 30.0);
    onResult_ = nullptr;
    fs::remove_all(recordFolder_);
  }
  // The sessions' own logins end with them.
  EXPECT_EQ(2, cascade_->Logins());
  EXPECT_TRUE(WaitUntil([&] { return cascade_->Logouts() == 2; }));
}
