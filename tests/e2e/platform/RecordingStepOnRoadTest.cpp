// Frame steps on of recordings on the playback page, the way a person takes
// them: the right arrow key pauses two playing recordings and steps them on
// a picture a press, well beyond the pictures the streams brought after the
// pause, the worker asking the platform's media server for them again from
// the picture after the last one it kept.
#include <string>
#include <vector>

#include "RecordingStepRoad.h"

namespace {

class e2eRecordingStepOnRoadTest : public RecordingStepRoad {};

}  // namespace

// Each press of the right arrow key shows, in both cells, the picture one
// frame interval (40 ms at 25 a second) after the one it showed, the next
// picture of the recording every time.
TEST_F(e2eRecordingStepOnRoadTest, TheRightArrowStepsTwoRecordingsOnAPictureEachPressBeyondThePicturesKept) {
  const pid_t client = Open("playback2", "client");
  const Clocks shown = PlayTwoAndPause("Right");
  ASSERT_TRUE(TwoClocks(shown));
  const int asked = CountOf(platform_.Journal(), "starttime=");
  const std::vector<std::string> moved = Presses("Right", 60, shown, 40, "e2e_frame_step_recordings_on.png");
  EXPECT_EQ(moved, std::vector<std::string>(60, "40/40")) << Others(moved, "40/40") << "\n" << box_.WorkerLog();
  // Both recordings were asked for again.
  EXPECT_GE(CountOf(platform_.Journal(), "starttime="), asked + 2) << platform_.Journal();
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0) << box_.LogOf("client");
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
