// Frame steps back of recordings on the playback page, the way a person
// takes them: the left arrow key pauses two playing recordings and steps
// them back a picture a press, further back than the last second drawn, the
// worker asking the platform's media server for them again from earlier on.
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RoadFixture.h"

namespace {

class e2eRecordingStepBackRoadTest : public RoadFixture {};

}  // namespace

// Each press of the left arrow key shows, in both cells, the picture one
// frame interval (40 ms at 25 a second) before the one it showed, also once
// more than a second of pictures has been stepped back over.
TEST_F(e2eRecordingStepBackRoadTest, TheLeftArrowStepsTwoRecordingsBackAPictureEachPressBeyondTheLastSecond) {
  const pid_t client = Open("playback2", "client");
  std::vector<std::optional<int64_t>> clocks;
  const auto twoClocks = [](const std::vector<std::optional<int64_t>>& c) { return c.size() == 2 && c[0] && c[1]; };
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) {
    clocks = s.ClockPerCell();
    return twoClocks(clocks);
  })) << box_.WorkerLog();
  // Two seconds played, so that the steps go back beyond the second drawn last.
  const std::vector<std::optional<int64_t>> first = clocks;
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) {
    clocks = s.ClockPerCell();
    return twoClocks(clocks) && *clocks[0] >= *first[0] + 2000 && *clocks[1] >= *first[1] + 2000;
  }));
  // The keys go to the window with the focus: a click on the page's first cell.
  const std::pair<int, int> cell = ScreenCells::Read(x_.Name()).VideoTopLeft()[0];
  ASSERT_GE(cell.first, 0);
  ASSERT_TRUE(Xdotool(xdo::ClickAt(cell.first + 60, cell.second + 60)));
  // The first press pauses both and steps them back; the time each shows then stays.
  ASSERT_TRUE(Xdotool(xdo::Key({"Left"})));
  std::vector<std::optional<int64_t>> shown, still;
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) {
    box_.WaitFor([] { return false; }, 400);
    shown = still;
    still = s.ClockPerCell();
    return twoClocks(still) && shown == still;
  })) << "the cells did not stand still";
  const int asked = CountOf(platform_.Journal(), "starttime=");
  std::vector<std::string> moved;
  for (int press = 0; press < 35; ++press) {
    ASSERT_TRUE(Xdotool(xdo::Key({"Left"})));
    std::vector<std::optional<int64_t>> now;
    const bool both = WaitScreen([&](const ScreenCells& s) {
      now = s.ClockPerCell();
      return twoClocks(now) && *now[0] != *shown[0] && *now[1] != *shown[1];
    });
    if (press == 30) EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_frame_step_recordings_back.png")));
    std::ostringstream step;
    if (both) step << *now[0] - *shown[0] << "/" << *now[1] - *shown[1];
    else step << "none";
    moved.push_back(step.str());
    if (!both) break;
    shown = now;
  }
  std::string presses;
  for (size_t i = 0; i < moved.size(); ++i)
    if (moved[i] != "-40/-40") presses += " press " + std::to_string(i + 2) + ": " + moved[i];
  EXPECT_EQ(moved, std::vector<std::string>(35, "-40/-40")) << presses << "\n" << box_.WorkerLog();
  // Both recordings were asked for again, from earlier on.
  EXPECT_GE(CountOf(platform_.Journal(), "starttime="), asked + 2) << platform_.Journal();
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0) << box_.LogOf("client");
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
