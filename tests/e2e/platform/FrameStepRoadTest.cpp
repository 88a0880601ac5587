// Frame steps of a local file on the playback page, the way a person takes
// them: a clip recorded on a live cell's bar lands in the picture list, its
// row's menu plays it on the playback page, and the toolbar's step-back
// button shows the picture before the one shown while its step button
// comes forward again.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RoadFixture.h"

namespace fs = std::filesystem;

namespace {

// The yellow bars of the four live cells' pattern are larger than this.
constexpr int kBarPixels = 3000;
const std::string kTitle = "平台播放器";

struct Place {
  int x, y;
};
// Places in the main window (its skin form).
constexpr Place kCellRecordButton{41, 72};
constexpr Place kFirstRowName{927, 214};
// The row menu opens at the pointer; "播放" is its fourth row.
constexpr Place kMenuPlayOffset{40, 92};
// The playback page's toolbar with one track in the time bar.
constexpr Place kStepBackButton{206, 535};
constexpr Place kPlayButton{250, 535};
constexpr Place kStepButton{286, 535};
// The first playback cell's lower right corner, where the pattern's noise
// and running time change with every picture.
constexpr int kAreaLeft = 260, kAreaTop = 236, kAreaRight = 390, kAreaBottom = 286;

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
  }
  return files;
}

bool Yellow(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) < 80; }

class e2eFrameStepRoadTest : public RoadFixture {
 protected:
  bool Click(const Place& place) { return ClickIn(kTitle, place.x, place.y); }
  // The pixels of the first cell's changing corner as the screen shows them.
  std::vector<uint32_t> Corner() {
    int left = 0, top = 0;
    if (!Origin(kTitle, left, top)) return {};
    const ScreenCells screen = ScreenCells::Read(x_.Name());
    std::vector<uint32_t> out;
    for (int y = top + kAreaTop; y < top + kAreaBottom; ++y)
      for (int x = left + kAreaLeft; x < left + kAreaRight; ++x) out.push_back(screen.Pixel(x, y));
    return out;
  }
  // The corner once it stays the same over a while (the picture is still).
  std::vector<uint32_t> StillCorner() {
    std::vector<uint32_t> last = Corner(), now;
    box_.WaitFor(
        [&] {
          box_.WaitFor([] { return false; }, 400);
          now = Corner();
          const bool still = now == last;
          last = now;
          return still;
        },
        kLimitMs);
    return last;
  }
};

}  // namespace

TEST_F(e2eFrameStepRoadTest, TheStepBackButtonShowsALocalFilesPictureBeforeAndTheStepButtonComesForwardAgain) {
  const fs::path clips = box_.Root() / "clips";
  fs::create_directories(clips);
  std::ofstream(box_.ProgramFolder() / "KavrelConfig.xml")
      << "<KavrelConfig><SnapConfig><PicPath>" << (box_.Root() / "pictures").string() << "/</PicPath><RecPath>"
      << clips.string() << "/</RecPath></SnapConfig></KavrelConfig>";
  const pid_t client = Open("live4", "client");
  ASSERT_TRUE(WaitScreen([](const ScreenCells& s) {
    const auto cells = s.YellowPerCell();
    return cells[0] + cells[1] + cells[2] + cells[3] >= kBarPixels;
  })) << box_.WorkerLog();
  // A clip of more than the five seconds a clip must last.
  ASSERT_TRUE(Click(kCellRecordButton));
  box_.WaitFor([] { return false; }, 5600);
  ASSERT_TRUE(Click(kCellRecordButton));
  ASSERT_TRUE(box_.WaitFor([&] { return FilesIn(clips, ".mp4").size() == 1; }, kLimitMs)) << box_.WorkerLog();
  // The clip's row, then its menu's "播放".
  box_.WaitFor([] { return false; }, 1000);
  int left = 0, top = 0;
  ASSERT_TRUE(Origin(kTitle, left, top));
  ASSERT_TRUE(Xdotool(xdo::ClickAt(left + kFirstRowName.x, top + kFirstRowName.y, "3")));
  box_.WaitFor([] { return false; }, 800);
  ASSERT_TRUE(Xdotool(
      xdo::ClickAt(left + kFirstRowName.x + kMenuPlayOffset.x, top + kFirstRowName.y + kMenuPlayOffset.y)));
  // The clip plays in the first cell of the playback page.
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) {
    int left = 0, top = 0, yellow = 0;
    if (!Origin(kTitle, left, top)) return false;
    // Down the yellow bar of the first cell's pattern.
    for (int y = top + 90; y < top + 210; y += 2) yellow += Yellow(s.Pixel(left + 80, y)) ? 1 : 0;
    return yellow >= 40;
  }));
  const std::vector<uint32_t> playing = Corner();
  ASSERT_TRUE(box_.WaitFor([&] { return Corner() != playing; }, kLimitMs)) << "the clip does not play";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_frame_step_playing.png")));

  // Paused with the play button, the picture stays.
  ASSERT_TRUE(Click(kPlayButton));
  const std::vector<uint32_t> paused = StillCorner();
  // Each click on the step-back button shows another picture, the one
  // before; a click on the step button then shows the picture stepped back
  // from again.
  ASSERT_TRUE(Click(kStepBackButton));
  EXPECT_TRUE(box_.WaitFor([&] { return Corner() != paused; }, kLimitMs)) << "the step back showed no other picture";
  const std::vector<uint32_t> first = StillCorner();
  ASSERT_TRUE(Click(kStepBackButton));
  EXPECT_TRUE(box_.WaitFor([&] { return Corner() != first; }, kLimitMs)) << "the second step back showed no other picture";
  const std::vector<uint32_t> before = StillCorner();
  EXPECT_NE(before, paused);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_frame_step_back.png")));
  ASSERT_TRUE(Click(kStepButton));
  EXPECT_TRUE(box_.WaitFor([&] { return Corner() == first; }, kLimitMs))
      << "the step on did not come back to the picture stepped back from";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_frame_step_on.png")));
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
