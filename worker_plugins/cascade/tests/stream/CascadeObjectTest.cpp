// The plug-in object against the cascade gateway's stand-in and the media
// server: logins, the live stream, PTZ records as the gateway receives them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "CHollimere.h"
#include "VideoWindow.h"
#include "XdoTool.h"
#include "CWEMBARConnectMgr.h"
#include "stovrin/stovrin.h"
#include "testbed/CascadeGatewayServer.h"
#include "testbed_media/MediaServer.h"

namespace {

std::atomic<int> g_media{0};
std::atomic<int> g_realplay{0};
std::mutex g_noticeLock;
std::vector<std::pair<int, int>> g_notices;
PTZ_RESULT_INFO g_ptz;

void OnData(int type, const void*, int length, int) {
  if (type == PLUGIN_DATA_MEDIA && length > 0) ++g_media;
}

void OnMsg(int msg, int param, const char* data, int) {
  if (msg == PLUGIN_MSG_REALPLAY_REQUEST) ++g_realplay;
  if (msg == PLUGIN_MSG_GATEWAY_NOTICE7 || msg == PLUGIN_MSG_GATEWAY_NOTICE27) {
    std::lock_guard<std::mutex> hold(g_noticeLock);
    g_notices.emplace_back(msg, param);
  }
  if (msg == PLUGIN_MSG_PTZ_RESULT) std::memcpy(&g_ptz, data, sizeof g_ptz);
}

bool WaitUntil(const std::function<bool()>& ready, int ms = 20000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class CascadeObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string registry =
        (std::filesystem::temp_directory_path() / ("hollimere_reg_" + std::to_string(getpid()))).string();
    std::ofstream(registry).close();
    setenv("KAVREL_REGISTRY", registry.c_str(), 1);
    ASSERT_TRUE(media_.Start(0));
    ASSERT_TRUE(gateway_.Start());
    CWEMBARConnectMgr::GetInstance();
    g_media = 0;
    g_realplay = 0;
  }
  void TearDown() override {
    CWEMBARConnectMgr::GetInstance()->DisConnectToWembar();
    CWEMBARConnectMgr::DestroyInstance();
  }

  REALPLAY_CAMERA_INFO Camera(int port) {
    REALPLAY_CAMERA_INFO info;
    std::strcpy(info.indexCode, "casc-7");
    std::strcpy(info.serviceAddress, "192.0.2.1");  // the platform: not the gateway
    info.servicePort = 80;
    info.streamExt.value0 = 1;
    std::strcpy(info.streamExt.text, "127.0.0.1");
    info.streamExt.value36 = port;
    info.streamExt.value44 = 1;
    return info;
  }

  testbed::MediaServer media_;
  testbed::CascadeGatewayServer gateway_{[this](const std::string& index) { return media_.Url("/casc/" + index); }};
};

}  // namespace

TEST_F(CascadeObjectTest, ALiveStartThroughTheHandedOverGatewayDeliversTheStream) {
  CHollimere object;
  object.Fun_SetDataCallBack(OnData, 1);
  object.Fun_SetMsgCallBack(OnMsg, 1);
  REALPLAY_CAMERA_INFO info = Camera(gateway_.Port());
  ASSERT_EQ(object.Fun_PlayReal_StartPlay(&info), 0);
  EXPECT_EQ(g_realplay.load(), 1);
  EXPECT_TRUE(WaitUntil([] { return g_media.load() > 20; }));
  EXPECT_EQ(gateway_.Logins(), 1);
  EXPECT_EQ(gateway_.ActiveStreams(), 1);
  const auto requests = gateway_.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[0], "LOGIN 11111111100000001 V1.0.0 0001");
  EXPECT_EQ(requests[1].rfind("REAL casc-7 0 0 310", 0), 0u) << requests[1];

  // A second start of another object on the same gateway shares the login.
  CHollimere other;
  REALPLAY_CAMERA_INFO again = Camera(gateway_.Port());
  again.value144 = 1;
  ASSERT_EQ(other.Fun_PlayReal_StartPlay(&again), 0);
  EXPECT_EQ(gateway_.Logins(), 1);
  EXPECT_EQ(gateway_.Requests().back().rfind("REAL casc-7 1 0 310", 0), 0u);
  EXPECT_EQ(object.Fun_PlayReal_StopPlay(), 0);
  EXPECT_TRUE(gateway_.WaitFor([&] { return gateway_.ActiveStreams() == 1; }, 5000));
}

TEST_F(CascadeObjectTest, PtzAndZoomReachTheGatewayByteForByte) {
  CHollimere object;
  object.Fun_SetMsgCallBack(OnMsg, 1);
  PTZ_CMD_INFO cmd;
  EXPECT_EQ(object.Fun_PtzCtrl(&cmd), -1);  // no stream yet
  REALPLAY_CAMERA_INFO info = Camera(gateway_.Port());
  ASSERT_EQ(object.Fun_PlayReal_StartPlay(&info), 0);

  const struct {
    int command, action, preset, speed;
    const char* text;
    int reported;
    const char* description;
  } cases[] = {
      {29, 1, -1, 5, "gate", -29, "gate"},
      {21, 1, -1, 4, "gate", 21, "gate"},
      {8, 0, 5, 3, "door", 8, "[door]预置点5"},
  };
  for (const auto& c : cases) {
    cmd.command = c.command;
    cmd.action = c.action;
    cmd.param = c.preset;
    cmd.speed = c.speed;
    std::strcpy(cmd.cameraName, c.text);
    ASSERT_EQ(object.Fun_PtzCtrl(&cmd), 0) << c.command;
    CASC_PTZ_CTRL expected;
    std::strcpy(expected.indexCode, "casc-7");
    std::memset(expected.indexCode + 7, 0, sizeof expected.indexCode - 7);
    expected.command = c.command;
    expected.action = c.action;
    expected.speed = c.speed;
    if (c.preset != -1) expected.preset = c.preset;
    const auto records = gateway_.PtzRecords();
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records.back().size(), sizeof expected);
    EXPECT_EQ(std::memcmp(records.back().data(), &expected, sizeof expected), 0) << c.command;
    EXPECT_EQ(g_ptz.command, c.reported);
    EXPECT_STREQ(g_ptz.description, c.description);
    EXPECT_STREQ(g_ptz.cameraIndexCode, "casc-7");
  }

  ZOOM3D_RECT zoom{{10, 20, 110, 220}, 7};
  ASSERT_EQ(object.Fun_3DZoom(&zoom), 0);
  CASC_PTZ_CTRL expected;
  std::memset(expected.indexCode, 0, sizeof expected.indexCode);
  std::strcpy(expected.indexCode, "casc-7");
  expected.command = 99;
  expected.action = 0;
  expected.speed = 7;
  expected.startX = 10;
  expected.startY = 20;
  expected.endX = 110;
  expected.endY = 220;
  const auto records = gateway_.PtzRecords();
  EXPECT_EQ(std::memcmp(records.back().data(), &expected, sizeof expected), 0);
}

TEST_F(CascadeObjectTest, GatewayMessagesOfALiveStreamReachTheHostWhileTheObjectLives) {
  {
    std::lock_guard<std::mutex> hold(g_noticeLock);
    g_notices.clear();
  }
  auto* object = new CHollimere();
  object->Fun_SetMsgCallBack(OnMsg, 1);
  REALPLAY_CAMERA_INFO info = Camera(gateway_.Port());
  ASSERT_EQ(object->Fun_PlayReal_StartPlay(&info), 0);
  gateway_.Notify(7, 12);
  gateway_.Notify(5, 1);  // another kind: not passed on
  gateway_.Notify(27, 3);
  const auto seen = [] {
    std::lock_guard<std::mutex> hold(g_noticeLock);
    return g_notices;
  };
  ASSERT_TRUE(WaitUntil([&] { return seen().size() == 2; }));
  EXPECT_EQ(seen()[0], std::make_pair(static_cast<int>(PLUGIN_MSG_GATEWAY_NOTICE7), 12));
  EXPECT_EQ(seen()[1], std::make_pair(static_cast<int>(PLUGIN_MSG_GATEWAY_NOTICE27), 3));
  delete object;
  // After the object is gone a message reaches nobody.
  gateway_.Notify(7, 13);
  CHollimere probe;  // a later request on the same login still gets answers
  REALPLAY_CAMERA_INFO again = Camera(gateway_.Port());
  ASSERT_EQ(probe.Fun_PlayReal_StartPlay(&again), 0);
  EXPECT_EQ(seen().size(), 2u);
}

TEST_F(CascadeObjectTest, ARefusedLoginOrAMissingGatewayGives13000) {
  gateway_.RefuseLogins(401);
  CHollimere object;
  REALPLAY_CAMERA_INFO info = Camera(gateway_.Port());
  EXPECT_EQ(object.Fun_PlayReal_StartPlay(&info), PLUGIN_ERR_CASCADE_CONNECT);
  info.streamExt.value44 = 0;  // not in force: the record's own address, where no gateway listens
  info.servicePort = 0;
  EXPECT_EQ(object.Fun_PlayReal_StartPlay(&info), PLUGIN_ERR_CASCADE_CONNECT);
  EXPECT_EQ(gateway_.Logins(), 0);
}

TEST_F(CascadeObjectTest, FreeingTheObjectWhileTheStreamDeliversIsClean) {
  for (int round = 0; round < 3; ++round) {
    auto* object = new CHollimere();
    object->Fun_SetDataCallBack(OnData, round);
    REALPLAY_CAMERA_INFO info = Camera(gateway_.Port());
    const int before = g_media.load();
    ASSERT_EQ(object->Fun_PlayReal_StartPlay(&info), 0);
    ASSERT_TRUE(WaitUntil([&] { return g_media.load() > before + 5; }));
    delete object;
  }
  EXPECT_TRUE(gateway_.WaitFor([&] { return gateway_.ActiveStreams() == 0; }, 5000));
  // Shutting the library down more often than it was started is harmless.
  EXPECT_EQ(CASC_Destroy(), 0);
  EXPECT_EQ(CASC_Destroy(), 0);
  CASC_Init();
}

// Local recording writes the stream's media as it came; a picture needs a
// stream the library draws itself (the worker takes those of the streams it
// decodes).
TEST_F(CascadeObjectTest, LocalRecordingWritesTheStreamIntoAFile) {
  CHollimere object;
  const std::string clip = (std::filesystem::temp_directory_path() / ("hollimere_clip_" + std::to_string(getpid()) + ".ts")).string();
  EXPECT_EQ(object.Fun_Record(clip.c_str()), 0);  // no stream: nothing
  EXPECT_EQ(object.Fun_DecodeSnap(const_cast<char*>("/tmp/none.jpg")), 0);
  EXPECT_FALSE(std::filesystem::exists(clip));
  object.Fun_SetDataCallBack(OnData, 1);
  REALPLAY_CAMERA_INFO info = Camera(gateway_.Port());
  ASSERT_EQ(object.Fun_PlayReal_StartPlay(&info), 0);
  ASSERT_EQ(object.Fun_Record(clip.c_str()), 0);
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(clip) && std::filesystem::file_size(clip) > 50000; }));
  EXPECT_EQ(object.Fun_Record(nullptr), 0);
  EXPECT_EQ(object.Fun_Record(nullptr), CASC_ERR_STREAM);  // not recording any more
  const auto size = std::filesystem::file_size(clip);
  std::ifstream in(clip, std::ios::binary);
  EXPECT_EQ(in.get(), 0x47);  // an MPEG-TS packet
  EXPECT_EQ(RunTool("ffprobe -v error -show_entries format=format_name:stream=codec_name -of csv=p=0 '" + clip + "'")
                .substr(0, 5),
            "h264\n");
  EXPECT_TRUE(WaitUntil([] { return g_media.load() > 40; }));
  EXPECT_EQ(std::filesystem::file_size(clip), size);
  EXPECT_EQ(object.Fun_DecodeSnap(const_cast<char*>("/tmp/none.jpg")), CASC_ERR_STREAM);
  std::filesystem::remove(clip);
}
