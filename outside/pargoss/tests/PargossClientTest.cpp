// The access-gateway client against the gateway stand-in on loopback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pargoss/pargoss_client.h"
#include "testbed/AccessGatewayServer.h"

namespace {

// Zero-fills what it does not set and copies the strings with strcpy, so each argument must fit
// its array with the terminating zero. The default user and password are the pair that the login
// test expects the gateway to accept.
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
  // The gateway starts first because its port is read for every login. A failed ASSERT here skips
  // the test body, but TearDown still runs.
  void SetUp() override {
    gateway_.Start();
    ASSERT_EQ(PARGOSS_Init(), 0);
  }
  // Balances the start in SetUp, and runs while gateway_ still exists, since fixture members are
  // destroyed after it.
  void TearDown() override { PARGOSS_Fini(); }
  // Hands back the raw result, a handle from 0 up or a negative value, which the calling test has
  // to check.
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
    // Port 1 plays the port where nobody listens, so that row fails on connecting although its
    // user and password are right.
    auto info = LoginTo(c.portOpen ? gateway_.Port() : 1, c.user, c.password);
    const int handle = PARGOSS_Login(&info, nullptr);
    // 0 is a valid handle, hence the check for 0 or more. In the failing rows the error is read
    // directly after the login, with no other client call in between.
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
  ASSERT_EQ(PARGOSS_Fini(), 0);
  const int handle = Login();
  EXPECT_GE(handle, 0);
  // The starts counted so far are SetUp's and the one above, less one stop, which leaves 1. This
  // stop brings the count to 0, and only then is a login refused as not started.
  ASSERT_EQ(PARGOSS_Fini(), 0);
  const auto info = LoginTo(gateway_.Port());
  EXPECT_LT(PARGOSS_Login(&info, nullptr), 0);
  EXPECT_EQ(PARGOSS_GetLastError(), PARGOSS_ERR_NOT_INIT);
  // The last stop also ended the login it left open.
  EXPECT_EQ(PARGOSS_Logout(handle), -1);
  // Brings the count back to 1 so that TearDown has a start to match its stop.
  ASSERT_EQ(PARGOSS_Init(), 0);
}

TEST_F(PargossClientTest, PtzRequestsReachTheGatewayWithTheirFields) {
  const int login = Login();
  ASSERT_GE(login, 0);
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
  // The refused request still reaches the gateway and is recorded there, which is why two calls
  // are expected below.
  gateway_.SetPtzError(PARGOSS_ERR_PTZ_LOCKED);
  EXPECT_EQ(PARGOSS_ControlPtz(login, &ptz), -1);
  EXPECT_EQ(PARGOSS_GetLastError(), PARGOSS_ERR_PTZ_LOCKED);
  const auto calls = gateway_.PtzCalls();
  ASSERT_EQ(calls.size(), 2u);
  // Compares the records byte for byte, so the fields left at zero, such as rect[1] and rect[2],
  // are checked along with the ones set.
  EXPECT_EQ(std::memcmp(&calls[0], &ptz, sizeof ptz), 0);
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
  // Point i holds i + 1, 10 * i and 5, so the last one, i = 2, is 3, 20, 5. The values 3 and 20
  // are looked for after reading back.
  for (int i = 0; i < 3; ++i) path->points[i] = PARGOSS_CRUISE_POINT{{i + 1, 10 * i, 5}, {}};
  EXPECT_EQ(PARGOSS_SetPtzConfig(login, path.get()), 0);
  // One point more than the record holds is refused, and the three points written before stay the
  // stored path.
  path->pointCount = PARGOSS_CRUISE_POINTS + 1;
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

}  // namespace

