// The playback page on the road a person takes: two recordings play in its
// cells with their spans on the time bar; each time the person comes back to
// the page from the live page, the cells and the time bar are there again.
#include <array>
#include <string>

#include "RoadFixture.h"

namespace {

// The yellow bar of a cell's test pattern is larger than this.
constexpr int kBarPixels = 3000;

int Sum(const std::array<int, 4>& counts) { return counts[0] + counts[1] + counts[2] + counts[3]; }

// The time bar's colour of a recorded span.
bool SpanColour(uint32_t rgb) {
  const auto near = [](uint32_t value, uint32_t want) { return value + 8 >= want && value <= want + 8; };
  return near(rgb >> 16 & 0xFF, 0x87) && near(rgb >> 8 & 0xFF, 0xB2) && near(rgb & 0xFF, 0xE8);
}

class e2ePlaybackPageRoadTest : public RoadFixture {
 protected:
  // Pixels of recorded spans where the page's time bar stands, under its
  // toolbar at the bottom of the client's window (1024 x 680).
  int SpanPixels(const ScreenCells& s) const {
    int n = 0;
    for (int y = top_ + 600; y < top_ + 670; y += 2) {
      for (int x = left_; x < left_ + 770; x += 2) n += SpanColour(s.Pixel(x, y)) ? 1 : 0;
    }
    return n;
  }
  // Clicks the header's tab at x and waits until the screen shows the
  // playback page's two cells and its spans, or neither.
  ::testing::AssertionResult TabThenPlaybackPage(int x, bool shown, const std::string& png) {
    if (!ClickIn("平台播放器", x, 28)) return ::testing::AssertionFailure() << "no click at the tab " << x;
    ScreenCells last;
    const auto page = [&](const ScreenCells& s) {
      return shown ? Sum(s.YellowPerCell()) >= 2 * kBarPixels && SpanPixels(s) >= 200
                   : Sum(s.YellowPerCell()) < kBarPixels && SpanPixels(s) == 0;
    };
    const bool held = WaitScreen(page, &last);
    EXPECT_TRUE(ScreenShot(ArtifactPath(png)));
    if (held) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << kLimitMs << " ms for the playback page's cells and time bar "
                                         << (shown ? "to show" : "to go") << ": yellow " << Sum(last.YellowPerCell())
                                         << ", span pixels " << SpanPixels(last);
  }

  int left_ = 0, top_ = 0;
};

}  // namespace

TEST_F(e2ePlaybackPageRoadTest, BackOnThePlaybackPageItsCellsAndTimeBarShowAgain) {
  const pid_t client = Open("playback2", "client");
  ASSERT_TRUE(box_.WaitFor([&] { return Origin("平台播放器", left_, top_); }, kLimitMs));
  ScreenCells first;
  ASSERT_TRUE(WaitScreen(
      [&](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= 2 * kBarPixels && SpanPixels(s) >= 200; }, &first))
      << "yellow " << Sum(first.YellowPerCell()) << ", span pixels " << SpanPixels(first) << "\n" << box_.WorkerLog();
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_playback_page_first.png")));
  // The header's live tab, then its playback tab, twice.
  for (int round = 1; round <= 2; ++round) {
    const std::string n = std::to_string(round);
    ASSERT_TRUE(TabThenPlaybackPage(340, false, "e2e_playback_page_left_" + n + ".png")) << round;
    ASSERT_TRUE(TabThenPlaybackPage(460, true, "e2e_playback_page_back_" + n + ".png")) << round;
  }
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
