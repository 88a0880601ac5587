// The main dialog in its reduced multi-camera layout (forced by the
// settings), on the road a person takes: the live page's toolbar under the
// four playing cells hides itself once the pointer is elsewhere and comes
// back when the pointer nears the window's bottom, also after full screen,
// unless the settings fix the toolbar.
#include <fstream>
#include <string>

#include "RoadFixture.h"

namespace {

constexpr int kBarPixels = 3000;
// The reduced layout's window.
constexpr int kWidth = 800, kHeight = 600;
// Generous for a loaded machine; the toolbar is looked at once a second.
constexpr int kToolBarLimitMs = 10000;

bool AtLeast(const std::array<int, 4>& counts, int least) {
  for (int n : counts) {
    if (n < least) return false;
  }
  return true;
}

bool ToolBarColour(uint32_t rgb) {
  const auto near = [](uint32_t value, uint32_t want) { return value + 6 >= want && value <= want + 6; };
  return near(rgb >> 16 & 0xFF, 0x2A) && near(rgb >> 8 & 0xFF, 0x2F) && near(rgb & 0xFF, 0x36);
}

class e2eReducedLayoutRoadTest : public RoadFixture {
 protected:
  // Starts the client on four live cameras in the reduced layout, the
  // toolbar fixed or not; false when the cells do not play.
  bool OpenReduced(int fixToolBar) {
    std::ofstream(box_.ProgramFolder() / "KavrelConfig.xml")
        << "<KavrelConfig><MiniUIConfig><ForceMultiMini>1</ForceMultiMini><FixMultiMiniToolbar>" << fixToolBar
        << "</FixMultiMiniToolbar></MiniUIConfig></KavrelConfig>";
    client_ = Open("live4", "client");
    return WaitScreen([](const ScreenCells& s) { return AtLeast(s.YellowPerCell(), kBarPixels); }) &&
           Origin("平台播放器", left_, top_);
  }
  // Share of the toolbar's colour in a band along the window's bottom,
  // between the toolbar's buttons: near 1 while the toolbar shows, near 0
  // when the cells reach down there.
  double ToolBarShare(const ScreenCells& s) const {
    int hits = 0, all = 0;
    for (int y = top_ + kHeight - 22; y < top_ + kHeight - 6; y += 2) {
      for (int x = left_ + 250; x < left_ + 480; x += 2, ++all) hits += ToolBarColour(s.Pixel(x, y)) ? 1 : 0;
    }
    return static_cast<double>(hits) / all;
  }
  // Moves the pointer to (x, y) of the window; then waits until the toolbar
  // shows (or not).
  ::testing::AssertionResult PointerThenToolBar(int x, int y, bool shown, int limitMs = kToolBarLimitMs) {
    if (!Xdotool(xdo::MoveTo(left_ + x, top_ + y))) return ::testing::AssertionFailure() << "xdotool failed";
    ScreenCells last;
    if (WaitScreen([&](const ScreenCells& s) { return (ToolBarShare(s) > 0.8) == shown; }, &last, limitMs))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pointer at (" << x << ", " << y << "): waited " << limitMs
                                         << " ms for the toolbar " << (shown ? "to show" : "to hide")
                                         << ", its colour covers " << ToolBarShare(last) << " of its band";
  }
  // After `ms` the toolbar still shows.
  ::testing::AssertionResult ToolBarStays(int ms) {
    ScreenCells last;
    if (!WaitScreen([&](const ScreenCells& s) { return ToolBarShare(s) <= 0.8; }, &last, ms))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the toolbar went within " << ms << " ms: its colour covers "
                                         << ToolBarShare(last) << " of its band";
  }
  // Pixels off the reduced window that are not the desktop's black.
  int PixelsBesideTheWindow(const ScreenCells& s) const {
    int n = 0;
    for (int y = top_ + kHeight + 20; y < 760; y += 4) {
      for (int x = left_ + kWidth + 20; x < 1020; x += 4) n += s.Pixel(x, y) != 0 ? 1 : 0;
    }
    return n;
  }
  void Close() {
    PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(box_.WaitExit(client_, kLimitMs), 0);
    EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
  }

  pid_t client_ = -1;
  int left_ = 0, top_ = 0;
};

}  // namespace

TEST_F(e2eReducedLayoutRoadTest, AnUnfixedToolBarHidesAwayFromThePointerAndComesBackAtTheBottomAlsoAfterFullScreen) {
  ASSERT_TRUE(OpenReduced(0)) << box_.WorkerLog();
  ASSERT_TRUE(PointerThenToolBar(kWidth / 2, kHeight / 2, false));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_reduced_toolbar_hidden.png")));
  ASSERT_TRUE(PointerThenToolBar(kWidth / 2, kHeight - 8, true));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_reduced_toolbar_shown.png")));
  // Full screen from the toolbar's box, Esc back.
  ASSERT_TRUE(Xdotool(xdo::ClickAt(left_ + 598, top_ + kHeight - 16)));
  ScreenCells full;
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return PixelsBesideTheWindow(s) > 1000; }, &full))
      << "the page did not cover the screen: " << PixelsBesideTheWindow(full);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_reduced_full_screen.png")));
  ASSERT_TRUE(Xdotool(xdo::Then(xdo::Sleep(1.0), xdo::Key({"Escape"}))));
  ScreenCells back;
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return PixelsBesideTheWindow(s) == 0; }, &back))
      << "still in full screen: " << PixelsBesideTheWindow(back);
  // The toolbar keeps hiding itself.
  EXPECT_TRUE(PointerThenToolBar(kWidth / 2, kHeight / 2, false));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_reduced_toolbar_hidden_after_full_screen.png")));
  EXPECT_TRUE(PointerThenToolBar(kWidth / 2, kHeight - 8, true));
  Close();
}

TEST_F(e2eReducedLayoutRoadTest, AFixedToolBarStaysWhereverThePointerIs) {
  ASSERT_TRUE(OpenReduced(1)) << box_.WorkerLog();
  ASSERT_TRUE(PointerThenToolBar(kWidth / 2, kHeight / 2, true));
  // Three of the checks an unfixed toolbar would have hidden at.
  EXPECT_TRUE(ToolBarStays(3000));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_reduced_toolbar_fixed.png")));
  Close();
}
