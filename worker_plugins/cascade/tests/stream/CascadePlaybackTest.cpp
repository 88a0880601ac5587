// Playback through the cascade gateway's stand-in: the recordings the query
// found play by time from the media server, the controls reach the gateway
// and the media, the download asks for its fitted span, and the companion
// tools get their texts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "CHollimere.h"
#include "CWEMBARConnectMgr.h"
#include "support/HostRecorder.h"
#include "testbed/CascadeGatewayServer.h"
#include "testbed_media/MediaServer.h"
#include "winapi/Resource.h"
#include "winapi/registry.h"
#include "winapi/winuser.h"

namespace fs = std::filesystem;

namespace {

using Pack = testbed::CascadeGatewayServer::HistoryPack;

constexpr int64_t kBegin = 1700000000;

std::string Utc(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

class CascadePlaybackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("hollimere-playback-" + std::to_string(getpid()));
    fs::create_directories(root_);
    setenv("KAVREL_REGISTRY", (root_ / "registry").c_str(), 1);
    // The clipboard of the tool tests is this run's own, not the desktop's.
    unsetenv("DISPLAY");
    setenv("KAVREL_WINAPI_DIR", (root_ / "winapi").c_str(), 1);
  }

  void SetUp() override {
    testbed::MediaServer::Options options;
    options.recordings = true;
    media_ = std::make_unique<testbed::MediaServer>(options);
    ASSERT_TRUE(media_->Start(0));
    ASSERT_TRUE(gateway_.Start());
    gateway_.SetPlaybackUrl([this](const std::string& camera) { return media_->Url("/" + camera + "?list=1"); });
    gateway_.SetHistory(1, {Pack{0, AnswerDocument({FileOf("f1", kBegin, kBegin + 60, 600)})},
                            Pack{1, AnswerDocument({FileOf("f2", kBegin + 60, kBegin + 120, 600)})}});
    gateway_.SetHistory(2, {Pack{1, AnswerDocument({FileOf("f3", kBegin + 120, kBegin + 180, 600)})}});
    CWEMBARConnectMgr::GetInstance();
    HostRecorder::Instance().Reset();
  }

  void TearDown() override {
    object_.reset();
    CWEMBARConnectMgr::GetInstance()->DisConnectToWembar();
    CWEMBARConnectMgr::DestroyInstance();
  }

  int Query(int task, int64_t from, int64_t to) {
    PLAYBACK_CAMERA_INFO info;
    info.beginTime = static_cast<int32_t>(kBegin + 30);
    info.endTime = static_cast<int32_t>(kBegin + 3600);
    std::strcpy(info.recordLocation, "12");
    std::strcpy(info.indexCode, "casc-9");
    std::strcpy(info.decoderTag, "tag-7");
    std::strcpy(info.serviceAddress, "127.0.0.1");
    std::strcpy(info.requestText, "<IvaAnalyzeParam><User>u1</User><FennowPasswd>secret</FennowPasswd></IvaAnalyzeParam>");
    info.servicePort = gateway_.Port();
    info.requestType = task;
    info.value40 = 23;
    info.value224 = static_cast<int32_t>(from);
    info.value228 = static_cast<int32_t>(to);
    object_ = std::make_unique<CHollimere>();
    object_->Fun_SetMsgCallBack(HostRecorder::OnMsg, 3);
    object_->Fun_SetDataCallBack(HostRecorder::OnData, 3);
    return object_->Fun_PlayBack_StartQuery(&info);
  }

  static bool Reaches(int msg, int count = 1) {
    return HostRecorder::Instance().WaitFor([&] { return HostRecorder::Instance().Count(msg) >= count; });
  }

  bool GatewaySaw(const std::string& line) {
    return gateway_.WaitFor(
        [&] {
          for (const std::string& r : gateway_.Requests())
            if (r == line) return true;
          return false;
        },
        20000);
  }

  bool MediaSaw(const std::string& part) {
    return HostRecorder::Instance().WaitFor([&] {
      for (const std::string& r : media_->Requests())
        if (r.find(part) != std::string::npos) return true;
      return false;
    });
  }

  static fs::path root_;
  std::unique_ptr<testbed::MediaServer> media_;
  testbed::CascadeGatewayServer gateway_{[](const std::string&) { return std::string("rtsp://127.0.0.1:1/live"); }};
  std::unique_ptr<CHollimere> object_;
};

fs::path CascadePlaybackTest::root_;

TEST_F(CascadePlaybackTest, TheFoundSpanPlaysByTimeAndFollowsTheControls) {
  ASSERT_EQ(Query(0, 0, 0), PLUGIN_OK);
  ASSERT_TRUE(Reaches(PLUGIN_MSG_PLAYBACK_START));
  EXPECT_EQ(HostRecorder::Instance().Count(PLUGIN_MSG_SEGMENT), 3);
  const HostMessage start = HostRecorder::Instance().Messages().back();
  EXPECT_EQ(start.param, PLUGIN_OK);
  EXPECT_EQ(start.start, kBegin + 30);  // the query's begin lies inside the found span
  const std::string span = GatewayTimeText(kBegin + 30) + " " + GatewayTimeText(kBegin + 180);
  bool asked = false;
  for (const std::string& r : gateway_.Requests()) asked |= r.rfind("PLAYBACK casc-9 " + span + " ", 0) == 0;
  EXPECT_TRUE(asked);
  EXPECT_TRUE(MediaSaw("starttime=" + Utc(kBegin + 30) + "&endtime=" + Utc(kBegin + 180)));
  ASSERT_TRUE(HostRecorder::Instance().WaitFor([] { return HostRecorder::Instance().Media() > 10; }));

  // Speed: the text of the index at the gateway, the rate at the media.
  EXPECT_EQ(object_->Fun_PlayBack_SpeedCtrl(2), PLUGIN_OK);
  EXPECT_TRUE(GatewaySaw("PBCTRL casc-9 PLAY 0.5 0"));
  EXPECT_TRUE(MediaSaw("Scale: 0.5"));
  EXPECT_EQ(object_->Fun_PlayBack_SpeedCtrl(7), PLUGIN_OK);
  EXPECT_TRUE(GatewaySaw("PBCTRL casc-9 PLAY 1 0"));

  // Pause and resume with the stored speed.
  EXPECT_EQ(object_->Fun_PlayBack_PauseStream(), PLUGIN_OK);
  EXPECT_TRUE(GatewaySaw("PBCTRL casc-9 PAUSE 1 0"));
  EXPECT_TRUE(media_->WaitRequests("PAUSE", 1, std::chrono::seconds(20)));
  const int plays = media_->PlayCount();
  EXPECT_EQ(object_->Fun_PlayBack_ResumeStream(), PLUGIN_OK);
  EXPECT_TRUE(media_->WaitPlays(plays + 1, std::chrono::seconds(20)));

  // A move inside the running stream is one control with speed "1".
  EXPECT_EQ(object_->Fun_PlayBack_SeekByTime(static_cast<int>(kBegin + 100)), PLUGIN_OK);
  EXPECT_TRUE(GatewaySaw("PBCTRL casc-9 PLAY 1 " + GatewayTimeText(kBegin + 100)));
  EXPECT_TRUE(MediaSaw("Range: npt=70"));
  const HostMessage moved = HostRecorder::Instance().Messages().back();
  EXPECT_EQ(moved.msg, PLUGIN_MSG_PLAY_TIME);
  EXPECT_EQ(moved.param, 0);

  // Refused controls are failures, pause and resume included.
  gateway_.RefuseControls(4);
  EXPECT_EQ(object_->Fun_PlayBack_SpeedCtrl(4), -1);
  EXPECT_EQ(object_->Fun_PlayBack_PauseStream(), -1);
  EXPECT_EQ(object_->Fun_PlayBack_ResumeStream(), -1);
  gateway_.RefuseControls(0);

  EXPECT_EQ(gateway_.ActivePlaybacks(), 1);
  EXPECT_EQ(object_->Fun_PlayBack_StopPlay(), PLUGIN_OK);
  EXPECT_EQ(gateway_.ActivePlaybacks(), 0);
  EXPECT_EQ(object_->Fun_PlayBack_SpeedCtrl(2), -1);
  // Slot 8 outside the found span starts at its begin.
  EXPECT_EQ(object_->Fun_PlayBack_StartPlay(static_cast<int>(kBegin + 5000)), PLUGIN_OK);
  EXPECT_EQ(HostRecorder::Instance().Messages().back().start, kBegin);
}

TEST_F(CascadePlaybackTest, ADownloadAsksForItsSpanFittedToTheRecordingsAtTopSpeed) {
  const struct {
    const char* name;
    int64_t from, to;
    int64_t begin, end;
  } cases[] = {
      {"after the recordings", kBegin + 500, kBegin + 560, kBegin + 120, kBegin + 180},
      {"before the recordings", kBegin - 1000, kBegin - 940, kBegin, kBegin + 60},
      {"over the recordings' end", kBegin + 150, kBegin + 400, kBegin + 150, kBegin + 180},
  };
  for (const auto& c : cases) {
    HostRecorder::Instance().Reset();
    ASSERT_EQ(Query(1, c.from, c.to), PLUGIN_OK) << c.name;
    ASSERT_TRUE(Reaches(PLUGIN_MSG_PLAY_TIME)) << c.name;
    EXPECT_TRUE(GatewaySaw("PLAYBACK casc-9 " + GatewayTimeText(c.begin) + " " + GatewayTimeText(c.end) +
                           " 1 0 0 quorvane 6631"))
        << c.name;
    EXPECT_TRUE(GatewaySaw("PBCTRL casc-9 PLAY 8 0")) << c.name;
    for (const HostMessage& m : HostRecorder::Instance().Messages()) {
      if (m.msg == PLUGIN_MSG_PLAY_TIME) {
        EXPECT_EQ(m.param, c.end) << c.name;
      }
    }
    object_.reset();
  }
}

TEST_F(CascadePlaybackTest, TheToolsGetTheSpanTheGatewayAndTheirTexts) {
  const fs::path record = root_ / "tool.record";
  setenv("KAVREL_TOOL_RECORD", record.c_str(), 1);
  const fs::path recorder = fs::read_symlink("/proc/self/exe").parent_path() / "tool_recorder";
  const std::string command = "\"" + recorder.string() + "\" \"%1\"";
  for (const char* key : {"ZAVROSK\\shell\\open\\command", "Gaverlin\\shell\\open\\command"}) {
    HKEY handle = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>(command.size() + 1));
    RegCloseKey(handle);
  }
  // The recorder's record as one text (the documents span lines).
  const auto recorded = [&] {
    // Another process writes it: looked for now and then.
    for (int i = 0; i < 1000 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(record);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };

  fs::remove(record);
  ASSERT_EQ(Query(2, kBegin + 30, kBegin + 400), PLUGIN_OK);
  ASSERT_TRUE(Reaches(PLUGIN_MSG_TOOL_START));
  EXPECT_EQ(HostRecorder::Instance().Messages().back().param, PLUGIN_OK);
  const std::string text = recorded();
  EXPECT_EQ(text.find("args 0\nclipboard zavrosk://admin:ST--cas@127.0.0.1:80/2/casc-9/"), 0u) << text;
  EXPECT_NE(text.find("<RecordType>23</RecordType>"), std::string::npos) << text;
  // 1800 bytes over 180 s found, 150 s asked for.
  EXPECT_NE(text.find("<MediaDataLen>1500</MediaDataLen>"), std::string::npos) << text;
  EXPECT_NE(text.find("<PlayURL>casc://127.0.0.1:" + std::to_string(gateway_.Port()) + ":casc-9</PlayURL>"),
            std::string::npos)
      << text;

  fs::remove(record);
  HostRecorder::Instance().Reset();
  ASSERT_EQ(Query(3, kBegin + 30, kBegin + 400), PLUGIN_OK);
  const std::string analysis = recorded();
  EXPECT_EQ(analysis.find("args 1\narg Gaverlin://<QorProtocol>"), 0u) << analysis;
  for (const std::string part : {"<UserId>u1</UserId>", "<RESIDS>casc-9</RESIDS>", "<WembarIp>127.0.0.1</WembarIp>",
                                 "<StreamType>1</StreamType>", "<DecodeTag>tag-7</DecodeTag>",
                                 "<FennowPwd>secret</FennowPwd>"}) {
    EXPECT_NE(analysis.find(part), std::string::npos) << part;
  }
  EXPECT_NE(analysis.find("<EndTime>" + std::to_string(kBegin + 180) + "</EndTime>"), std::string::npos);
}

}  // namespace
