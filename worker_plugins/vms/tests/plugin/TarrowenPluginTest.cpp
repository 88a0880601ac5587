// The plug-in as the worker sees it: loaded by name, bound by ordinal,
// driven through its object against the testbed's video-management
// service, media server and access gateway.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <filesystem>
#include <fstream>
#include <thread>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plugin/ClientPlugIn.h"
#include "soaptestbed/SearchServer.h"
#include "testbed/LivePlatform.h"
#include "winapi/exports.h"
#include "winapi/Resource.h"
#include "winapi/registry.h"
#include "winapi/winuser.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// What the host callbacks of the object saw.
struct Seen {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> messages;
  std::vector<int> messageParams;
  std::vector<PTZ_RESULT_INFO> ptz;
  std::vector<CRUISE_RESULT_INFO> cruise;
  std::vector<PLAYBACK_SEGMENT_INFO> segments;
  std::string locationList;
  std::vector<int> startTimes;  // what 1003 pointed at
  FILE* sink = nullptr;         // not null: media blocks are written here
  int mediaBlocks = 0;
  int tsBlocks = 0;  // blocks that start with the MPEG-TS sync byte: RTP headers removed
  int notices = 0;

  void Clear() {
    messages.clear();
    messageParams.clear();
    ptz.clear();
    cruise.clear();
    segments.clear();
    locationList.clear();
    startTimes.clear();
    mediaBlocks = tsBlocks = notices = 0;
  }

  template <typename P>
  bool WaitFor(P done) {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, 30s, done);
  }
};

Seen g_seen;

void OnMsg(int msg, int param, const char* data, int) {
  std::lock_guard<std::mutex> hold(g_seen.lock);
  g_seen.messages.push_back(msg);
  g_seen.messageParams.push_back(param);
  if (msg == PLUGIN_MSG_PTZ_RESULT) g_seen.ptz.push_back(*reinterpret_cast<const PTZ_RESULT_INFO*>(data));
  if (msg == PLUGIN_MSG_CRUISE_RESULT) g_seen.cruise.push_back(*reinterpret_cast<const CRUISE_RESULT_INFO*>(data));
  if (msg == PLUGIN_MSG_SEGMENT) g_seen.segments.push_back(*reinterpret_cast<const PLAYBACK_SEGMENT_INFO*>(data));
  if (msg == PLUGIN_MSG_LOCATIONS && data != nullptr) g_seen.locationList = data;
  if (msg == PLUGIN_MSG_PLAYBACK_START && data != nullptr) g_seen.startTimes.push_back(*reinterpret_cast<const int*>(data));
  g_seen.changed.notify_all();
}

void OnData(int type, const void* data, int len, int) {
  std::lock_guard<std::mutex> hold(g_seen.lock);
  if (type == PLUGIN_DATA_MEDIA) {
    ++g_seen.mediaBlocks;
    if (len > 0 && *static_cast<const unsigned char*>(data) == 0x47) ++g_seen.tsBlocks;
    if (g_seen.sink != nullptr) std::fwrite(data, 1, static_cast<size_t>(len), g_seen.sink);
  }
  if (type == PLUGIN_DATA_NOTICE) ++g_seen.notices;
  g_seen.changed.notify_all();
}

int g_hostTime = 0;  // 0: the host has no play time

void HostTime(int* valid, int* time) {
  *valid = g_hostTime != 0 ? 1 : 0;
  *time = g_hostTime;
}

void SetSetting(const char* name, const std::string& value) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kavrel\\Tarrowen", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

using testbed::LIVE_CAMERA;

class TarrowenPluginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("tarrowen-" + std::to_string(getpid()));
    fs::create_directories(root_);
    setenv("KAVREL_REGISTRY", (root_ / "registry").c_str(), 1);
    // The clipboard of the tool tests is this run's own, not the desktop's.
    unsetenv("DISPLAY");
    setenv("KAVREL_WINAPI_DIR", (root_ / "winapi").c_str(), 1);
    SetSetting("GatewayUser", testbed::LivePlatform::kGatewayUser);
    SetSetting("GatewayPassword", testbed::LivePlatform::kGatewayPassword);
    SetSetting("NoticeWaitMs", "1500");
    module_ = dlopen("libTarrowen.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    get_ = reinterpret_cast<GetClientPlugInInstanceFn>(KavrelFindOrdinal(module_, PLUGIN_ORDINAL_GET_INSTANCE));
    free_ = reinterpret_cast<FreeClientPlugInInstanceFn>(KavrelFindOrdinal(module_, PLUGIN_ORDINAL_FREE_INSTANCE));
    auto init = reinterpret_cast<InitPluginFn>(KavrelFindOrdinal(module_, PLUGIN_ORDINAL_INIT_PLUGIN));
    ASSERT_NE(init, nullptr);
    ASSERT_EQ(init(), 0);
  }
  static void TearDownTestSuite() {
    auto fini = reinterpret_cast<FreePluginFn>(KavrelFindOrdinal(module_, PLUGIN_ORDINAL_FREE_PLUGIN));
    EXPECT_EQ(fini(), 0);
    dlclose(module_);
    fs::remove_all(root_);
  }

  void SetUp() override {
    std::lock_guard<std::mutex> hold(g_seen.lock);
    g_seen.Clear();
  }
  void TearDown() override {
    if (object_ != nullptr) free_(object_);
    object_ = nullptr;
  }

  void Answer(const LIVE_CAMERA& c) { bed_.Answer(c); }

  int Start(REALPLAY_CAMERA_INFO& info) {
    object_ = get_(0);
    object_->Fun_SetMsgCallBack(OnMsg, 7);
    object_->Fun_SetDataCallBack(OnData, 7);
    object_->Fun_SetPlayTimeCallBack(nullptr);
    object_->Fun_SetDebugWnd(0);
    std::strcpy(info.indexCode, "cam-1");
    std::strcpy(info.serviceAddress, "127.0.0.1");
    info.servicePort = service_.Port();
    std::strcpy(info.domainCode, "5");
    return object_->Fun_PlayReal_StartPlay(&info);
  }

  static inline fs::path root_;
  static inline void* module_ = nullptr;
  static inline GetClientPlugInInstanceFn get_ = nullptr;
  static inline FreeClientPlugInInstanceFn free_ = nullptr;
  testbed::LivePlatform bed_;
  soaptestbed::GemmrothServer& service_ = bed_.service;
  testbed::MediaServer& media_ = bed_.media;
  testbed::AccessGatewayServer& gateway_ = bed_.gateway;
  CClient_Interface* object_ = nullptr;
};

TEST_F(TarrowenPluginTest, LiveViewThroughTheMediaServersOverBothTransports) {
  for (int protocol : {0, 1}) {
    Answer(LIVE_CAMERA{.udp = protocol == 1});
    REALPLAY_CAMERA_INFO info;
    ASSERT_EQ(Start(info), 0) << protocol;
    ASSERT_TRUE(g_seen.WaitFor([] { return g_seen.tsBlocks >= 20; })) << protocol;
    {
      std::lock_guard<std::mutex> hold(g_seen.lock);
      // The RTP headers are stripped from the first block on.
      EXPECT_EQ(g_seen.tsBlocks, g_seen.mediaBlocks);
      ASSERT_GE(g_seen.messages.size(), 2u);
      EXPECT_EQ(g_seen.messages[0], PLUGIN_MSG_DEVICE_TYPE);
      EXPECT_EQ(g_seen.messageParams[0], 100);
      EXPECT_EQ(g_seen.messages[1], PLUGIN_MSG_REALPLAY_REQUEST);
    }
    // The relay URL reached the server as built, "://" and query included.
    const auto requests = media_.Requests();
    ASSERT_FALSE(requests.empty());
    const std::string expected = "/yorlin://127.0.0.1:" + std::to_string(gateway_.Port()) + ":cam-1:0:MAIN:" +
                                 (protocol == 0 ? "TCP" : "UDP") + "?cnid=5&pnid=1&auth=50";
    bool found = false;
    for (const auto& request : requests) found = found || request.find(expected) != std::string::npos;
    EXPECT_TRUE(found) << requests.back();
    EXPECT_EQ(object_->Fun_PlayReal_StopPlay(), 0);
    EXPECT_TRUE(media_.WaitTeardowns(protocol + 1, 20s));
    free_(object_);
    object_ = nullptr;
    std::lock_guard<std::mutex> hold(g_seen.lock);
    g_seen.mediaBlocks = g_seen.tsBlocks = 0;
    g_seen.messages.clear();
    g_seen.messageParams.clear();
  }
}

TEST_F(TarrowenPluginTest, ServiceAnswersAndCascadeHandOver) {
  // No service at all.
  REALPLAY_CAMERA_INFO none;
  object_ = get_(0);
  std::strcpy(none.serviceAddress, "127.0.0.1");
  none.servicePort = 1;
  EXPECT_EQ(object_->Fun_PlayReal_StartPlay(&none), PLUGIN_ERR_NO_REALPLAY_ANSWER);
  free_(object_);
  object_ = nullptr;

  service_.SetResult(std::string("not a document"));
  REALPLAY_CAMERA_INFO bad;
  EXPECT_EQ(Start(bad), PLUGIN_ERR_BAD_REALPLAY_ANSWER);
  free_(object_);
  object_ = nullptr;

  Answer(LIVE_CAMERA{.deviceType = 98001, .cascadeId = 0});
  REALPLAY_CAMERA_INFO info;
  EXPECT_EQ(Start(info), PLUGIN_ERR_CASCADE);
  EXPECT_EQ(info.streamExt.value0, 1);
  EXPECT_STREQ(info.streamExt.text, "192.0.2.7");
  EXPECT_EQ(info.streamExt.value36, 7100);
  EXPECT_EQ(info.streamExt.value44, 1);
  EXPECT_EQ(info.gateway.value0, 0);
  EXPECT_EQ(info.gateway.value40, 7100);
  EXPECT_STREQ(info.gateway.text44, "192.0.2.7");
  EXPECT_EQ(info.gateway.value76, 98001);
  EXPECT_STREQ(info.gateway.text84, "dev-1");
  // No stream was opened, and the device type was told first.
  EXPECT_EQ(media_.SessionCount(), 0);
  EXPECT_TRUE(gateway_.Streams().empty());
  std::lock_guard<std::mutex> hold(g_seen.lock);
  ASSERT_EQ(g_seen.messages.size(), 1u);
  EXPECT_EQ(g_seen.messages[0], PLUGIN_MSG_DEVICE_TYPE);
}

TEST_F(TarrowenPluginTest, AStreamLostMidWayIsANotice) {
  for (bool viaMediaServer : {false, true}) {  // the gateway relays the media server: killed last
    Answer(LIVE_CAMERA{.viaMediaServer = viaMediaServer});
    REALPLAY_CAMERA_INFO info;
    ASSERT_EQ(Start(info), 0);
    ASSERT_TRUE(g_seen.WaitFor([] { return g_seen.tsBlocks >= 5; }));
    if (viaMediaServer) {
      media_.Kill();
    } else {
      gateway_.CutStreams();
    }
    ASSERT_TRUE(g_seen.WaitFor([] { return g_seen.notices >= 1; })) << viaMediaServer;
    std::lock_guard<std::mutex> hold(g_seen.lock);
    EXPECT_NE(std::find(g_seen.messages.begin(), g_seen.messages.end(), PLUGIN_MSG_STREAM_NOTICE), g_seen.messages.end());
    g_seen.Clear();
    free_(object_);
    object_ = nullptr;
  }
}

TEST_F(TarrowenPluginTest, AnUnreachableCameraFailsTheStart) {
  Answer(LIVE_CAMERA{.mediaPort = 1});
  REALPLAY_CAMERA_INFO info;
  EXPECT_EQ(Start(info), PLUGIN_ERR_STREAM_START);
}

TEST_F(TarrowenPluginTest, LiveViewThroughTheAccessGatewayWithThePreviewNotice) {
  using Preview = testbed::AccessGatewayServer::Preview;
  const struct {
    const char* name;
    int deviceType;
    Preview preview;
    int result;
  } cases[] = {
      {"no notice", 100, Preview::Status201, 0},
      {"granted", 10060, Preview::Status200, 0},
      {"length past the bytes", 10060, Preview::LongLength, 0},
      {"refused", 10060, Preview::Status201, PLUGIN_ERR_STREAM_START},
      {"other status", 10060, Preview::Status400, 400},
      {"no magic", 10060, Preview::NoMagic, PLUGIN_ERR_NO_MAGIC},
      {"silence", 10060, Preview::Silence, PLUGIN_ERR_SESSION},
  };
  for (const auto& c : cases) {
    gateway_.SetPreview(c.preview);
    Answer(LIVE_CAMERA{.deviceType = c.deviceType, .viaMediaServer = false});
    REALPLAY_CAMERA_INFO info;
    const size_t noticesBefore = gateway_.Notices().size();
    const size_t streamsBefore = gateway_.Streams().size();
    EXPECT_EQ(Start(info), c.result) << c.name;
    EXPECT_EQ(gateway_.Notices().size(), noticesBefore + (c.deviceType == 10060 ? 1 : 0)) << c.name;
    if (c.result == 0) {
      ASSERT_TRUE(g_seen.WaitFor([] { return g_seen.tsBlocks >= 10; })) << c.name;
      EXPECT_EQ(gateway_.Streams().back().camera, "cam-1");
      EXPECT_EQ(gateway_.Streams().back().transport, 1);
      EXPECT_EQ(object_->Fun_PlayReal_StopPlay(), 0);
      // A granted preview is ended with the stop notice.
      if (c.deviceType == 10060) {
        EXPECT_TRUE(gateway_.WaitFor(
            [&] { return gateway_.Notices().back().find("<IsEnable>0</IsEnable>") != std::string::npos; }, 20000))
            << c.name;
      }
      EXPECT_TRUE(gateway_.WaitFor([&] { return gateway_.ActiveStreams() == 0; }, 20000)) << c.name;
    } else {
      EXPECT_EQ(gateway_.Streams().size(), streamsBefore) << c.name;
    }
    free_(object_);
    object_ = nullptr;
    std::lock_guard<std::mutex> hold(g_seen.lock);
    g_seen.mediaBlocks = g_seen.tsBlocks = 0;
  }
  const std::string first = gateway_.Notices()[0];
  EXPECT_EQ(first.rfind("<?xml version=\"1.0\"encoding=\"UTF-8\"?><Message><DevId />", 0), 0u) << first;
  EXPECT_NE(first.find("<DevIndexCode>dev-1</DevIndexCode>"), std::string::npos);
  EXPECT_NE(first.find("<Command>NOTICEPREVIEW</Command>"), std::string::npos);
  EXPECT_NE(first.find("<IsEnable>1</IsEnable>"), std::string::npos);
}

TEST_F(TarrowenPluginTest, AGatewayThatRefusesTheLogin) {
  gateway_.SetCredentials(testbed::LivePlatform::kGatewayUser, "other");
  Answer(LIVE_CAMERA{.viaMediaServer = false});
  REALPLAY_CAMERA_INFO info;
  EXPECT_EQ(Start(info), PLUGIN_ERR_GATEWAY_LOGIN);
  PTZ_CMD_INFO ptz;
  EXPECT_EQ(object_->Fun_PtzCtrl(&ptz), PLUGIN_ERR_GATEWAY_LOGIN);
}

TEST_F(TarrowenPluginTest, PtzAndCruiseReachTheGatewayAndComeBackAsMessages) {
  Answer(LIVE_CAMERA{.viaMediaServer = false});
  REALPLAY_CAMERA_INFO info;
  ASSERT_EQ(Start(info), 0);
  EXPECT_EQ(object_->Fun_PlayReal_StopPlay(), 0);  // PTZ keeps working on a stopped window

  PTZ_CMD_INFO ptz;
  ptz.command = -21;
  ptz.action = 1;
  ptz.param = 3;
  ptz.speed = 0;
  std::strcpy(ptz.cameraName, "gate");
  EXPECT_EQ(object_->Fun_PtzCtrl(&ptz), 0);
  ptz.command = 8;
  ptz.action = 0;
  EXPECT_EQ(object_->Fun_PtzCtrl(&ptz), 0);
  gateway_.SetPtzError(1203);
  EXPECT_EQ(object_->Fun_PtzCtrl(&ptz), -1);
  ZOOM3D_RECT zoom{{10, 20, 30, 40}, 6};
  EXPECT_EQ(object_->Fun_3DZoom(&zoom), -1);

  const auto calls = gateway_.PtzCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_STREQ(calls[0].cameraIndexCode, "cam-1");
  EXPECT_EQ(calls[0].command, 21);
  EXPECT_EQ(calls[0].stopFlag, 1);
  EXPECT_EQ(calls[0].param, 3);
  EXPECT_EQ(calls[3].command, 99);
  EXPECT_EQ(calls[3].speed, 6);
  EXPECT_EQ(calls[3].zoomValue, 50);
  EXPECT_EQ(calls[3].rect[2], 30);
  {
    std::lock_guard<std::mutex> hold(g_seen.lock);
    ASSERT_EQ(g_seen.ptz.size(), 4u);
    EXPECT_EQ(g_seen.ptz[0].command, -21);  // the end of a continuous zoom at speed 0
    EXPECT_EQ(g_seen.ptz[1].command, 8);
    EXPECT_EQ(std::string(g_seen.ptz[1].description), "[gate]\xd4\xa4\xd6\xc3\xb5\xe3" "3");  // "[gate]预置点3" in GBK
    EXPECT_EQ(g_seen.ptz[2].path, 11600);
    EXPECT_EQ(g_seen.ptz[3].path, 11600);
  }

  gateway_.SetPtzError(0);
  CRUISE_PATH_INFO path;
  path.routeNumber = 2;
  path.pointCount = 100000;  // more than the record holds: clamped
  for (int i = 0; i < CRUISE_POINT_MAX; ++i) path.points[i] = PTZ_POINT{i + 1, 5, 3, 0};
  EXPECT_EQ(object_->Fun_SetCruise(&path), 0);
  ASSERT_EQ(gateway_.CruiseWrites().size(), 1u);
  EXPECT_EQ(gateway_.CruiseWrites()[0].pointCount, CRUISE_POINT_MAX);
  EXPECT_EQ(gateway_.CruiseWrites()[0].command, 30);
  EXPECT_EQ(gateway_.CruiseWrites()[0].points[255].value[0], 256);
  CRUISE_QUERY_PARAM query;
  query.routeNumber = 2;
  EXPECT_EQ(object_->Fun_GetCruise(&query), 0);
  std::lock_guard<std::mutex> hold(g_seen.lock);
  ASSERT_EQ(g_seen.cruise.size(), 1u);
  EXPECT_EQ(g_seen.cruise[0].pointCount, CRUISE_POINT_MAX);
  EXPECT_EQ(g_seen.cruise[0].points[1].preset, 2);
  EXPECT_EQ(g_seen.cruise[0].points[1].reserved, 0);
}

TEST_F(TarrowenPluginTest, FailedCruiseCallsAreReportedAsFailures) {
  Answer(LIVE_CAMERA{.viaMediaServer = false});
  REALPLAY_CAMERA_INFO info;
  ASSERT_EQ(Start(info), 0);
  gateway_.SetPtzError(1203);
  CRUISE_PATH_INFO path;
  path.pointCount = 1;
  EXPECT_EQ(object_->Fun_SetCruise(&path), -1);
  CRUISE_QUERY_PARAM query;
  EXPECT_EQ(object_->Fun_GetCruise(&query), -1);
  std::lock_guard<std::mutex> hold(g_seen.lock);
  ASSERT_EQ(g_seen.cruise.size(), 1u);  // the write sends no message; the read reports its failure
  EXPECT_EQ(g_seen.cruise[0].pointCount, -1);
  // "获取巡航路径失败, error[1203]" in GBK: a read, not a write.
  EXPECT_EQ(std::string(g_seen.cruise[0].text), "\xbb\xf1\xc8\xa1\xd1\xb2\xba\xbd\xc2\xb7\xbe\xb6\xca\xa7\xb0\xdc, error[1203]");
}

TEST_F(TarrowenPluginTest, SlotsWithoutALiveView) {
  object_ = get_(0);
  PTZ_CMD_INFO ptz;
  CRUISE_QUERY_PARAM query;
  CRUISE_PATH_INFO path;
  ZOOM3D_RECT zoom;
  EXPECT_EQ(object_->Fun_Reserved1(), 0);
  EXPECT_EQ(object_->Fun_Reserved2(), 0);
  EXPECT_EQ(object_->Fun_PlayReal_StopPlay(), 0);
  EXPECT_EQ(object_->Fun_PtzCtrl(&ptz), -1);
  EXPECT_EQ(object_->Fun_GetCruise(&query), -1);
  EXPECT_EQ(object_->Fun_SetCruise(&path), -1);
  EXPECT_EQ(object_->Fun_3DZoom(&zoom), -1);
  EXPECT_EQ(object_->Fun_DecodeSnap(nullptr), 0);
  EXPECT_EQ(object_->Fun_Record(nullptr), 0);
  EXPECT_EQ(object_->Fun_PlayBack_StartQuery(nullptr), PLUGIN_ERR_NULL_RECORD);
  free_(nullptr);
}

// The playback parameters of "cam-1": its recordings are searched at the
// record server `port`; a cascade id of 0 or more hands it over.
std::string PlayBackParam(int port, int cascadeId = -1) {
  return "<Root><Camera><Id>1</Id><IndexCode>cam-1</IndexCode><DetailDevType>100</DetailDevType></Camera>"
         "<Query><ZoneId>5</ZoneId><Drumtal ip=\"127.0.0.1\" port=\"" +
         std::to_string(port) + "\"/></Query><Cascade><Id>" + std::to_string(cascadeId) +
         "</Id><Addr ip=\"192.0.2.7\" port=\"7100\"/></Cascade></Root>";
}

class TarrowenQueryTest : public TarrowenPluginTest {
 protected:
  // action: what the query goes on with (9: nothing, as an unknown action).
  int Query(const char* locations, int port = 0, int action = 9, int begin = kBegin) {
    object_ = get_(0);
    object_->Fun_SetMsgCallBack(OnMsg, 7);
    object_->Fun_SetDataCallBack(OnData, 7);
    object_->Fun_SetPlayTimeCallBack(nullptr);
    info.beginTime = begin;
    info.endTime = kBegin + 3600;
    info.requestType = action;
    std::strcpy(info.recordLocation, locations);
    std::strcpy(info.indexCode, "cam-1");
    std::strcpy(info.serviceAddress, "127.0.0.1");
    info.servicePort = port != 0 ? port : service_.Port();
    std::strcpy(info.domainCode, "5");
    const int result = object_->Fun_PlayBack_StartQuery(&info);
    last_ = info;
    info = PLAYBACK_CAMERA_INFO();
    return result;
  }

  PLAYBACK_CAMERA_INFO info;  // the next query's request, beyond what Query sets

  static constexpr int kBegin = 1700000000;
  soaptestbed::SearchServer search_;
  PLAYBACK_CAMERA_INFO last_;
};

TEST_F(TarrowenQueryTest, RecordingsAreReportedByLocation) {
  ASSERT_TRUE(search_.Start());
  service_.SetResult(PlayBackParam(search_.Port()));
  search_.SetResult(soaptestbed::RecordList("127.0.0.1", media_.Port(), "cam-1", kBegin, 3));
  struct Case {
    const char* locations;
    std::vector<int> groups;  // location of each reported segment
    const char* list;         // the 1009 text, empty when not sent
    int chosen;
  } cases[] = {
      {"2", {1, 1, 1}, "", 1},
      {"1", {2, 2, 2}, "", 2},
      {"35", {0, 0, 0}, "", 0},
      {"12", {1, 1, 1, 2, 2, 2}, "12", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locations);
    g_seen.Clear();
    // An unknown action after the query: the findings stand.
    EXPECT_EQ(Query(c.locations), PLUGIN_ERR_STATE);
    std::lock_guard<std::mutex> hold(g_seen.lock);
    std::vector<int> groups;
    for (const auto& segment : g_seen.segments) groups.push_back(segment.location);
    EXPECT_EQ(groups, c.groups);
    ASSERT_FALSE(g_seen.segments.empty());
    EXPECT_EQ(g_seen.segments[0].begin, kBegin);
    EXPECT_EQ(g_seen.segments[0].end, kBegin + 60);
    EXPECT_EQ(g_seen.locationList, c.list);
    ASSERT_FALSE(g_seen.messages.empty());
    EXPECT_EQ(g_seen.messages.front(), PLUGIN_MSG_DEVICE_TYPE);
    EXPECT_EQ(g_seen.messages.back(), PLUGIN_MSG_LOCATION);
    EXPECT_EQ(g_seen.messageParams.back(), c.chosen);
    free_(object_);
    object_ = nullptr;
  }
  // The query carried the span asked for.
  EXPECT_NE(search_.LastBody().find("<search:endTime>2023-11-14T23:13:20Z<"), std::string::npos) << search_.LastBody();
}

TEST_F(TarrowenQueryTest, ErrorsOfTheQuery) {
  ASSERT_TRUE(search_.Start());
  search_.SetResult(std::string("<QueryResult><SegmentList/></QueryResult>"));
  struct Case {
    const char* name;
    std::optional<std::string> service;
    int servicePort;  // 0: the testbed's
    int result;
  } cases[] = {
      {"no service", std::nullopt, 1, PLUGIN_ERR_NO_PLAYBACK_ANSWER},
      {"not a document", std::string("not a document"), 0, PLUGIN_ERR_NOTICE_CONNECT},
      {"empty record server address", std::string("<R><Camera/><Query><Drumtal ip=\"\"/></Query></R>"), 0,
       PLUGIN_ERR_NOTICE_CONNECT},
      {"no recordings", PlayBackParam(search_.Port()), 0, PLUGIN_ERR_NO_RECORDING},
      {"no location answers", PlayBackParam(1), 0, PLUGIN_ERR_NO_LOCATION},
      {"cascade", PlayBackParam(search_.Port(), 0), 0, PLUGIN_ERR_CASCADE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen.Clear();
    if (c.service) service_.SetResult(*c.service);
    EXPECT_EQ(Query("", c.servicePort), c.result);
    free_(object_);
    object_ = nullptr;
  }
  // The hand-over block of the cascade camera.
  EXPECT_EQ(last_.streamExt.value0, 1);
  EXPECT_STREQ(last_.streamExt.text, "192.0.2.7");
  EXPECT_EQ(last_.streamExt.value36, 7100);
  EXPECT_EQ(last_.streamExt.value44, 1);
  std::lock_guard<std::mutex> hold(g_seen.lock);
  EXPECT_TRUE(g_seen.segments.empty());
}


// Local time as the tools' texts carry it.
std::string ToolTime(time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
  return text;
}

// "YYYYMMDDThhmmssZ" of a time, as the recording URLs carry it.
std::string Utc(time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

// Playback and download against a media server that serves recordings by
// time: the requests it received show what the plug-in asked for.
class TarrowenPlayBackTest : public TarrowenQueryTest {
 protected:
  void SetUp() override {
    TarrowenQueryTest::SetUp();
    testbed::MediaServer::Options options;
    options.width = 320;
    options.height = 180;
    options.recordings = true;
    recordings_ = std::make_unique<testbed::MediaServer>(options);
    ASSERT_TRUE(recordings_->Start(0));
    ASSERT_TRUE(search_.Start());
    service_.SetResult(PlayBackParam(search_.Port()));
    search_.SetResult(soaptestbed::RecordList("127.0.0.1", recordings_->Port(), "cam-1", kBegin, 3));
  }
  void TearDown() override {
    TarrowenQueryTest::TearDown();
    recordings_.reset();
  }

  // PLAY requests so far, and the ones that carry `part`.
  std::vector<std::string> Plays(const std::string& part = "") const {
    std::vector<std::string> out;
    for (const std::string& r : recordings_->Requests())
      if (r.rfind("PLAY ", 0) == 0 && r.find(part) != std::string::npos) out.push_back(r);
    return out;
  }
  bool WaitPlays(size_t n) const { return recordings_->WaitRequests("PLAY", static_cast<int>(n), 30s); }
  bool WaitMedia(int more) {
    int now;
    {
      std::lock_guard<std::mutex> hold(g_seen.lock);
      now = g_seen.tsBlocks;
    }
    return g_seen.WaitFor([&] { return g_seen.tsBlocks >= now + more; });
  }

  std::unique_ptr<testbed::MediaServer> recordings_;
};

TEST_F(TarrowenPlayBackTest, PlaysByTimeMovesChangesRatePausesAndResumes) {
  // Recordings of location 1 cover kBegin..kBegin+180; the query asks from +30.
  ASSERT_EQ(Query("2", 0, 0, kBegin + 30), 0);
  {
    std::lock_guard<std::mutex> hold(g_seen.lock);
    EXPECT_EQ(g_seen.messages.back(), PLUGIN_MSG_PLAYBACK_START);
    EXPECT_EQ(g_seen.messageParams.back(), 0);
    EXPECT_EQ(g_seen.startTimes, std::vector<int>{kBegin + 30});
  }
  ASSERT_TRUE(WaitMedia(20));  // MPEG-TS blocks: RTP headers removed
  ASSERT_EQ(Plays("starttime=" + Utc(kBegin + 30) + "&endtime=" + Utc(kBegin + 180)).size(), 1u)
      << ::testing::PrintToString(recordings_->Requests());

  // Forward inside the played location: the open stream moves (1007 with 0).
  g_seen.Clear();
  EXPECT_EQ(object_->Fun_PlayBack_SeekByTime(kBegin + 90), 0);
  ASSERT_TRUE(WaitPlays(2));
  EXPECT_EQ(Plays("Range: npt=60").size(), 1u) << ::testing::PrintToString(Plays());
  {
    std::lock_guard<std::mutex> hold(g_seen.lock);
    ASSERT_FALSE(g_seen.messages.empty());
    EXPECT_EQ(g_seen.messages.back(), PLUGIN_MSG_PLAY_TIME);
    EXPECT_EQ(g_seen.messageParams.back(), 0);
  }
  ASSERT_TRUE(WaitMedia(10));

  // Every index of the speed table; slow motion is a Scale below 1.
  const struct {
    int index;
    double scale;
  } speeds[] = {{0, 0.125}, {1, 0.25}, {2, 0.5}, {3, 1}, {4, 2}, {5, 4}, {6, 8}, {9, 1}};
  for (const auto& speed : speeds) {
    SCOPED_TRACE(speed.index);
    const size_t before = Plays().size();
    EXPECT_EQ(object_->Fun_PlayBack_SpeedCtrl(speed.index), 0);
    ASSERT_TRUE(WaitPlays(before + 1));
    // Normal speed is a PLAY without Scale.
    const std::string play = Plays().back();
    const size_t at = play.find("Scale: ");
    EXPECT_EQ(play.find("Speed: "), std::string::npos) << play;
    EXPECT_DOUBLE_EQ(at == std::string::npos ? 1.0 : std::stod(play.substr(at + 7)), speed.scale) << play;
  }

  EXPECT_EQ(object_->Fun_PlayBack_PauseStream(), 0);
  EXPECT_TRUE(recordings_->WaitRequests("PAUSE", 1, 30s));
  const size_t paused = Plays().size();
  EXPECT_EQ(object_->Fun_PlayBack_ResumeStream(), 0);
  ASSERT_TRUE(WaitPlays(paused + 1));
  ASSERT_TRUE(WaitMedia(10));

  // A new start, then back before it: a new stream from there, at the speed in force.
  EXPECT_EQ(object_->Fun_PlayBack_StartPlay(kBegin + 60), 0);
  EXPECT_EQ(Plays("starttime=" + Utc(kBegin + 60) + "&").size(), 1u) << ::testing::PrintToString(Plays());
  EXPECT_EQ(object_->Fun_PlayBack_SpeedCtrl(4), 0);
  const int sessions = recordings_->SessionCount();
  g_seen.Clear();
  EXPECT_EQ(object_->Fun_PlayBack_SeekByTime(kBegin + 40), 0);
  EXPECT_GT(recordings_->SessionCount(), sessions);
  const std::vector<std::string> restart = Plays("starttime=" + Utc(kBegin + 40) + "&");
  ASSERT_EQ(restart.size(), 2u) << ::testing::PrintToString(Plays());
  EXPECT_NE(restart[0].find("Range: npt=0-"), std::string::npos) << restart[0];
  EXPECT_NE(restart[1].find("Scale: 2"), std::string::npos) << restart[1];
  {
    std::lock_guard<std::mutex> hold(g_seen.lock);
    EXPECT_EQ(g_seen.startTimes, std::vector<int>{kBegin + 40});
  }
  ASSERT_TRUE(WaitMedia(10));

  const int teardowns = recordings_->TeardownCount();
  EXPECT_EQ(object_->Fun_PlayBack_StopPlay(), 0);
  EXPECT_GT(recordings_->TeardownCount(), teardowns);
  EXPECT_EQ(object_->Fun_PlayBack_SpeedCtrl(4), PLUGIN_ERR_STATE);
  EXPECT_EQ(object_->Fun_PlayBack_PauseStream(), PLUGIN_ERR_STATE);
  EXPECT_EQ(object_->Fun_PlayBack_ResumeStream(), PLUGIN_ERR_STATE);
}

TEST_F(TarrowenPlayBackTest, ThePlayTimeCallbackAndSlotEightChooseTheStart) {
  struct Case {
    const char* name;
    int callbackTime;  // 0: no time from the host
    int startPlay;     // 0: the query's own start
    int expected;
  } cases[] = {
      {"query begin inside the recordings", 0, 0, kBegin + 30},
      {"the host's time", kBegin + 50, 0, kBegin + 50},
      {"the host's time at the begin is ignored", kBegin, 0, kBegin + 30},
      {"slot 8 inside", 0, kBegin + 100, kBegin + 100},
      {"slot 8 outside the recordings", 0, kBegin + 500, kBegin + 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen.Clear();
    g_hostTime = c.callbackTime;
    object_ = get_(0);
    object_->Fun_SetPlayTimeCallBack(HostTime);
    object_->Fun_SetMsgCallBack(OnMsg, 7);
    object_->Fun_SetDataCallBack(OnData, 7);
    info.beginTime = kBegin + 30;
    info.endTime = kBegin + 3600;
    std::strcpy(info.recordLocation, "2");
    std::strcpy(info.indexCode, "cam-1");
    std::strcpy(info.serviceAddress, "127.0.0.1");
    info.servicePort = service_.Port();
    ASSERT_EQ(object_->Fun_PlayBack_StartQuery(&info), 0);
    info = PLAYBACK_CAMERA_INFO();
    if (c.startPlay != 0) {
      EXPECT_EQ(object_->Fun_PlayBack_StartPlay(c.startPlay), 0);
    }
    {
      std::lock_guard<std::mutex> hold(g_seen.lock);
      ASSERT_FALSE(g_seen.startTimes.empty());
      EXPECT_EQ(g_seen.startTimes.back(), c.expected);
    }
    EXPECT_FALSE(Plays("starttime=" + Utc(c.expected) + "&").empty());
    free_(object_);
    object_ = nullptr;
  }
  g_hostTime = 0;
}

TEST_F(TarrowenPlayBackTest, ADownloadOfASpanIsAStreamFfprobeReads) {
  const fs::path file = root_ / "download.ts";
  g_seen.sink = std::fopen(file.c_str(), "wb");
  ASSERT_NE(g_seen.sink, nullptr);
  info.value224 = kBegin + 10;
  info.value228 = kBegin + 13;
  ASSERT_EQ(Query("2", 0, 1), 0);
  {
    std::lock_guard<std::mutex> hold(g_seen.lock);
    const std::vector<int> tail(g_seen.messages.end() - 3, g_seen.messages.end());
    EXPECT_EQ(tail, (std::vector<int>{PLUGIN_MSG_PLAY_TIME, PLUGIN_MSG_PLAYBACK_START, PLUGIN_MSG_LOCATIONS}));
    EXPECT_EQ(g_seen.messageParams[g_seen.messageParams.size() - 3], kBegin + 13);
    EXPECT_EQ(g_seen.messageParams.back(), 1);
  }
  EXPECT_EQ(Plays("starttime=" + Utc(kBegin + 10) + "&endtime=" + Utc(kBegin + 13)).size(), 1u)
      << ::testing::PrintToString(Plays());
  // The span's end ends the stream: a notice, also as message 1017.
  ASSERT_TRUE(g_seen.WaitFor([] { return g_seen.notices > 0; }));
  {
    std::lock_guard<std::mutex> hold(g_seen.lock);
    std::fclose(g_seen.sink);
    g_seen.sink = nullptr;
  }
  FILE* probe = popen(("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file.string() + "'").c_str(), "r");
  ASSERT_NE(probe, nullptr);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, probe), nullptr);
  pclose(probe);
  EXPECT_NEAR(std::atof(line), 3.0, 0.5) << line;

  // A span outside every recording.
  g_seen.Clear();
  info.value224 = kBegin + 1000;
  info.value228 = kBegin + 1100;
  EXPECT_EQ(Query("2", 0, 1), PLUGIN_ERR_NO_RECORDING);
}

TEST_F(TarrowenPlayBackTest, SlotsWithoutAQuery) {
  object_ = get_(0);
  object_->Fun_SetMsgCallBack(OnMsg, 7);
  EXPECT_EQ(object_->Fun_PlayBack_StartPlay(kBegin), PLUGIN_ERR_STATE);
  EXPECT_EQ(object_->Fun_PlayBack_StopPlay(), 0);
  EXPECT_EQ(object_->Fun_PlayBack_SpeedCtrl(4), PLUGIN_ERR_STATE);
  EXPECT_EQ(object_->Fun_PlayBack_PauseStream(), PLUGIN_ERR_STATE);
  EXPECT_EQ(object_->Fun_PlayBack_ResumeStream(), PLUGIN_ERR_STATE);
  EXPECT_EQ(object_->Fun_PlayBack_StopQuery(), 0);
  std::lock_guard<std::mutex> hold(g_seen.lock);
  EXPECT_EQ(g_seen.messages, std::vector<int>{PLUGIN_MSG_PLAYBACK_START});
  EXPECT_EQ(g_seen.messageParams, std::vector<int>{PLUGIN_ERR_STATE});
}


// The companion tools are the testbed's recorder, registered for their
// protocols; it writes down its arguments and the clipboard it found.
class TarrowenToolTest : public TarrowenPlayBackTest {
 protected:
  void SetUp() override {
    TarrowenPlayBackTest::SetUp();
    record_ = root_ / "tool.record";
    fs::remove(record_);
    setenv("KAVREL_TOOL_RECORD", record_.c_str(), 1);
    SetSetting("ServiceTicket", "1234-56789012345678901234");
    // A folder with "exe" and a blank in its name, for the quoted command.
    const fs::path recorder = fs::read_symlink("/proc/self/exe").parent_path() / "tool_recorder";
    const fs::path quoted = root_ / "exe tools" / "tool_recorder";
    fs::create_directories(quoted.parent_path());
    fs::copy_file(recorder, quoted, fs::copy_options::overwrite_existing);
    Register("ZAVROSK\\shell\\open\\command", "\"" + quoted.string() + "\" \"%1\"");
    Register("Gaverlin\\shell\\open\\command", recorder.string() + " %1");
    SetClipboard("");
    Span();
  }

  // The next query's span and decoder tag.
  void Span() {
    info.value224 = kBegin + 30;
    info.value228 = kBegin + 90;
    std::strcpy(info.decoderTag, "tag-7");
  }

  // An empty command removes the registration.
  static void Register(const char* key, const std::string& command) {
    if (command.empty()) {
      RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
      return;
    }
    HKEY handle = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>(command.size() + 1));
    RegCloseKey(handle);
  }

  static void SetClipboard(const std::string& text) {
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    if (!text.empty()) {
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
      std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
      GlobalUnlock(block);
      SetClipboardData(CF_TEXT, block);
    }
    CloseClipboard();
  }

  // The recorder's lines, once it has written them.
  std::vector<std::string> Record() const {
    for (int i = 0; i < 1500 && !fs::exists(record_); ++i) std::this_thread::sleep_for(20ms);
    std::vector<std::string> lines;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path record_;
};

TEST_F(TarrowenToolTest, TheDownloadToolFindsItsTextOnTheClipboard) {
  std::strcpy(info.requestText, "gate");
  ASSERT_EQ(Query("2", 0, 2), 0);
  const std::vector<std::string> lines = Record();
  ASSERT_GE(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "args 0");
  EXPECT_EQ(lines.back(), "end");
  const std::string prefix = "clipboard zavrosk://admin:ST-1234-56789012345678901234-cas@127.0.0.1:80/2/cam-1/gate/range=" +
                             ToolTime(kBegin + 30) + ";" + ToolTime(kBegin + 90) + "<SegmentList>";
  EXPECT_EQ(lines[1].substr(0, prefix.size()), prefix) << lines[1];
  std::lock_guard<std::mutex> hold(g_seen.lock);
  EXPECT_EQ(g_seen.messages.back(), PLUGIN_MSG_TOOL_START);
  EXPECT_EQ(g_seen.messageParams.back(), 0);
}

TEST_F(TarrowenToolTest, TheDownloadTextNamesTheSpanTheTypeTheLengthAndTheUrl) {
  ASSERT_EQ(Query("2", 0, 2), 0);
  ASSERT_FALSE(Record().empty());
  // The clipboard keeps the whole text once the recorder is done.
  ASSERT_TRUE(OpenClipboard(0));
  const std::string text = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
  CloseClipboard();
  const std::string xml = text.substr(text.find("<SegmentList>"));
  for (const std::string& part : {"<BeginTime>" + ToolTime(kBegin + 30) + "</BeginTime>",
                                 "<EndTime>" + ToolTime(kBegin + 90) + "</EndTime>", std::string("<RecordType>23<"),
                                 std::string("<IsLocked>0<"), "<PlayURL>" + recordings_->Url("/cam-1?list=1") + "<"})
    EXPECT_NE(xml.find(part), std::string::npos) << part << " in " << xml;
}

TEST_F(TarrowenToolTest, TheAnalysisToolGetsItsTextAsTheArgument) {
  std::strcpy(info.requestText,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><IvaAnalyzeParam><CameraName>gate</CameraName>"
              "<User>ana</User><FennowPasswd>pw</FennowPasswd></IvaAnalyzeParam>");
  ASSERT_EQ(Query("2", 0, 3), 0);
  const std::vector<std::string> lines = Record();
  ASSERT_GE(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "args 1");
  ASSERT_EQ(lines[1].rfind("arg Gaverlin://<QorProtocol>", 0), 0u) << lines[1];
  std::string argument;
  for (size_t i = 1; i + 2 < lines.size(); ++i) argument += lines[i] + "\n";
  for (const char* part : {"<RESIDS>cam-1</RESIDS>", "<RESName>gate</RESName>", "<UserId>ana</UserId>",
                           "<DecodeTag>tag-7</DecodeTag>", "<FennowPwd>pw</FennowPwd>", "<StreamUrl>rtsp://"})
    EXPECT_NE(argument.find(part), std::string::npos) << part << " in " << argument;
  EXPECT_EQ(lines[lines.size() - 2], "clipboard");  // nothing on the clipboard
}

TEST_F(TarrowenToolTest, AToolThatIsNotThereOrCannotStart) {
  const struct {
    const char* name;
    std::string command;  // empty: no registration
  } cases[] = {
      {"not registered", ""},
      {"no program in the command", "\"\" %1"},
      {"a program that does not exist", "/nonexistent/tool.exe %1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Register("ZAVROSK\\shell\\open\\command", c.command);
    Register("Gaverlin\\shell\\open\\command", c.command);
    g_seen.Clear();
    Span();
    EXPECT_EQ(Query("2", 0, 2), PLUGIN_ERR_TOOL);
    free_(object_);
    object_ = nullptr;
    {
      std::lock_guard<std::mutex> hold(g_seen.lock);
      EXPECT_EQ(g_seen.messages.back(), PLUGIN_MSG_TOOL_START);
      EXPECT_EQ(g_seen.messageParams.back(), PLUGIN_ERR_TOOL);
    }
    Span();
    std::strcpy(info.requestText, "<IvaAnalyzeParam><User>u</User></IvaAnalyzeParam>");
    EXPECT_EQ(Query("2", 0, 3), PLUGIN_ERR_TOOL);
    free_(object_);
    object_ = nullptr;
    // The ticket is not left on the clipboard by a tool that did not start.
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    CloseClipboard();
  }
  EXPECT_FALSE(fs::exists(record_));
  // An analysis request that is not one.
  std::strcpy(info.requestText, "gate");
  EXPECT_EQ(Query("2", 0, 3), PLUGIN_ERR_STATE);
}

}  // namespace
