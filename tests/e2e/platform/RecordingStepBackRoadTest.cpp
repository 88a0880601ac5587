// Frame steps back of recordings on the playback page, the way a person
// takes them: the left arrow key pauses two playing recordings and steps
// them back a picture a press, further back than the last second drawn, the
// worker asking the platform's media server for them again from earlier on.
#include <string>
#include <vector>

#include "RecordingStepRoad.h"

namespace {

class e2eRecordingStepBackRoadTest : public RecordingStepRoad {};

}  // namespace

// Each press of the left arrow key shows, in both cells, the picture one
// frame interval (40 ms at 25 a second) before the one it showed, also once
// more than a second of pictures has been stepped back over.
TEST_F(e2eRecordingStepBackRoadTest, TheLeftArrowStepsTwoRecordingsBackAPictureEachPressBeyondTheLastSecond) {
  const pid_t client = Open("playback2", "client");
  // The first press pauses both and steps them back; the time each shows then stays.
  const Clocks shown = PlayTwoAndPause("Left");
  ASSERT_TRUE(TwoClocks(shown));
  const int asked = CountOf(platform_.Journal(), "starttime=");
  const std::vector<std::string> moved = Presses("Left", 35, shown, 30, "e2e_frame_step_recordings_back.png");
  EXPECT_EQ(moved, std::vector<std::string>(35, "-40/-40")) << Others(moved, "-40/-40") << "\n" << box_.WorkerLog();
  // Both recordings were asked for again, from earlier on.
  EXPECT_GE(CountOf(platform_.Journal(), "starttime="), asked + 2) << platform_.Journal();
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0) << box_.LogOf("client");
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
