// Two displays of one user, as a second login or a second screen has: a
// client plays live on the first, then a launch link opened on the second
// starts a client of its own there, whose window plays the link's request,
// while the first client goes on with what it played and never gets the
// request.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "RoadFixture.h"

namespace {

constexpr size_t npos = std::string::npos;
constexpr char kTitle[] = "平台播放器";
// The yellow bar of a cell's test pattern is larger than this.
constexpr int kBarPixels = 3000;

int Sum(const std::array<int, 4>& counts) { return counts[0] + counts[1] + counts[2] + counts[3]; }

bool FourPlaying(const ScreenCells& screen) {
  for (int n : screen.YellowPerCell()) {
    if (n < kBarPixels) return false;
  }
  return true;
}

// The link's span "cam-1_<begin>_<end>", in ms since 1970.
std::pair<int64_t, int64_t> SpanOf(const std::string& link) {
  const size_t begin = link.find("cam-1_") + 6;
  const size_t end = link.find('_', begin) + 1;
  return {std::stoll(link.substr(begin, end - 1 - begin)) * 1000, std::stoll(link.substr(end)) * 1000};
}

class e2ePlatformSessionRoadTest : public RoadFixture {
 protected:
  // Clicks at (x, y) of the client's window on the display named.
  static bool ClickOn(const std::string& display, int x, int y) {
    int left = 0, top = 0;
    if (!MappedOrigin(display, kTitle, left, top)) return false;
    setenv("DISPLAY", display.c_str(), 1);
    return Xdotool({"mousemove", "--sync", std::to_string(left + x), std::to_string(top + y), "click", "1"});
  }
  static bool ScreenShotOf(const std::string& display, const std::string& path) {
    setenv("DISPLAY", display.c_str(), 1);
    return ScreenShot(path);
  }
};

}  // namespace

TEST_F(e2ePlatformSessionRoadTest, ALinkOpenedOnASecondDisplayPlaysInAClientOfThatDisplayAndNotInTheFirst) {
  const pid_t first = Open("live4", "first");
  ASSERT_TRUE(WaitScreen(FourPlaying)) << box_.WorkerLog();

  XServer two;
  ASSERT_TRUE(two.Start());
  setenv("DISPLAY", two.Name().c_str(), 1);
  const std::string link = platform_.Value("link.playback2");
  const auto [begin, end] = SpanOf(link);
  const pid_t second = Open("playback2", "second");
  // The second display shows a client window whose two cells play the
  // recordings at the link's time.
  ScreenCells shown;
  const bool played = box_.WaitFor(
      [&] {
        shown = ScreenCells::Read(two.Name());
        const auto clocks = shown.ClockPerCell();
        return Sum(shown.YellowPerCell()) >= 2 * kBarPixels && clocks.size() == 2 && clocks[0] && clocks[1] &&
               *clocks[0] >= begin && *clocks[0] < end && *clocks[1] >= begin && *clocks[1] < end;
      },
      kLimitMs);
  EXPECT_TRUE(ScreenShotOf(two.Name(), ArtifactPath("e2e_platform_session_second_display.png")));
  EXPECT_TRUE(played) << "the second display shows " << Sum(shown.YellowPerCell()) << " pattern pixels; "
                      << "the second launch's log:\n"
                      << box_.LogOf("second") << "\nthe first client's log:\n"
                      << box_.LogOf("first");
  EXPECT_NE(box_.LogOf("second").find("Show MainUiDlg Top"), npos);
  EXPECT_EQ(box_.LogOf("second").find("SendReq cmdline"), npos);
  EXPECT_GE(CountOf(platform_.Journal(), "recording PLAY "), 2) << platform_.Journal();

  // The first display still shows its four live cameras, and its client
  // was never asked to play back.
  ScreenCells firstScreen = ScreenCells::Read(x_.Name());
  EXPECT_TRUE(FourPlaying(firstScreen));
  EXPECT_TRUE(ScreenShotOf(x_.Name(), ArtifactPath("e2e_platform_session_first_display.png")));
  EXPECT_EQ(box_.LogOf("first").find("reqtype:PlayBack"), npos) << box_.LogOf("first");
  EXPECT_EQ(CountOf(box_.LogOf("first"), "OnCreate Begin"), 1);

  // Each closes with its header's close button on its own display (also
  // when the checks above failed, so nothing is left running).
  EXPECT_TRUE(ClickOn(two.Name(), 997, 28)) << "no client window on the second display";
  EXPECT_EQ(box_.WaitExit(second, kLimitMs), 0);
  EXPECT_TRUE(KavrelSandbox::IsAlive(first));
  ASSERT_TRUE(ClickOn(x_.Name(), 997, 28));
  EXPECT_EQ(box_.WaitExit(first, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
