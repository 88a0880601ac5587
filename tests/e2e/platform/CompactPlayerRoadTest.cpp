// The compact player as a person uses it: dragged wider by its right edge,
// its bar's right-hand buttons go along to the new edge; switched to
// playback from its menu, paused and made wider, the paused picture stays;
// a camera that may only be watched live refuses the switch with its text;
// closed by the playback bar's button right after a playback, the program
// ends cleanly.
#include <chrono>
#include <string>

#include "RoadFixture.h"

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr int kBarHeight = 28, kToolBarHeight = 30;

bool Yellow(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) < 80; }

// The bars' dark ground.
bool BarColour(uint32_t rgb) {
  const auto near = [](uint32_t value, uint32_t want) { return value + 6 >= want && value <= want + 6; };
  return near(rgb >> 16 & 0xFF, 0x2A) && near(rgb >> 8 & 0xFF, 0x2F) && near(rgb & 0xFF, 0x36);
}

// The player's window on the screen: it has no frame, and the desktop
// around it is black.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
};
Box PlayerBox(const ScreenCells& s) {
  Box b;
  const int midY = kScreenHeight / 2, midX = kScreenWidth / 2;
  while (b.left < midX && s.Pixel(b.left, midY) == 0) ++b.left;
  b.right = kScreenWidth;
  while (b.right > midX && s.Pixel(b.right - 1, midY) == 0) --b.right;
  while (b.top < midY && s.Pixel(b.left + 10, b.top) == 0) ++b.top;
  b.bottom = kScreenHeight;
  while (b.bottom > midY && s.Pixel(b.left + 10, b.bottom - 1) == 0) --b.bottom;
  return b;
}

// How far from the bar's right edge its rightmost button is drawn: the
// bar's ground ends there.
int RightButtonGap(const ScreenCells& s, const Box& b) {
  for (int x = b.right - 1; x > b.left; --x) {
    for (int y = b.top + 6; y < b.top + kBarHeight - 6; ++y) {
      if (!BarColour(s.Pixel(x, y))) return b.right - 1 - x;
    }
  }
  return b.Width();
}

int YellowIn(const ScreenCells& s, const Box& b) {
  int n = 0;
  for (int y = b.top + kBarHeight; y < b.bottom - kToolBarHeight; y += 2) {
    for (int x = b.left; x < b.right; x += 2) n += Yellow(s.Pixel(x, y)) ? 1 : 0;
  }
  return n;
}

// The player centres itself on the window layer's monitor, which is
// 1920x1080 whatever the X server's screen: the screen matches it.
class e2eCompactPlayerRoadTest : public RoadFixture {
 protected:
  e2eCompactPlayerRoadTest() : RoadFixture("1920x1080x24") {}

  void OpenPlaying(const std::string& link) {
    player_ = Open(link, "compact");
    ASSERT_TRUE(box_.WaitForLog("compact", "CMiniUIDlg OnCreate End", kLimitMs));
    ScreenCells s;
    ASSERT_TRUE(WaitScreen([&](const ScreenCells& now) { return YellowIn(now, PlayerBox(now)) > 3000; }, &s))
        << box_.WorkerLog();
    box_now_ = PlayerBox(s);
  }
  // Drags the right edge `dx` to the right as a hand does, and waits until
  // the player has the new width.
  void DragRightEdge(int dx) {
    const int x = box_now_.right - 2, y = (box_now_.top + box_now_.bottom) / 2;
    ASSERT_TRUE(Xdotool(xdo::Then(xdo::MoveTo(x, y), xdo::Down(), xdo::Sleep(0.2), xdo::MoveTo(x + dx / 2, y + 5),
                                  xdo::Sleep(0.2), xdo::MoveTo(x + dx, y + 10), xdo::Sleep(0.2), xdo::Up())));
    const int want = box_now_.Width() + dx;
    ScreenCells s;
    ASSERT_TRUE(WaitScreen([&](const ScreenCells& now) { return std::abs(PlayerBox(now).Width() - want) <= 4; }, &s))
        << "the player is " << PlayerBox(s).Width() << " wide after a drag to " << want;
    box_now_ = PlayerBox(s);
  }
  // The menu of the toolbar's rightmost button, its second item
  // (预览/回放切换) and the OK of the playback time dialog it opens over
  // the player (today's range preset).
  void SwitchToPlayback() {
    const int x = box_now_.right - 12, y = box_now_.bottom - 15;
    ASSERT_TRUE(Xdotool(xdo::ClickAt(x, y)));
    const auto menuUp = [&](const ScreenCells& s) { return s.Pixel(x - 100, y - 30) == 0xFFFFFF; };
    ASSERT_TRUE(WaitScreen(menuUp)) << "no menu at the toolbar's menu button";
    ASSERT_TRUE(Xdotool(xdo::ClickAt(x - 80, y - 19)));
    const int okX = (box_now_.left + box_now_.right) / 2 + 15, okY = (box_now_.top + box_now_.bottom) / 2 + 65;
    const auto okUp = [&](const ScreenCells& s) { return s.Pixel(okX, okY) == 0x1E90FF; };
    ASSERT_TRUE(WaitScreen(okUp)) << "no playback time dialog";
    EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_compact_playback_time.png")));
    ASSERT_TRUE(Xdotool(xdo::ClickAt(okX, okY)));
    ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return !okUp(s); })) << "the time dialog stayed";
  }
  // Waits until the picture shows no change for half a second.
  void WaitStill() {
    ScreenCells previous = ScreenCells::Read(x_.Name());
    auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) {
      const auto now = std::chrono::steady_clock::now();
      if (previous.ChangedInPicture(s) > 0) since = now;
      previous = s;
      return now - since >= std::chrono::milliseconds(500);
    })) << "the paused picture kept changing";
  }
  // The playback bar's close button ends the player.
  void CloseByBar() {
    ASSERT_TRUE(Xdotool(xdo::ClickAt(box_now_.right - 15, box_now_.top + 14)));
    Ended();
  }
  // The player asked to close as its window's close would.
  void CloseWindow() {
    const HWND window = FindWindowA(nullptr, "Camera");
    ASSERT_NE(window, static_cast<HWND>(0));
    PostMessageA(window, WM_CLOSE, 0, 0);
    Ended();
  }
  void Ended() {
    // A crash at the end shows as an exit code other than 0.
    EXPECT_EQ(box_.WaitExit(player_, kLimitMs), 0) << "the player's exit\n" << box_.LogOf("compact");
    EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
  }

  pid_t player_ = -1;
  Box box_now_;
};

}  // namespace

// Live: the bar's restart, stop and instant playback stand near its right
// edge, and after the right edge is dragged 300 pixels further they stand
// near the new one, over a picture that fills the wider window.
TEST_F(e2eCompactPlayerRoadTest, AfterAnEdgeResizeTheBarsButtonsStandAtTheNewRightEdge) {
  ASSERT_NO_FATAL_FAILURE(OpenPlaying("compact"));
  const ScreenCells first = ScreenCells::Read(x_.Name());
  EXPECT_LT(RightButtonGap(first, box_now_), 60) << "the bar's buttons stand off its right edge";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_compact_before_resize.png")));
  ASSERT_NO_FATAL_FAILURE(DragRightEdge(300));
  ScreenCells s;
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& now) { return RightButtonGap(now, box_now_) < 60; }, &s))
      << "after the resize the bar's rightmost button is " << RightButtonGap(s, box_now_)
      << " pixels off its right edge";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_compact_after_resize.png")));
  CloseWindow();
}

// Playback of the camera from the menu, paused, then the right edge dragged
// 300 pixels further: the paused picture is drawn again over the wider
// window (its yellow bar stretched along), and the playback bar's buttons
// go to the new edge.
TEST_F(e2eCompactPlayerRoadTest, APausedPlaybackPictureIsDrawnAgainAfterAnEdgeResize) {
  ASSERT_NO_FATAL_FAILURE(OpenPlaying("compact"));
  ASSERT_NO_FATAL_FAILURE(SwitchToPlayback());
  EXPECT_TRUE(box_.WaitFor([&] { return CountOf(platform_.Journal(), "recording PLAY ") >= 1; }, kLimitMs))
      << platform_.Journal();
  // The recorded pattern, with the playback time panel under the toolbar.
  ScreenCells s;
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& now) { return YellowIn(now, box_now_) > 1000; }, &s))
      << box_.WorkerLog();
  // Played on (the recording's clock moves), then the toolbar's pause
  // button above the time panel.
  const ScreenCells started = s;
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& now) { return started.ChangedInPicture(now) >= 20; }))
      << "the recording does not play";
  ASSERT_TRUE(Xdotool(xdo::ClickAt(box_now_.left + 14, box_now_.bottom - 80)));
  ASSERT_NO_FATAL_FAILURE(WaitStill());
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_compact_paused.png")));
  const int oldWidth = box_now_.Width();
  ASSERT_NO_FATAL_FAILURE(DragRightEdge(300));
  // Where the stretched yellow bar now lies and the picture at its old
  // width had cyan.
  const int yellowX = box_now_.left + box_now_.Width() * 9 / 40;
  ASSERT_GT(yellowX - box_now_.left, oldWidth * 2 / 7);
  const int y = box_now_.top + 100;
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& now) { return Yellow(now.Pixel(yellowX, y)) && YellowIn(now, box_now_) > 1000; }, &s))
      << "no paused picture over the wider window: " << YellowIn(s, box_now_) << " yellow pixels\n"
      << box_.WorkerLog() << box_.LogOf("compact");
  EXPECT_LT(RightButtonGap(s, box_now_), 60) << "the playback bar's buttons stayed behind";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_compact_paused_resized.png")));
  CloseByBar();
}

// Playback of the camera, and the playback bar's close button at once: the
// program ends by itself with exit code 0 each time, the operation record of
// the stopped playback racing the program's end (a record still on its way
// then must not reach the TLS layer once exit has begun taking it down).
TEST_F(e2eCompactPlayerRoadTest, ClosingByThePlaybackBarRightAfterAPlaybackEndsCleanly) {
  constexpr int kRounds = 3;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_NO_FATAL_FAILURE(OpenPlaying("compact"));
    ASSERT_NO_FATAL_FAILURE(SwitchToPlayback());
    EXPECT_TRUE(box_.WaitFor([&] { return CountOf(platform_.Journal(), "recording PLAY ") >= round; }, kLimitMs))
        << platform_.Journal();
    ASSERT_TRUE(WaitScreen([&](const ScreenCells& now) { return YellowIn(now, box_now_) > 1000; }))
        << "no recording shown\n" << box_.WorkerLog();
    if (round == 1) EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_compact_playback_before_close.png")));
    ASSERT_NO_FATAL_FAILURE(CloseByBar());
    if (HasFailure()) break;
  }
}

// The camera that may only be watched live: the switch to playback shows
// the refusal instead of a recording, and nothing is asked of the platform's
// recordings.
TEST_F(e2eCompactPlayerRoadTest, ACameraWithoutThePlaybackRightsRefusesThePlayback) {
  ASSERT_NO_FATAL_FAILURE(OpenPlaying("compact_live_only"));
  ASSERT_NO_FATAL_FAILURE(SwitchToPlayback());
  ScreenCells s;
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& now) { return YellowIn(now, box_now_) == 0; }, &s))
      << "the live picture stayed: " << YellowIn(s, box_now_);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_compact_playback_refused.png")));
  const std::string log = box_.LogOf("compact");
  EXPECT_NE(log.find("PlayBack Start Camera(cam-live)"), std::string::npos) << log;
  EXPECT_EQ(CountOf(box_.WorkerLog(), "Cmd 1 "), 0) << box_.WorkerLog();
  EXPECT_EQ(CountOf(platform_.Journal(), "recording PLAY "), 0) << platform_.Journal();
  CloseByBar();
}
