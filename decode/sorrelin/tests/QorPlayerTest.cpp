// The player wrapper over a real port of the player library.
#include <gtest/gtest.h>

#include "CQorPlayer.h"
#include "PlugState.h"

namespace {

// Takes one player from before StartPlay to after StopStream and checks which calls it refuses. A
// refusal returns -1, and a separate code may be left in the plug-in's lastError, which is cleared
// first wherever an old value could mislead.
TEST(QorPlayer, RtpSpeedLevelsVolumeAndCaptureRefusals) {
  Plug().config = PlugConfig{};
  CQorPlayer player;
  Plug().lastError = 0;
  EXPECT_EQ(player.CapturePicture("/tmp/x.bmp", 1), -1);  // no port: no code
  EXPECT_EQ(Plug().lastError, 0);
  ASSERT_EQ(player.StartPlay(0, 1), 0);
  struct Case {
    int level;
    int result;
  };
  // Accepted levels lie on both sides of zero; 0, 14 and -3 are refused.
  const Case cases[] = {{13, 0}, {11, 0}, {1, 0}, {12, 0}, {9, 0}, {7, 0}, {-2, 0}, {-16, 0}, {0, -1}, {14, -1}, {-3, -1}};
  for (const Case& c : cases) {
    Plug().lastError = 0;
    EXPECT_EQ(player.SetBackPlayedSpeed(c.level), c.result) << c.level;
    EXPECT_EQ(Plug().lastError, c.result == 0 ? 0 : SORRELIN_ERR_SPEED_LEVEL) << c.level;
  }
  // Volumes outside 0 to 100 are accepted too.
  for (int volume : {0, 50, 100, 101, 5000, -3}) EXPECT_EQ(player.SetAudioVolume(volume), 0) << volume;
  EXPECT_EQ(player.CapturePicture(nullptr, 1), -1);
  EXPECT_EQ(Plug().lastError, SORRELIN_ERR_NO_FILE_NAME);
  EXPECT_EQ(player.CapturePicture("/tmp/x.bmp", 1), -1);  // nothing decoded
  EXPECT_EQ(Plug().lastError, SORRELIN_ERR_PICTURE_SIZE);
  EXPECT_EQ(player.Pause(), 0);
  EXPECT_EQ(player.Resume(), 0);
  player.StopStream();
  EXPECT_EQ(player.SetBackPlayedSpeed(9), -1);
}

}  // namespace
