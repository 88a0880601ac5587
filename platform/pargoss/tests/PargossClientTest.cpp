// The access-gateway client against the gateway stand-in on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "pargoss/pargoss_client.h"
#include "testbed/AccessGatewayServer.h"

namespace {

// A live test picture, encoded as H.264, packed into MPEG-TS and then RTP. The gateway relays
// these packets, so the stream test can check an RTP header without a camera.
constexpr char kTestPattern[] =
    "videotestsrc is-live=true ! video/x-raw,width=160,height=120,framerate=25/1 ! x264enc tune=zerolatency "
    "! mpegtsmux ! rtpmp2tpay ! appsink name=out sync=false";

// The defaults are the pair the gateway accepts; LoginsAreCheckedByTheGateway passes others to be
// refused.
PARGOSS_LOGIN_INFO LoginTo(int port, const char* user = "admin", const char* password = "gateway") {
  PARGOSS_LOGIN_INFO info{};
  std::strcpy(info.address, "127.0.0.1");
  std::strcpy(info.user, user);
  std::strcpy(info.password, password);
  info.port = port;
  return info;
}

class PargossClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gateway_.Start();
    ASSERT_EQ(PARGOSS_Init(), 0);
  }
  // Pairs with the PARGOSS_Init of SetUp, so a test that calls PARGOSS_Fini itself has to leave
  // one start open.
  void TearDown() override { PARGOSS_Fini(); }
  int Login() {
    const auto info = LoginTo(gateway_.Port());
    return PARGOSS_Login(&info, nullptr);
  }
  testbed::AccessGatewayServer gateway_;
};

TEST_F(PargossClientTest, LoginsAreCheckedByTheGateway) {
  struct Case {
    const char* user;
    const char* password;
    bool portOpen;
    int error;
  } cases[] = {
      {"admin", "gateway", true, 0},
      {"admin", "wrong", true, PARGOSS_ERR_LOGIN},
      {"other", "gateway", true, PARGOSS_ERR_LOGIN},
      {"admin", "gateway", false, PARGOSS_ERR_CONNECT},
  };
  for (const auto& c : cases) {
    // Port 1 is taken as closed: the user and password are right in that case, so only the
    // connection can fail.
    auto info = LoginTo(c.portOpen ? gateway_.Port() : 1, c.user, c.password);
    const int handle = PARGOSS_Login(&info, nullptr);
    if (c.error == 0) {
      EXPECT_GE(handle, 0) << c.user;
      EXPECT_EQ(PARGOSS_Logout(handle), 0);
    } else {
      EXPECT_LT(handle, 0) << c.user << " " << c.password;
      EXPECT_EQ(PARGOSS_GetLastError(), c.error) << c.user << " " << c.password;
    }
  }
}

TEST_F(PargossClientTest, StartsAreCountedAcrossUsers) {
  // A second user of the library starts and stops it too; the first keeps it.
  ASSERT_EQ(PARGOSS_Init(), 0);
  // The count goes from 2 back to 1, so the login below still works. The next PARGOSS_Fini takes
  // it to 0, and logins are then refused.
  ASSERT_EQ(PARGOSS_Fini(), 0);
  const int handle = Login();
  EXPECT_GE(handle, 0);
  ASSERT_EQ(PARGOSS_Fini(), 0);
  const auto info = LoginTo(gateway_.Port());
  EXPECT_LT(PARGOSS_Login(&info, nullptr), 0);
  EXPECT_EQ(PARGOSS_GetLastError(), PARGOSS_ERR_NOT_INIT);
  // The last stop also ended the login it left open.
  EXPECT_EQ(PARGOSS_Logout(handle), -1);
  // Gives TearDown a start to end.
  ASSERT_EQ(PARGOSS_Init(), 0);
}

TEST_F(PargossClientTest, PtzRequestsReachTheGatewayWithTheirFields) {
  const int login = Login();
  ASSERT_GE(login, 0);
  // Starts zeroed because the whole record is compared by memcmp below, including the fields this
  // test does not set, such as rect[1].
  PARGOSS_PTZ_INFO ptz{};
  std::strcpy(ptz.cameraIndexCode, "cam-1");
  ptz.command = 21;
  ptz.stopFlag = 1;
  ptz.param = 3;
  ptz.speed = 5;
  ptz.zoomValue = 50;
  ptz.lockValue = 7;
  ptz.rect[0] = 10;
  ptz.rect[3] = 40;
  EXPECT_EQ(PARGOSS_ControlPtz(login, &ptz), 0);
  gateway_.SetPtzError(PARGOSS_ERR_PTZ_LOCKED);
  // A request the gateway refuses still reached it, so two calls are recorded.
  EXPECT_EQ(PARGOSS_ControlPtz(login, &ptz), -1);
  EXPECT_EQ(PARGOSS_GetLastError(), PARGOSS_ERR_PTZ_LOCKED);
  const auto calls = gateway_.PtzCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(std::memcmp(&calls[0], &ptz, sizeof ptz), 0);
  // Made after the calls were counted, with a handle no login returned.
  EXPECT_EQ(PARGOSS_ControlPtz(login + 100, &ptz), -1);
  EXPECT_EQ(PARGOSS_GetLastError(), PARGOSS_ERR_BAD_HANDLE);
}

TEST_F(PargossClientTest, CruisePathsAreWrittenAndReadBackWithinTheRecord) {
  const int login = Login();
  ASSERT_GE(login, 0);
  auto path = std::make_unique<PARGOSS_CRUISE_CONFIG>();
  path->pointCount = 3;
  std::strcpy(path->cameraIndexCode, "cam-1");
  path->command = 30;
  path->cruiseNumber = 2;
  // Point i carries i + 1, 10 * i and 5, so the last one, with i = 2, holds 3 and 20, the values
  // read back below.
  for (int i = 0; i < 3; ++i) path->points[i] = PARGOSS_CRUISE_POINT{{i + 1, 10 * i, 5}, {}};
  EXPECT_EQ(PARGOSS_SetPtzConfig(login, path.get()), 0);
  path->pointCount = PARGOSS_CRUISE_POINTS + 1;
  // One point over the record's size is refused, and the path stored before it stays: the query
  // still finds 3 points.
  EXPECT_EQ(PARGOSS_SetPtzConfig(login, path.get()), -1);

  PARGOSS_CRUISE_QUERY query{};
  std::strcpy(query.cameraIndexCode, "cam-1");
  query.command = 104;
  query.cruiseNumber = 2;
  auto answer = std::make_unique<PARGOSS_CRUISE_ANSWER>();
  ASSERT_EQ(PARGOSS_GetPtzConfig(login, &query, answer.get()), 0);
  ASSERT_EQ(answer->pointCount, 3);
  EXPECT_EQ(answer->points[2].value[0], 3);
  EXPECT_EQ(answer->points[2].value[1], 20);
  // A gateway that claims more points than the record holds is clamped.
  gateway_.SetCruiseCountOverride(100000);
  ASSERT_EQ(PARGOSS_GetPtzConfig(login, &query, answer.get()), 0);
  EXPECT_EQ(answer->pointCount, PARGOSS_CRUISE_POINTS);
}

// What OnData gathers for one stream user. The lock guards both vectors, and a test waits on
// arrived with it held.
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
  // An empty packet adds a 0, so both vectors grow together and the same index means the same
  // packet until a test clears one of them.
  received->firstBytes.push_back(length > 0 ? *static_cast<const unsigned char*>(data) : 0);
  received->arrived.notify_all();
}

TEST_F(PargossClientTest, StreamsDeliverTheRelayedPacketsUntilStoppedOrLost) {
  gateway_.SetRelayPipeline(kTestPattern);
  const int login = Login();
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
  // The gateway may learn of the stop after PARGOSS_StopStream has returned, so the count gets up
  // to 30 seconds to fall.
  EXPECT_TRUE(gateway_.WaitFor([&] { return gateway_.ActiveStreams() == 0; }, 30000));

  // A stream the gateway ends by itself reports one notice of type 100.
  const int second = PARGOSS_StartStream(login, &request);
  ASSERT_GE(second, 0);
  {
    std::unique_lock<std::mutex> hold(received.lock);
    // Drops what the first stream left, so the next wait proves that the second one is running
    // before it is cut.
    received.types.clear();
    ASSERT_TRUE(received.arrived.wait_for(hold, std::chrono::seconds(30), [] { return !received.types.empty(); }));
  }
  gateway_.CutStreams();
  std::unique_lock<std::mutex> hold(received.lock);
  // back() needs an entry: the wait before this made sure of one, and OnData only adds.
  ASSERT_TRUE(received.arrived.wait_for(hold, std::chrono::seconds(30), [&] { return received.types.back() == 100; }));
  // OnData takes this lock, so it is let go before the stop, during which a callback may still
  // arrive.
  hold.unlock();
  EXPECT_EQ(PARGOSS_StopStream(login, second), 0);
}

}  // namespace
