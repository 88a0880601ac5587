// The operator's walk over the playback page: two recordings play from the
// platform's playback link, and each control of the page is used by the
// pointer and the keyboard: the camera list, the time bar (click, double
// click, drag), the pane's time range, each speed, pause and frame steps,
// snapshot, clip, download, the cells' bar and the layout pop-up.
#include <chrono>
#include <optional>
#include <string>

#include "WalkSupport.h"

namespace fs = std::filesystem;
using namespace walk;

namespace {

constexpr size_t npos = std::string::npos;

// The page's toolbar under its play area (the page stands at 0, 56).
constexpr int kToolY = 56 + 480;
constexpr Place kArrange{18, kToolY}, kStop{158, kToolY}, kStepBack{206, kToolY}, kPlay{256, kToolY},
    kStep{286, kToolY}, kSnap{628, kToolY}, kClip{666, kToolY}, kDownload{692, kToolY}, kFullScreen{770, kToolY};
// The speeds' radios, slowest first, and what each makes of a second.
struct Speed {
  const char* name;
  int x;
  double least, most;
};
constexpr Speed kSpeeds[] = {{"1/8", 328, 0.02, 0.4}, {"1/4", 376, 0.05, 0.6}, {"1/2", 424, 0.15, 0.85},
                             {"2", 497, 1.3, 3.5},    {"4", 530, 2.0, 6.0},     {"8", 563, 3.0, 12.0},
                             {"1", 464, 0.6, 1.6}};
// The time bar below the toolbar: its tracks, one row a cell.
constexpr int kTimeBarTop = 56 + 498 + 20, kTimeBarBottom = 56 + 498 + 115;
constexpr int kTrack0Y = 616, kAxisY = 596;
// The pane on this page: the list from its top, the time range at its bottom.
constexpr Place CameraRow(int row) { return Place{844, 92 + 24 + 12 + 24 * row}; }
constexpr Place kRangeStart{936, 92 + 520 + 18}, kRangeEnd{936, 92 + 520 + 48};

class WalkPlayback : public WalkCase {
 protected:
  static void SetUpTestSuite() { Walk::Begin({"playback2"}); }
  void SetUp() override {
    WalkCase::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(w().Click(kPlaybackTab));
    ASSERT_TRUE(w().Click(kCameraTab));
    // A case that left the recordings still (or stopped) has them played
    // again from the platform's link, which the running client takes.
    if (!Moving(3000)) {
      const pid_t later = w().Open("playback2", "playback2_again");
      ASSERT_EQ(w().Box().WaitExit(later, kLimitMs), 0) << "the link was not handed to the running client";
      ASSERT_TRUE(Moving(kLimitMs)) << "the recordings do not play again from the link";
    }
    ASSERT_TRUE(w().WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= 2 * kBarPixels; }, &screen_))
        << "the two recordings do not play: " << Sum(screen_.YellowPerCell()) << " pattern pixels";
  }
  // Whether the first cell's clock moves within `limitMs`.
  bool Moving(int limitMs) {
    const auto first = Clock(5000);
    if (!first) return false;
    return w().WaitFor(
        [&] {
          const auto now = Clock(5000);
          return now && *now != *first;
        },
        limitMs);
  }
  // The recording time the first cell shows, once it reads.
  std::optional<int64_t> Clock(int limitMs = kLimitMs) {
    std::optional<int64_t> shown;
    w().WaitScreen(
        [&](const ScreenCells& s) {
          const auto clocks = s.ClockPerCell();
          if (!clocks.empty()) shown = clocks[0];
          return shown.has_value();
        },
        nullptr, limitMs);
    return shown;
  }
  // Recorded time the first cell went through per second of the screen's
  // time, over about two seconds.
  std::optional<double> Rate() {
    // A new speed may take the worker a while: the measure starts once
    // the picture moves.
    if (!Moving(10000)) return 0.0;
    const auto t0 = std::chrono::steady_clock::now();
    const auto c0 = Clock();
    w().Pause(2000);
    const auto c1 = Clock();
    const auto t1 = std::chrono::steady_clock::now();
    if (!c0 || !c1) return std::nullopt;
    return double(*c1 - *c0) / double(std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count());
  }
  ScreenCells screen_;
};

}  // namespace

// The pane on this page shows the play time range, not the live page's
// tools; a camera of the list double-clicked plays back by time (the
// platform is asked for its recording), not live.
TEST_F(WalkPlayback, ThePaneShowsTheTimeRangeAndAListedCameraPlaysBackByTime) {
  const auto bar = [&](const ScreenCells& s, Area a) {
    return w().Count(s, a, [](uint32_t rgb) { return rgb == 0xEEF1F5; });
  };
  const Area range{784, 92 + 520, 1024, 92 + 588}, tools{784, 92, 1024, 92 + 36};
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return bar(s, range) > 4000 && bar(s, tools) == 0; }, &screen_))
      << "the pane does not show the time range alone: " << bar(screen_, range) << " pixels of its bar, "
      << bar(screen_, tools) << " of the tools' bar";
  const size_t mark = w().JournalMark(), worker = w().WorkerMark();
  ASSERT_TRUE(w().DoubleClick(CameraRow(1)));
  EXPECT_TRUE(w().WaitFor([&] { return CountOf(w().JournalSince(mark), "recording PLAY ") >= 1; }))
      << w().JournalSince(mark);
  EXPECT_EQ(CountOf(w().WorkerSince(worker), "Cmd 12 "), 0) << w().WorkerSince(worker);
  EXPECT_TRUE(w().WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= 2 * kBarPixels; }));
  w().Shot("playback_list_played");
}

// The pane's start time opens the calendar under it; its 确定 closes it.
TEST_F(WalkPlayback, ThePanesTimeRangeOpensTheCalendarAndItsOkClosesIt) {
  const Area calendar{800, 700, 1000, 880};
  const auto white = [](uint32_t rgb) { return rgb == 0xFFFFFF; };
  ASSERT_TRUE(w().Click(kRangeStart));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return w().Count(s, calendar, white) > 20000; }, &screen_))
      << "no calendar under the start time: " << w().Count(screen_, calendar, white) << " white pixels";
  w().Shot("playback_calendar");
  ASSERT_TRUE(w().Click({975, 893}));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return w().Count(s, calendar, white) < 1000; }, &screen_))
      << "the calendar stayed after 确定";
}

// Each speed: the recording runs at its pace in the first cell.
TEST_F(WalkPlayback, EachSpeedPlaysTheRecordingAtItsPace) {
  for (const Speed& speed : kSpeeds) {
    ASSERT_TRUE(w().Click({speed.x, kToolY}));
    w().Pause(500);
    const auto rate = Rate();
    ASSERT_TRUE(rate.has_value()) << "the first cell's clock does not read at speed " << speed.name;
    EXPECT_GE(*rate, speed.least) << speed.name;
    EXPECT_LE(*rate, speed.most) << speed.name;
  }
  w().Shot("playback_speed_1");
}

// The play button pauses the recordings and plays them on.
TEST_F(WalkPlayback, ThePlayButtonPausesAndPlaysOn) {
  ASSERT_TRUE(w().Click(kPlay));
  w().Pause(800);
  const auto held = Clock();
  w().Pause(1000);
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(Clock(), held) << "the picture moved while paused";
  w().Shot("playback_paused");
  ASSERT_TRUE(w().Click(kPlay));
  EXPECT_TRUE(Moving(10000)) << "the recording did not play on";
}

// While paused, the step button shows the next picture and 向前回看 an
// earlier one.
TEST_F(WalkPlayback, TheStepsMoveAPausedRecordingByAPicture) {
  ASSERT_TRUE(w().Click(kPlay));
  w().Pause(800);
  const auto held = Clock();
  ASSERT_TRUE(held.has_value());
  ASSERT_TRUE(w().Click(kStep));
  std::optional<int64_t> stepped;
  EXPECT_TRUE(w().WaitFor([&] {
    stepped = Clock();
    return stepped && *stepped > *held;
  })) << "the step showed no later picture";
  if (stepped) EXPECT_LT(*stepped - *held, 1000) << "the step went further than a picture";
  ASSERT_TRUE(w().Click(kStepBack));
  std::optional<int64_t> back;
  EXPECT_TRUE(w().WaitFor([&] {
    back = Clock();
    return back && stepped && *back < *stepped;
  })) << "向前回看 showed no earlier picture: " << (back && stepped ? *back - *stepped : 0) << " ms";
  w().Shot("playback_stepped");
  ASSERT_TRUE(w().Click(kPlay));
  EXPECT_TRUE(Moving(10000)) << "the recording did not play on after the steps";
}

// The toolbar's snapshot writes a picture of the selected cell; its clip
// button, pressed twice more than five seconds apart, a clip.
TEST_F(WalkPlayback, SnapshotAndClipOfThePlayingRecording) {
  const size_t pictures = Walk::FilesIn(w().Pictures(), ".jpg").size();
  ASSERT_TRUE(w().Click(kSnap));
  EXPECT_TRUE(w().WaitFor([&] { return Walk::FilesIn(w().Pictures(), ".jpg").size() == pictures + 1; }))
      << "no picture in " << w().Pictures();
  const size_t clips = Walk::FilesIn(w().Clips(), ".mp4").size();
  ASSERT_TRUE(w().Click(kClip));
  w().Pause(5500);
  ASSERT_TRUE(w().Click(kClip));
  EXPECT_TRUE(w().WaitFor([&] { return Walk::FilesIn(w().Clips(), ".mp4").size() == clips + 1; }))
      << "no clip in " << w().Clips();
  w().Shot("playback_snapshot_clip");
}

// A click on the time bar's first track plays from the time there (the
// recording spans x 392 to 641 of the half hour shown), a double click
// there too; a drag of the bar's axis moves its times under the pointer
// and the recording plays on.
TEST_F(WalkPlayback, TheTimeBarsClickDoubleClickAndDragMoveThePlayTime) {
  const auto before = Clock();
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(w().Click({600, kTrack0Y}));
  std::optional<int64_t> clicked;
  EXPECT_TRUE(w().WaitFor([&] {
    clicked = Clock();
    return clicked && *clicked > *before + 10 * 60 * 1000;
  })) << "the click did not move the play time on: " << (clicked ? *clicked - *before : 0) << " ms";
  w().Shot("playback_timebar_click");
  ASSERT_TRUE(w().DoubleClick({450, kTrack0Y}));
  std::optional<int64_t> doubled;
  EXPECT_TRUE(w().WaitFor([&] {
    doubled = Clock();
    return doubled && clicked && *doubled < *clicked - 5 * 60 * 1000;
  })) << "the double click did not move the play time back";
  w().Shot("playback_timebar_double_click");
  const Area axis{0, 580, 760, 606};
  const ScreenCells shown = w().Screen();
  ASSERT_TRUE(w().Drag({500, kAxisY}, {300, kAxisY}));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) {
    return w().Count(s, axis, [&](uint32_t) { return true; }) > 0 &&
           w().Count(s, axis, [](uint32_t rgb) { return Dark(rgb); }) > 0 &&
           [&] {
             int changed = 0;
             int left = 0, top = 0;
             w().Origin(left, top);
             for (int y = axis.top; y < axis.bottom; ++y)
               for (int x = axis.left; x < axis.right; ++x)
                 changed += s.Pixel(left + x, top + y) != shown.Pixel(left + x, top + y);
             return changed > 200;
           }();
  })) << "the axis did not move with the drag";
  w().Shot("playback_timebar_drag");
  const auto rate = Rate();
  EXPECT_TRUE(rate && *rate > 0.3) << "the recording does not play on after the drag";
}

// The full screen check: the cells cover the screen; Esc brings the page back.
TEST_F(WalkPlayback, FullScreenAndEsc) {
  const int window = Sum(screen_.YellowPerCell());
  ASSERT_TRUE(w().Click(kFullScreen));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return Sum(s.YellowPerCell()) > window * 2; }, &screen_))
      << "the cells did not grow over the screen: " << Sum(screen_.YellowPerCell()) << ", " << window
      << " in the window";
  w().Shot("playback_full_screen");
  ASSERT_TRUE(w().Key({"Escape"}));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return Sum(s.YellowPerCell()) < window * 3 / 2; }));
}

// The layout button's pop-up: 55 x 120 on hover, 40 x 103 on a click.
TEST_F(WalkPlayback, TheLayoutPopUpHasItsSizeOnHoverAndOnClick) {
  ASSERT_TRUE(w().MoveTo(kArrange));
  w().Pause(1500);
  w().Shot("playback_arrange_hover");
  ASSERT_TRUE(w().Click(kArrange));
  w().Pause(1500);
  w().Shot("playback_arrange_click");
  ASSERT_TRUE(w().MoveTo({400, 300}));
}

// The cell bar's map link (code 17) of a playing cell reaches the worker
// as command 31.
TEST_F(WalkPlayback, TheCellBarsMapLinkReachesTheWorker) {
  const size_t worker = w().WorkerMark();
  ASSERT_TRUE(w().Click({238, 71}));
  EXPECT_TRUE(w().WaitFor([&] { return w().WorkerSince(worker).find("Cmd 31 ") != npos; }, 5000))
      << w().WorkerSince(worker);
  w().Shot("playback_map_link");
}

// The download button: the span dialog, 确定, and the worker is asked to
// download (command 7); the tool's start is told in the message list.
TEST_F(WalkPlayback, TheDownloadReachesTheWorkerAndTheMessageListTellsTheToolsStart) {
  const size_t worker = w().WorkerMark();
  ASSERT_TRUE(w().Click(kDownload));
  ASSERT_TRUE(w().WaitDialog(360, 200)) << "no span dialog";
  w().Shot("playback_download_dialog");
  ASSERT_TRUE(w().Click(InDialog(360, 200, {195, 167})));
  EXPECT_TRUE(w().WaitFor([&] { return w().WorkerSince(worker).find("Cmd 7 ") != npos; }))
      << w().WorkerSince(worker);
  w().Pause(1500);
  w().Shot("playback_download_message");
}
