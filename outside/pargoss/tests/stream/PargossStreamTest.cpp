// Streams of the access-gateway client, relayed by the gateway stand-in
// from a GStreamer test pattern. Apart from the other client tests, which
// the sanitizer stage runs: GStreamer's own threads are no part of ours.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "pargoss/pargoss_client.h"
#include "testbed/AccessGatewayServer.h"

namespace {

constexpr char kTestPattern[] =
    "videotestsrc is-live=true ! video/x-raw,width=160,height=120,framerate=25/1 ! x264enc tune=zerolatency "
    "! mpegtsmux ! rtpmp2tpay ! appsink name=out sync=false";

struct Received {
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<int> types;
  std::vector<unsigned char> firstBytes;
};

// The callback's user value is a number: the index of the receiver.
Received g_receivers[1];

void OnData(int32_t type, const void* data, int32_t length, int32_t user) {
  Received* received = &g_receivers[user];
  std::lock_guard<std::mutex> hold(received->lock);
  received->types.push_back(type);
  received->firstBytes.push_back(length > 0 ? *static_cast<const unsigned char*>(data) : 0);
  received->arrived.notify_all();
}

TEST(PargossStreamTest, StreamsDeliverTheRelayedPacketsUntilStoppedOrLost) {
  testbed::AccessGatewayServer gateway_;
  gateway_.Start();
  ASSERT_EQ(PARGOSS_Init(), 0);
  gateway_.SetRelayPipeline(kTestPattern);
  PARGOSS_LOGIN_INFO info{};
  std::strcpy(info.address, "127.0.0.1");
  std::strcpy(info.user, "admin");
  std::strcpy(info.password, "gateway");
  info.port = gateway_.Port();
  const int login = PARGOSS_Login(&info, nullptr);
  ASSERT_GE(login, 0);
  Received& received = g_receivers[0];
  PARGOSS_STREAM_INFO request{};
  std::strcpy(request.cameraIndexCode, "cam-9");
  std::strcpy(request.clientName, "Fendrow");
  request.callback = OnData;
  request.user = 0;
  request.transport = PARGOSS_TRANSPORT_TCP;
  request.subStream = 1;
  const int stream = PARGOSS_StartStream(login, &request);
  ASSERT_GE(stream, 0);
  {
    std::unique_lock<std::mutex> hold(received.lock);
    ASSERT_TRUE(received.arrived.wait_for(hold, std::chrono::seconds(30), [&] { return received.types.size() >= 5; }));
    EXPECT_EQ(received.types[0], 2);
    EXPECT_EQ(received.firstBytes[0] & 0xC0, 0x80);  // RTP version 2
  }
  ASSERT_EQ(gateway_.Streams().size(), 1u);
  EXPECT_EQ(gateway_.Streams()[0].camera, "cam-9");
  EXPECT_EQ(gateway_.Streams()[0].transport, 1);
  EXPECT_EQ(gateway_.Streams()[0].subStream, 1);
  EXPECT_EQ(PARGOSS_StopStream(login, stream), 0);
  EXPECT_TRUE(gateway_.WaitFor([&] { return gateway_.ActiveStreams() == 0; }, 30000));

  // A stream the gateway ends by itself reports one notice of type 100.
  const int second = PARGOSS_StartStream(login, &request);
  ASSERT_GE(second, 0);
  {
    std::unique_lock<std::mutex> hold(received.lock);
    received.types.clear();
    ASSERT_TRUE(received.arrived.wait_for(hold, std::chrono::seconds(30), [] { return !received.types.empty(); }));
  }
  gateway_.CutStreams();
  std::unique_lock<std::mutex> hold(received.lock);
  ASSERT_TRUE(received.arrived.wait_for(hold, std::chrono::seconds(30), [&] { return received.types.back() == 100; }));
  hold.unlock();
  EXPECT_EQ(PARGOSS_StopStream(login, second), 0);
  PARGOSS_Fini();
}

}  // namespace
