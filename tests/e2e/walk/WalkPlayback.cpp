// The operator's walk over the playback page: two recordings play from the
// platform's playback link, and each control of the page is used by the
// pointer and the keyboard: the camera list, the time bar (click, double
// click, drag), the pane's time range, each speed, pause and frame steps,
// snapshot, clip, download, the cells' bar and the layout pop-up.
#include <algorithm>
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
// Its scale's + and - above it.
constexpr Place kZoomIn{14, 56 + 498 + 10}, kZoomOut{118, 56 + 498 + 10};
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
  // The light pixels of the layout pop-up above the toolbar, left of the
  // page's other controls.
  struct PopUpBox {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  };
  PopUpBox LayoutPopUp(const ScreenCells& s) {
    PopUpBox box;
    int left = 0, top = 0;
    if (!w().Origin(left, top)) return box;
    for (int y = top + 380; y < top + 518; ++y) {
      for (int x = std::max(0, left - 20); x < left + 63; ++x) {
        const uint32_t c = s.Pixel(x, y);
        if ((c >> 16 & 0xFF) < 0xD0 || (c >> 8 & 0xFF) < 0xD0 || (c & 0xFF) < 0xD0) continue;
        box.left = std::min(box.left, x - left);
        box.right = std::max(box.right, x - left);
        box.top = std::min(box.top, y - top);
        box.bottom = std::max(box.bottom, y - top);
      }
    }
    return box;
  }
  // Pixels of the message list's title bar (420 wide, centred over the
  // window) in the colour of the window's own.
  int ListTitle(const ScreenCells& s) {
    return w().Count(s, {310, 680 / 2 - 150 + 8, 700, 680 / 2 - 150 + 9},
                     [](uint32_t rgb) { return Near(rgb, kTitleBlue, 8); });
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

// Each speed: the toolbar's speed label shows it, the worker is told, and
// the recording plays on.
TEST_F(WalkPlayback, EachSpeedIsShownToldToTheWorkerAndPlays) {
  const Area label{584, 56 + 462 + 8, 612, 56 + 462 + 28};
  const auto labelPixels = [&](const ScreenCells& s) {
    std::vector<uint32_t> out;
    int left = 0, top = 0;
    w().Origin(left, top);
    for (int y = label.top; y < label.bottom; ++y)
      for (int x = label.left; x < label.right; ++x) out.push_back(s.Pixel(left + x, top + y));
    return out;
  };
  for (const Speed& speed : kSpeeds) {
    const auto before = labelPixels(w().Screen());
    const size_t worker = w().WorkerMark();
    ASSERT_TRUE(w().Click({speed.x, kToolY}));
    EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return labelPixels(s) != before; }))
        << "the speed label did not change for " << speed.name;
    EXPECT_TRUE(w().WaitFor([&] { return w().WorkerSince(worker).find("Cmd ") != npos; }))
        << "the worker was not told the speed " << speed.name;
    EXPECT_TRUE(Moving(10000)) << "the recording does not play at " << speed.name;
    w().Shot(std::string("playback_speed_") + (speed.name[1] == '/' ? std::string("1_") + speed.name[2] : speed.name));
  }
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
  w().Shot("playback_stepped");
  ASSERT_TRUE(w().Click(kPlay));
  EXPECT_TRUE(Moving(10000)) << "the recording did not play on after the step";
}

// 向前回看 while playing goes back in the recording.
TEST_F(WalkPlayback, TheStepBackGoesBackInThePlayingRecording) {
  const auto before = Clock();
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(w().Click(kStepBack));
  std::optional<int64_t> back;
  EXPECT_TRUE(w().WaitFor([&] {
    back = Clock();
    return back && *back < *before;
  }, 10000)) << "向前回看 showed no earlier picture than " << *before << " ms: " << (back ? *back : -1) << " ms";
  w().Shot("playback_step_back");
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

// A double click on the time bar's first track plays from the time there
// (the recording spans x 392 to 641 of the half hour shown).
TEST_F(WalkPlayback, ADoubleClickOnTheTimeBarPlaysFromThere) {
  const auto before = Clock();
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(w().DoubleClick({600, kTrack0Y}));
  std::optional<int64_t> moved;
  EXPECT_TRUE(w().WaitFor([&] {
    moved = Clock();
    return moved && *moved > *before + 10 * 60 * 1000;
  })) << "the double click did not move the play time on: " << (moved ? *moved - *before : 0) << " ms";
  w().Shot("playback_timebar_double_click");
}

// A click on a track of the time bar selects it (its row is drawn in the
// selection's blue) and leaves the play time where it is.
TEST_F(WalkPlayback, AClickOnTheTimeBarSelectsTheTrack) {
  const auto selected = [&](const ScreenCells& s, int y) { return Near(w().At(s, {100, y}), 0xD0E1F7, 8); };
  for (const int y : {kTrack0Y + 16, kTrack0Y}) {
    ASSERT_TRUE(w().Click({100, y}));
    EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return selected(s, y); }, &screen_))
        << "the track at " << y << " is not selected: " << std::hex << w().At(screen_, {100, y});
  }
  w().Shot("playback_timebar_click");
  EXPECT_TRUE(Moving(10000)) << "the recording does not play on after the clicks";
}

// A drag along the time bar (zoomed in with its + first, so that there is
// room to pan) moves its times under the pointer, and the recording plays
// on.
TEST_F(WalkPlayback, ADragOfTheTimeBarMovesItsTimes) {
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(w().Click(kZoomIn));
    w().Pause(300);
  }
  const Area axis{0, 580, 760, 606};
  const ScreenCells shown = w().Screen();
  int left = 0, top = 0;
  ASSERT_TRUE(w().Origin(left, top));
  const auto changed = [&](const ScreenCells& s) {
    int n = 0;
    for (int y = axis.top; y < axis.bottom; ++y)
      for (int x = axis.left; x < axis.right; ++x) n += s.Pixel(left + x, top + y) != shown.Pixel(left + x, top + y);
    return n > 200;
  };
  ASSERT_TRUE(w().Drag({500, kTrack0Y}, {300, kTrack0Y}));
  EXPECT_TRUE(w().WaitScreen(changed, nullptr, 10000)) << "the bar's times did not move with the drag";
  w().Shot("playback_timebar_drag");
  EXPECT_TRUE(Moving(10000)) << "the recording does not play on after the drag";
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(w().Click(kZoomOut));
    w().Pause(300);
  }
}

// The layout button's pop-up under the pointer: 55 x 120 (inside its
// one-pixel frame), its bottom at the button's; away from it, it goes.
// (Once it is up it covers the button: the click's 40 x 103 pop-up is the
// page's own test's.)
TEST_F(WalkPlayback, TheLayoutPopUpHasItsSizeUnderThePointer) {
  ASSERT_TRUE(w().MoveTo(kArrange));
  ScreenCells s;
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& now) { return LayoutPopUp(now).top <= 430; }, &s))
      << "the pop-up did not open over the button";
  w().Shot("playback_arrange_hover");
  const PopUpBox box = LayoutPopUp(s);
  EXPECT_EQ(box.left, 7);
  EXPECT_EQ(box.right - box.left + 1, 55 - 2);
  EXPECT_EQ(box.top, 429);
  ASSERT_TRUE(w().MoveTo({400, 300}));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& now) { return LayoutPopUp(now).top > 500; }))
      << "the pop-up stayed with the pointer away";
}

// A camera that has a map link (the platform's page of the generation that
// names such cameras) plays back with one more button on its cell's bar,
// the map link: a click on it reaches the worker as command 31 for the
// cell and its camera. The two recordings of the walk play again after.
TEST_F(WalkPlayback, TheCellBarsMapLinkReachesTheWorker) {
  // The light glyph columns of the first cell's bar, left of the second cell.
  const auto glyphs = [&](const ScreenCells& s) {
    std::vector<bool> lit(380);
    for (int x = 0; x < 380; ++x)
      for (int y = 56 + 4; y < 56 + 26 && !lit[x]; ++y) {
        const uint32_t c = w().At(s, {x, y});
        lit[x] = (c >> 16 & 0xFF) >= 0xA0 && (c >> 8 & 0xFF) >= 0xA0 && (c & 0xFF) >= 0xA0;
      }
    return lit;
  };
  const std::vector<bool> without = glyphs(screen_);
  // The button the bar gained: the one run of columns lit now and not before.
  const auto added = [&](const ScreenCells& s, int& left, int& right) {
    const std::vector<bool> now = glyphs(s);
    left = right = -1;
    for (int x = 0; x < int(now.size()); ++x) {
      if (!now[x] || without[x]) continue;
      if (left >= 0 && x > right + 4) return false;
      if (left < 0) left = x;
      right = x;
    }
    return left >= 0 && right - left >= 6 && right - left < 20;
  };
  const size_t worker = w().WorkerMark();
  const pid_t opened = w().Open("playback_map_link", "map_link");
  ASSERT_EQ(w().Box().WaitExit(opened, kLimitMs), 0) << "the link was not handed to the running client";
  int left = -1, right = -1;
  ScreenCells s;
  EXPECT_TRUE(w().WaitScreen(
      [&](const ScreenCells& now) { return Sum(now.YellowPerCell()) >= kBarPixels && added(now, left, right); }, &s))
      << "the first cell does not play the camera with a map button on its bar: " << Sum(s.YellowPerCell())
      << " pattern pixels, the new glyphs from x " << left << " to " << right;
  w().Shot("playback_map_link_bar");
  ASSERT_GE(left, 0);
  ASSERT_TRUE(w().Click({(left + right) / 2, 56 + 14}));
  const std::string command = "Cmd 31 PLAY_CMD_ADD_IMPACT (40 bytes) key=100 main=" +
                              std::to_string(w().Box().MainWindow()) + " code=cam-1\n";
  EXPECT_TRUE(w().WaitFor([&] { return w().WorkerSince(worker).find(command) != npos; }))
      << "no " << command << "at the worker:\n" << w().WorkerSince(worker);
  w().Pause(800);
  w().Shot("playback_map_link");
  // Back to the walk's two recordings, from the platform's link.
  const pid_t again = w().Open("playback2", "playback2_again");
  ASSERT_EQ(w().Box().WaitExit(again, kLimitMs), 0) << "the link was not handed to the running client";
  EXPECT_TRUE(w().WaitScreen([](const ScreenCells& now) { return Sum(now.YellowPerCell()) >= 2 * kBarPixels; }, &s))
      << "the two recordings do not play again: " << Sum(s.YellowPerCell()) << " pattern pixels";
}

// The cell bar's digital zoom (its third button) over a playing
// recording: a rectangle dragged over the first cell's picture shows that
// part over the cell (its yellow bar grows beyond the second cell's); the
// button again shows the whole picture.
TEST_F(WalkPlayback, TheCellBarsDigitalZoomShowsADraggedPart) {
  constexpr Place kBarZoom{65, 71};
  // Only the top row plays: each cell's bar lies in two quarters.
  const auto first = [](const ScreenCells& s) { return s.YellowPerCell()[0] + s.YellowPerCell()[2]; };
  const auto beside = [](const ScreenCells& s) { return s.YellowPerCell()[1] + s.YellowPerCell()[3]; };
  ASSERT_TRUE(w().Click(kBarZoom));
  w().Pause(300);
  ASSERT_TRUE(w().Drag({70, 100}, {230, 220}));
  const bool zoomed = w().WaitScreen([&](const ScreenCells& s) { return first(s) > beside(s) * 2; }, &screen_, 10000);
  w().Shot("playback_digital_zoom");
  EXPECT_TRUE(zoomed) << "the dragged part did not show over the first cell: " << first(screen_)
                      << " yellow pixels, " << beside(screen_) << " in the second cell";
  ASSERT_TRUE(w().Click(kBarZoom));
  const bool back = w().WaitScreen(
      [&](const ScreenCells& s) { return beside(s) >= kBarPixels && first(s) < beside(s) * 5 / 4; }, &screen_, 10000);
  w().Shot("playback_digital_zoom_off");
  EXPECT_TRUE(back) << "the button again did not show the whole picture: " << first(screen_)
                    << " yellow pixels in the first cell, " << beside(screen_) << " in the second";
}

// The download button: the span dialog, 确定, and the worker is asked to
// download (command 7); the tool's start is told in the message list.
TEST_F(WalkPlayback, TheDownloadReachesTheWorkerAndTheMessageListTellsTheToolsStart) {
  const size_t worker = w().WorkerMark();
  // The first cell chosen, then the toolbar's download.
  ASSERT_TRUE(w().Click({200, 200}));
  ASSERT_TRUE(w().Click(kDownload));
  ASSERT_TRUE(w().WaitDialog(360, 200)) << "no span dialog after the download button";
  w().Shot("playback_download_dialog");
  ASSERT_TRUE(w().Click(InDialog(360, 200, {195, 167})));
  EXPECT_TRUE(w().WaitFor([&] { return w().WorkerSince(worker).find("Cmd 7 ") != npos; }))
      << "no download command at the worker:\n" << w().WorkerSince(worker);
  EXPECT_TRUE(w().WaitFor([&] { return fs::exists(w().ToolLog()); })) << "the download tool did not start";
  // The message list in the middle of the window, the tool's start in its
  // first row: dark text on the white list.
  ScreenCells s;
  EXPECT_TRUE(w().WaitScreen(
      [&](const ScreenCells& now) {
        return ListTitle(now) > 350 &&
               w().Count(now, {320, 254, 700, 268}, [](uint32_t rgb) {
                 return (rgb >> 16 & 0xFF) < 0xD0 || (rgb >> 8 & 0xFF) < 0xD0 || (rgb & 0xFF) < 0xD0;
               }) >= 100;
      },
      &s))
      << "no message list with a row: " << ListTitle(s) << " pixels of its title bar";
  w().Pause(500);
  w().Shot("playback_download_message");
  // Closed by its X: over the cells it hides their clocks from the cases
  // after.
  ASSERT_TRUE(w().Click({(1024 - 420) / 2 + 403, 680 / 2 - 150 + 15}));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& now) { return ListTitle(now) < 100; }, &s))
      << "the message list stayed after its X: " << ListTitle(s) << " pixels of its title bar";
}

// The message list, shown by a download's report, leaves the header's
// logo, title and page radios uncovered, and closes with its X.
TEST_F(WalkPlayback, TheMessageListClosesWithItsX) {
  const ScreenCells head = w().Screen();
  if (ListTitle(head) < 350) {
    ASSERT_TRUE(w().Click({200, 200}));
    ASSERT_TRUE(w().Click(kDownload));
    ASSERT_TRUE(w().WaitDialog(360, 200)) << "no span dialog after the download button";
    ASSERT_TRUE(w().Click(InDialog(360, 200, {195, 167})));
  }
  ScreenCells s;
  ASSERT_TRUE(w().WaitScreen([&](const ScreenCells& now) { return ListTitle(now) > 350; }, &s))
      << "no message list in the middle of the window: " << ListTitle(s) << " pixels of its title bar";
  EXPECT_TRUE(Near(w().At(s, {26, 28}), 0x1E90FF, 30)) << "the logo is covered: " << std::hex << w().At(s, {26, 28});
  EXPECT_EQ(w().Count(s, {0, 0, 600, 40}, [](uint32_t rgb) { return rgb == 0xFFFFFF; }),
            w().Count(head, {0, 0, 600, 40}, [](uint32_t rgb) { return rgb == 0xFFFFFF; }))
      << "the header's title and radios changed under the message list";
  w().Shot("playback_message_list");
  ASSERT_TRUE(w().Click({(1024 - 420) / 2 + 403, 680 / 2 - 150 + 15}));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& now) { return ListTitle(now) < 100; }, &s))
      << "the message list stayed after its X: " << ListTitle(s) << " pixels of its title bar";
  w().Shot("playback_message_list_closed");
}

// The full screen check: the cells cover the screen; Esc brings the page back.
// (Last: when Esc fails, the page may stay in full screen; the walk's end
// gets it out.)
TEST_F(WalkPlayback, FullScreenAndEsc) {
  const int window = Sum(screen_.YellowPerCell());
  ASSERT_TRUE(w().Click(kFullScreen));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return Sum(s.YellowPerCell()) > window * 2; }, &screen_))
      << "the cells did not grow over the screen: " << Sum(screen_.YellowPerCell()) << ", " << window
      << " in the window";
  const auto grown = std::chrono::steady_clock::now();
  w().Shot("playback_full_screen");
  // An Esc within half a second of the toggle is taken for the press that
  // made it and changes nothing: the key comes after that.
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - grown);
  if (since.count() < 600) w().Pause(600 - static_cast<int>(since.count()));
  ASSERT_TRUE(w().Key({"Escape"}));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return Sum(s.YellowPerCell()) < window * 3 / 2; }, &screen_,
                             10000))
      << "Esc did not end the full screen: " << Sum(screen_.YellowPerCell()) << " pattern pixels, " << window
      << " in the window";
  w().Shot("playback_full_screen_esc");
}
