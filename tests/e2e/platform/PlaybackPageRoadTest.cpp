// The playback page on the road a person takes: two recordings play in its
// cells with their spans on the time bar; each time the person comes back to
// the page from the live page, the cells and the time bar are there again.
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RoadFixture.h"

namespace fs = std::filesystem;

namespace {

// The yellow bar of a cell's test pattern is larger than this.
constexpr int kBarPixels = 3000;

// Places in the main window (its skin form): the page toolbar's snapshot
// button with two tracks in the time bar, the side pane's pictures tab, and
// the header of the picture list's first group.
struct Place {
  int x, y;
};
constexpr Place kSnapButton{628, 536};
constexpr Place kPicturesTab{913, 73};
constexpr int kGroupTitleLeft = 788, kGroupTitleTop = 146, kGroupTitleRight = 960, kGroupTitleBottom = 170;
// The camera's name ("Camera") in the header, drawn smooth on its light
// grey, has more pixels of its dark text than this; an empty title none.
constexpr int kTitlePixels = 60;

bool Dark(uint32_t rgb) { return (rgb >> 16 & 0xFF) < 170 && (rgb >> 8 & 0xFF) < 170 && (rgb & 0xFF) < 170; }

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

// The snapshot button of the page's toolbar takes the selected cell's
// recording: a picture of the stream's size, filed in the picture list
// under the camera's group, whose title names the camera.
TEST_F(e2ePlaybackPageRoadTest, TheSnapshotButtonFilesARecordingsPictureUnderItsCamerasGroup) {
  const fs::path pictures = box_.Root() / "pictures";
  fs::create_directories(pictures);
  std::ofstream(box_.ProgramFolder() / "KavrelConfig.xml")
      << "<KavrelConfig><SnapConfig><PicPath>" << pictures.string() << "/</PicPath><RecPath>"
      << (box_.Root() / "clips").string() << "/</RecPath></SnapConfig></KavrelConfig>";
  const pid_t client = Open("playback2", "client");
  ASSERT_TRUE(box_.WaitFor([&] { return Origin("平台播放器", left_, top_); }, kLimitMs));
  ScreenCells playing;
  ASSERT_TRUE(WaitScreen(
      [&](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= 2 * kBarPixels && SpanPixels(s) >= 200; }, &playing))
      << "yellow " << Sum(playing.YellowPerCell()) << ", span pixels " << SpanPixels(playing) << "\n"
      << box_.WorkerLog();

  ASSERT_TRUE(ClickIn("平台播放器", kSnapButton.x, kSnapButton.y));
  fs::path shot;
  std::string seen;
  ASSERT_TRUE(box_.WaitFor(
      [&] {
        for (const fs::path& file : FilesIn(pictures, ".jpg")) shot = file;
        seen = shot.empty() ? std::string() : RunTool("identify -format '%m %w %h' '" + shot.string() + "'");
        return seen == "JPEG 640 360";
      },
      kLimitMs))
      << "waited for a picture of the recording's 640 x 360 in " << pictures << ", saw '" << seen << "' of " << shot
      << "\n" << box_.WorkerLog();
  // The side pane's pictures: the group's header shows the camera's name.
  ASSERT_TRUE(ClickIn("平台播放器", kPicturesTab.x, kPicturesTab.y));
  int title = 0;
  const bool titled = WaitScreen([&](const ScreenCells& s) {
    title = 0;
    for (int y = top_ + kGroupTitleTop; y < top_ + kGroupTitleBottom; ++y) {
      for (int x = left_ + kGroupTitleLeft; x < left_ + kGroupTitleRight; ++x) title += Dark(s.Pixel(x, y)) ? 1 : 0;
    }
    return title >= kTitlePixels;
  });
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_playback_page_snapshot.png")));
  EXPECT_TRUE(titled) << "waited for the camera's name in the group header, " << title << " text pixels";
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
