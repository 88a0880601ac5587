// The compact player from a launch link: xdg-open starts it as a process of
// its own (it hands nothing to a main instance and opens no main window),
// it plays the camera live in its window, and closing it leaves nothing
// running.
#include <filesystem>

#include "RoadFixture.h"

namespace {

constexpr size_t npos = std::string::npos;
constexpr int kBarPixels = 3000;

int YellowPixels(const ScreenCells& screen) {
  const auto cells = screen.YellowPerCell();
  return cells[0] + cells[1] + cells[2] + cells[3];
}

// The player centres itself on the window layer's monitor, which is
// 1920x1080 whatever the X server's screen: the screen matches it.
class e2ePlatformCompactRoadTest : public RoadFixture {
 protected:
  e2ePlatformCompactRoadTest() : RoadFixture("1920x1080x24") {}
};

}  // namespace

TEST_F(e2ePlatformCompactRoadTest, ACompactLinkOpensThePlayerAsItsOwnProcessPlayingLiveUntilItIsClosed) {
  const pid_t player = Open("compact", "compact");
  ASSERT_TRUE(box_.WaitForLog("compact", "CMiniUIDlg OnCreate End", kLimitMs));
  ScreenCells first;
  ASSERT_TRUE(WaitScreen([](const ScreenCells& s) { return YellowPixels(s) >= kBarPixels; }, &first))
      << box_.WorkerLog();
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_compact_1.png")));
  // The live picture moves on: the pattern's clock runs.
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return first.ChangedInPicture(s) >= 20; }, nullptr, 10000));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_compact_2.png")));

  const std::string log = box_.LogOf("compact");
  EXPECT_NE(log.find("Mode compact:1"), npos) << log;
  EXPECT_EQ(log.find("SendReq cmdline"), npos) << log;
  EXPECT_EQ(box_.MainWindow(), static_cast<HWND>(0));
  EXPECT_TRUE(KavrelSandbox::IsAlive(player));
  ASSERT_FALSE(box_.Workers().empty());

  const HWND window = FindWindowA(nullptr, "Camera");
  ASSERT_NE(window, static_cast<HWND>(0));
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(player, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
