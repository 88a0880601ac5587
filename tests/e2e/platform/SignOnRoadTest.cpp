// The links that log in through the platform's single-sign-on web form:
// one hands over the user's name and encrypted password, the other names
// only the open-API gateway, which the client asks over HTTPS for the
// platform and its account. The client, pointed at the platform's launch
// key and test authority, plays the camera in its window, and the
// platform's journal shows the login and the gateway calls.
#include <cstdlib>
#include <numeric>
#include <string>

#include "RoadFixture.h"

namespace {

constexpr size_t npos = std::string::npos;
// The camera's cell shows the test pattern: its yellow bar is larger than this.
constexpr int kBarPixels = 3000;

bool ShowsThePattern(const ScreenCells& screen) {
  const auto cells = screen.YellowPerCell();
  return std::accumulate(cells.begin(), cells.end(), 0) >= kBarPixels;
}

class e2ePlatformSignOnRoadTest : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    if (HasFatalFailure()) return;
    setenv("KAVREL_LAUNCH_KEY_FILE", platform_.Value("launch_key_file").c_str(), 1);
    setenv("KAVREL_CA_FILE", platform_.Value("ca_file").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KAVREL_LAUNCH_KEY_FILE");
    unsetenv("KAVREL_CA_FILE");
    RoadFixture::TearDown();
  }

  bool JournalHolds(const std::string& line) {
    return box_.WaitFor([&] { return platform_.Journal().find(line) != npos; }, kLimitMs);
  }

  // Opens the link, waits until its camera plays and moves on in the
  // client's window, then closes the client by a click on its close button.
  void PlaysUntilClosed(const std::string& link) {
    const pid_t client = Open(link, "client");
    ScreenCells first;
    const bool playing = WaitScreen(ShowsThePattern, &first);
    EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_" + link + "_1.png")));
    ASSERT_TRUE(playing) << box_.LogOf("client") << box_.WorkerLog() << platform_.Journal();
    EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return first.ChangedInPicture(s) >= 20; }, nullptr, 10000));
    EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_" + link + "_2.png")));
    // Logged in once, through the form, with the account the platform
    // expects byte for byte.
    EXPECT_TRUE(JournalHolds("sso login form accepted")) << platform_.Journal();
    EXPECT_EQ(platform_.Journal().find("sso login form refused"), npos) << platform_.Journal();

    ASSERT_TRUE(ClickIn("平台播放器", 997, 28));
    EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
    EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
  }
};

}  // namespace

TEST_F(e2ePlatformSignOnRoadTest, AFormLoginLinkLogsInWithTheEncryptedPasswordAndPlaysTheCamera) {
  PlaysUntilClosed("sso_form");
  EXPECT_EQ(platform_.Journal().find("api gateway"), npos) << platform_.Journal();
}

TEST_F(e2ePlatformSignOnRoadTest, AGatewayLinkAsksTheGatewayOverHttpsThenLogsInAndPlaysTheCamera) {
  PlaysUntilClosed("gateway_live");
  const std::string journal = platform_.Journal();
  EXPECT_NE(journal.find("api gateway GET /pelmora/validation/kavrel/agreement signed"), npos) << journal;
  EXPECT_NE(journal.find("api gateway GET /pelmora/api/common/v1/userAuthRestService/findUserAndAppByUserName signed"),
            npos)
      << journal;
  EXPECT_EQ(journal.find("signature refused"), npos) << journal;
}

// Without the test authority the client does not trust the gateway's
// certificate: the gateway gets no request, nobody logs in and no cell plays.
TEST_F(e2ePlatformSignOnRoadTest, AGatewayLinkReachesNoGatewayWhoseAuthorityTheClientDoesNotTrust) {
  unsetenv("KAVREL_CA_FILE");
  const pid_t client = Open("gateway_live", "client");
  ASSERT_TRUE(box_.WaitForLog("client", "===> Parse Json error![]", kLimitMs)) << box_.LogOf("client");
  // The client's window, drawn after the request was read, shows no picture.
  ScreenCells screen;
  EXPECT_TRUE(WaitScreen(
      [&](const ScreenCells& s) {
        int left = 0, top = 0;
        return Origin("平台播放器", left, top) && s.Pixel(left + 500, top + 10) != 0;
      },
      &screen));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_gateway_untrusted.png")));
  EXPECT_FALSE(ShowsThePattern(screen));
  const std::string journal = platform_.Journal();
  EXPECT_EQ(journal.find("api gateway"), npos) << journal;
  EXPECT_EQ(journal.find("sso login form"), npos) << journal;

  ASSERT_TRUE(ClickIn("平台播放器", 997, 28));
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
