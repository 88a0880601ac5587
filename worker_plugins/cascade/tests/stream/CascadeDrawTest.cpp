// A stream request that names a play window and no stream callback: the
// gateway client decodes the stream with the worker's player library and
// draws it into the window itself, live and in playback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "GatewayTime.h"
#include "Screenshots.h"
#include "VideoWindow.h"
#include "XdoTool.h"
#include "stovrin/stovrin.h"
#include "testbed/CascadeGatewayServer.h"
#include "testbed_media/MediaServer.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int64_t kBegin = 1700000000;

// The clock strip at the top of the window's picture.
std::string Clock(const VideoWindow& video, const std::string& png) {
  return SaveWindowShot(video.Wnd(), png) ? PngRgb(png, 0, 0, kWidth, kHeight / 5) : std::string();
}

// Another process draws: the window is looked at now and then until its
// clock strip differs from `before`.
bool ClockChanges(const VideoWindow& video, const std::string& png, const std::string& before) {
  for (int i = 0; i < 200; ++i) {
    const std::string now = Clock(video, png);
    if (!now.empty() && now != before) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(CascadeDrawTest, TheLibraryDrawsLiveAndPlaybackStreamsIntoThePlayWindow) {
  testbed::MediaServer live;
  testbed::MediaServer::Options options;
  options.recordings = true;
  testbed::MediaServer recordings(options);
  ASSERT_TRUE(live.Start(0));
  ASSERT_TRUE(recordings.Start(0));
  testbed::CascadeGatewayServer gateway([&](const std::string& camera) { return live.Url("/" + camera); });
  gateway.SetPlaybackUrl([&](const std::string& camera) { return recordings.Url("/" + camera + "?list=1"); });
  ASSERT_TRUE(gateway.Start());
  CASC_Init();
  CASC_LOGIN_INFO info;
  info.port = gateway.Port();
  std::snprintf(info.fourth, sizeof info.fourth, "0001");
  const int login = CASC_Login(&info);
  ASSERT_GE(login, 0);

  const struct {
    const char* name;
    bool playback;
  } roads[] = {{"live", false}, {"playback", true}};
  for (const auto& road : roads) {
    VideoWindow video(kWidth, kHeight);
    const std::string blank = Clock(video, ArtifactPath("cascade_draw_blank.png"));
    int stream = -1;
    if (road.playback) {
      CASC_PLAYBACK_REQ request;
      std::snprintf(request.beginTime, sizeof request.beginTime, "%s", GatewayTimeText(kBegin).c_str());
      std::snprintf(request.endTime, sizeof request.endTime, "%s", GatewayTimeText(kBegin + 600).c_str());
      request.transport = 1;
      request.playWnd = static_cast<int32_t>(video.Wnd());
      stream = CASC_StartPlayBackEx(login, &request);
    } else {
      CASC_REALSTREAM_REQ request;
      request.transport = 1;
      request.playWnd = static_cast<int32_t>(video.Wnd());
      stream = CASC_StartRealStreamEx(login, &request);
    }
    ASSERT_GE(stream, 0) << road.name;
    const std::string first = ArtifactPath("cascade_draw_" + std::string(road.name) + "_1.png");
    const std::string second = ArtifactPath("cascade_draw_" + std::string(road.name) + "_2.png");
    ASSERT_TRUE(ClockChanges(video, first, blank)) << road.name;
    EXPECT_TRUE(ClockChanges(video, second, Clock(video, first))) << road.name;
    // Its picture, from the library's own decoder.
    const std::string picture = ArtifactPath("cascade_draw_" + std::string(road.name) + ".jpg");
    ASSERT_EQ(CASC_PictureCapture(login, stream, picture.c_str(), 0), 0) << road.name;
    EXPECT_EQ(RunTool("identify -format '%m %w %h' '" + picture + "'"), "JPEG 640 360") << road.name;
    EXPECT_EQ(road.playback ? CASC_StopPlayBackEx(login, stream) : CASC_StopRealStreamEx(login, stream), 0);
  }
  CASC_Logout(login);
  CASC_Destroy();
}

}  // namespace
