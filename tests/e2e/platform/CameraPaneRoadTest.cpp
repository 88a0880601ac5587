// The camera pane beside the play grid as a person uses it: each page shows
// its own tools there (the live page the preview cycle's and PTZ buttons
// above the rows, the playback page the play time range below them), the
// PTZ button of the live page opens the PTZ panel, and a camera
// double-clicked in the list plays on the page shown: live on the live page,
// by time (a recording asked for at the platform) on the playback page.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "RoadFixture.h"

namespace {

constexpr size_t npos = std::string::npos;
constexpr char kTitle[] = "平台播放器";
// The yellow bar of a cell's test pattern is larger than this.
constexpr int kBarPixels = 3000;

// Where things are in the client's window, from its skin: the page tabs,
// the pane's place and, in the pane, its bars and their controls.
constexpr int kLiveTabX = 350, kPlaybackTabX = 460, kTabY = 28;
constexpr int kPaneX = 784, kPaneY = 92;
constexpr uint32_t kBarColour = 0xEEF1F5;   // both bars' background
constexpr uint32_t kPtzColour = 0xEEF5FF;   // the PTZ panel's controls' ground
constexpr int kRowHeight = 24;             // also the list's header

struct Area {
  const char* what;
  int left, top, right, bottom;  // in the pane
};
// The live page's tools bar and its four controls (they draw their labels).
constexpr Area kToolsBar{"tools bar", 0, 0, 240, 36};
constexpr Area kTools[] = {{"轮巡", 6, 8, 72, 28},
                           {"设置", 76, 6, 124, 30},
                           {"清空", 128, 6, 176, 30},
                           {"云台", 180, 6, 234, 30}};
// The playback page's time range bar, its labels and the two times.
constexpr Area kRangeBar{"time range bar", 0, 520, 240, 588};
constexpr Area kRange[] = {{"开始时间", 6, 6 + 520, 70, 30 + 520},
                           {"start time", 70, 6 + 520, 234, 30 + 520},
                           {"结束时间", 6, 36 + 520, 70, 60 + 520},
                           {"end time", 70, 36 + 520, 234, 60 + 520}};
// The PTZ panel, at the bottom right corner of the window (223 x 255).
constexpr Area kPtzPanel{"PTZ panel", 240 - 223, 588 - 255, 240, 588};

int Sum(const std::array<int, 4>& counts) { return counts[0] + counts[1] + counts[2] + counts[3]; }

bool Dark(uint32_t rgb) { return (rgb >> 16 & 0xFF) < 120 && (rgb >> 8 & 0xFF) < 120 && (rgb & 0xFF) < 120; }

class e2eCameraPaneRoadTest : public RoadFixture {
 protected:
  // The pane's area on the screen read: pixels of `colour`, dark pixels
  // (the ink of labels and times) and all pixels.
  struct Count {
    int colour = 0, ink = 0, all = 0;
  };
  Count CountIn(const ScreenCells& screen, const Area& a, uint32_t colour) const {
    Count n;
    for (int y = a.top; y < a.bottom; ++y) {
      for (int x = a.left; x < a.right; ++x) {
        const uint32_t rgb = screen.Pixel(left_ + kPaneX + x, top_ + kPaneY + y);
        n.colour += rgb == colour ? 1 : 0;
        n.ink += Dark(rgb) ? 1 : 0;
        ++n.all;
      }
    }
    return n;
  }
  // A bar is drawn when much of it (between its controls) is its
  // background; it is gone when none of its background is left (the rows'
  // white and the list's header are there instead).
  bool BarDrawn(const ScreenCells& s, const Area& bar) const {
    const Count n = CountIn(s, bar, kBarColour);
    return n.colour * 10 >= n.all * 4;
  }
  bool BarGone(const ScreenCells& s, const Area& bar) const { return CountIn(s, bar, kBarColour).colour == 0; }
  // Every control of the bar draws its label (or time) in ink.
  template <size_t N>
  bool LabelsDrawn(const ScreenCells& s, const Area (&controls)[N], std::string* missing) const {
    for (const Area& a : controls) {
      if (CountIn(s, a, kBarColour).ink < 15) {
        *missing = a.what;
        return false;
      }
    }
    return true;
  }
  // The pane as the page with the tools (live) or the time range (playback)
  // shows it.
  bool PaneOfPage(const ScreenCells& s, bool live, std::string* why) const {
    const Area& shown = live ? kToolsBar : kRangeBar;
    const Area& gone = live ? kRangeBar : kToolsBar;
    std::string missing;
    if (!BarDrawn(s, shown)) *why = std::string(shown.what) + " not drawn";
    else if (!BarGone(s, gone)) *why = std::string(gone.what) + " still drawn";
    else if (live ? !LabelsDrawn(s, kTools, &missing) : !LabelsDrawn(s, kRange, &missing)) *why = missing + " not drawn";
    else return true;
    return false;
  }
  void WaitPane(bool live, const char* png) {
    std::string why;
    EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return PaneOfPage(s, live, &why); }))
        << (live ? "live" : "playback") << " page: " << why;
    EXPECT_TRUE(ScreenShot(ArtifactPath(png)));
  }
  // The client's window on the screen; its origin kept for the areas.
  void FindWindow() {
    ASSERT_TRUE(box_.WaitFor([&] { return Origin(kTitle, left_, top_); }, kLimitMs)) << "no client window";
  }
  void Click(int x, int y) { ASSERT_TRUE(ClickIn(kTitle, x, y)); }
  // A double click on row `row` of the list, which starts (with its header)
  // at `listTop` of the pane.
  void DoubleClickRow(int listTop, int row) {
    const int x = left_ + kPaneX + 60, y = top_ + kPaneY + listTop + (row + 1) * kRowHeight + kRowHeight / 2;
    ASSERT_TRUE(Xdotool(xdo::Then(xdo::MoveTo(x, y), xdo::Click("1", 2))));
  }
  void CloseByClick(pid_t client) {
    Click(997, 28);
    EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
    EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
  }

  int left_ = 0, top_ = 0;
};

}  // namespace

// A live request: the live page's pane has the tools, its PTZ button opens
// the PTZ panel; the playback tab brings the time range instead, and a
// camera double-clicked there is played back from the range's begin.
TEST_F(e2eCameraPaneRoadTest, EachPageShowsItsToolsAndTheListPlaysOnThePlaybackPageByTime) {
  const pid_t client = Open("live4", "client");
  ASSERT_TRUE(WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= 4 * kBarPixels; }))
      << box_.WorkerLog();
  FindWindow();
  WaitPane(true, "e2e_camera_pane_live.png");

  // The PTZ button: the panel covers the bottom right of the window.
  const auto ptzShown = [&](const ScreenCells& s) {
    const Count n = CountIn(s, kPtzPanel, kPtzColour);
    return n.colour * 10 >= n.all * 4;
  };
  EXPECT_FALSE(ptzShown(ScreenCells::Read(x_.Name())));
  Click(kPaneX + 207, kPaneY + 18);
  EXPECT_TRUE(WaitScreen(ptzShown)) << "no PTZ panel after a click on 云台";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_camera_pane_ptz.png")));

  // The playback page: the panel goes, the time range comes, no video.
  Click(kPlaybackTabX, kTabY);
  WaitPane(false, "e2e_camera_pane_playback.png");
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return !ptzShown(s) && Sum(s.YellowPerCell()) < kBarPixels; }))
      << "the PTZ panel or the live cells stayed on the playback page";

  // The first camera double-clicked plays back: the platform's recordings
  // are asked for, a cell of this page draws the recorded pattern, and no
  // live start is made.
  EXPECT_EQ(CountOf(platform_.Journal(), "recording PLAY "), 0) << platform_.Journal();
  const std::string before = box_.LogOf("client");
  DoubleClickRow(0, 0);
  EXPECT_TRUE(box_.WaitFor([&] { return CountOf(platform_.Journal(), "recording PLAY ") >= 1; }, kLimitMs))
      << platform_.Journal();
  EXPECT_TRUE(WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= kBarPixels; }))
      << "no recorded pattern on the playback page";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_camera_pane_playback_played.png")));
  const std::string log = box_.LogOf("client");
  EXPECT_NE(log.find("PlayBack Start Camera(cam-1)", before.size()), npos) << log.substr(before.size());
  EXPECT_EQ(log.find("PlayReal Camera(", before.size()), npos) << log.substr(before.size());
  WaitPane(false, "e2e_camera_pane_playback_after.png");

  // Back on the live page the tools are there again.
  Click(kLiveTabX, kTabY);
  WaitPane(true, "e2e_camera_pane_live_again.png");
  CloseByClick(client);
}

// A playback request: on the live page, empty so far, the first camera
// double-clicked in the list plays live in a cell, and the picture moves;
// no playback is started.
TEST_F(e2eCameraPaneRoadTest, ACameraDoubleClickedOnTheLivePagePlaysLive) {
  const pid_t client = Open("playback2", "client");
  ASSERT_TRUE(WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= 2 * kBarPixels; }))
      << box_.WorkerLog();
  FindWindow();
  WaitPane(false, "e2e_camera_pane_playback_request.png");
  Click(kLiveTabX, kTabY);
  WaitPane(true, "e2e_camera_pane_live_empty.png");
  EXPECT_TRUE(WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) < kBarPixels; }))
      << "the live page shows video before any was asked for";
  const std::string before = box_.LogOf("client");

  DoubleClickRow(37, 0);
  ScreenCells first;
  ASSERT_TRUE(WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= kBarPixels; }, &first))
      << "no live picture after the double click\n"
      << box_.LogOf("client").substr(before.size());
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& later) { return first.ChangedInPicture(later) >= 20; }, nullptr, 10000))
      << "the live picture does not move";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_camera_pane_live_played.png")));
  const std::string log = box_.LogOf("client");
  EXPECT_NE(log.find("PlayReal Camera(cam-1) in Wnd 0 Start", before.size()), npos) << log.substr(before.size());
  EXPECT_EQ(log.find("PlayBack Start", before.size()), npos) << log.substr(before.size());
  // The worker was asked for one live stream (command 12), which the
  // platform's live media server serves.
  EXPECT_TRUE(box_.WaitFor([&] { return CountOf(box_.WorkerLog(), "Cmd 12 ") == 1; }, kLimitMs)) << box_.WorkerLog();
  WaitPane(true, "e2e_camera_pane_live_after.png");
  CloseByClick(client);
}
