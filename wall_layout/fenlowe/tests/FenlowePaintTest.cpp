// What the earlier library's layout window paints, probed pixel by pixel
// and written as PNGs: only the large check mark, no plan-playback icon,
// and square splits whose last column and row take the remainder.
#include <string>
#include <vector>

#include "FenloweApi.h"

namespace {

constexpr uint32_t kBackground = 0x262626;
constexpr uint32_t kFrame = 0x474747;
constexpr uint32_t kPlan = 0x3983F3;

using FenlowePaintTest = FenloweTest;

int BlueInside(HWND hwnd, int size) {
  int blue = 0;
  for (int y = 3; y < size - 3; ++y) {
    for (int x = 3; x < size - 3; ++x) blue += PixelAt(hwnd, x, y) == kPlan;
  }
  return blue;
}

TEST_F(FenlowePaintTest, TheCheckMarkOfViewModeOnlyFrom50By50) {
  struct Case {
    int rows;  // of the 800 x 800 layout
    bool mark;
  };
  for (const Case& c : {Case{16, true}, Case{17, false}, Case{32, false}}) {
    a.SetGrid(h, c.rows, c.rows);
    a.SetOperMode(h, 2);
    ASSERT_TRUE(a.SetCurSelWnd(h, 0, -1));
    const int cell = 800 / c.rows;
    SaveArtifact(owner, "fenlowe_check_" + std::to_string(cell) + "px.png");
    EXPECT_EQ(PixelAt(owner, 0, cell / 2), kPlan) << c.rows;  // the selection frame
    if (c.mark) {
      EXPECT_GT(BlueInside(owner, cell), 25) << c.rows;
    } else {
      EXPECT_EQ(BlueInside(owner, cell), 0) << c.rows;
    }
  }
}

TEST_F(FenlowePaintTest, NoPlanPlaybackIconBesideTheSoundIcon) {
  constexpr uint32_t kSound = 0xE0C040, kPlanPlayback = 0xB060E0;
  ASSERT_TRUE(a.SetWndState(h, 0, 0x1000 | 0x8000, -1));
  SaveArtifact(owner, "fenlowe_icons.png");
  EXPECT_EQ(PixelAt(owner, 12, 12), kSound);
  for (int x = 28; x < 60; ++x) EXPECT_NE(PixelAt(owner, x, 12), kPlanPlayback) << x;
}

TEST_F(FenlowePaintTest, TheLastColumnAndRowOfASplitTakeTheRemainder) {
  ASSERT_TRUE(a.SplitWnd(h, 0, 3));  // 200 / 3: sub-cells of 66, the last 68
  SaveArtifact(owner, "fenlowe_split.png");
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  for (const Probe& p : {Probe{65, 100, kFrame}, Probe{131, 100, kFrame}, Probe{197, 100, kBackground},
                         Probe{199, 100, kFrame}, Probe{100, 131, kFrame}, Probe{100, 197, kBackground},
                         Probe{100, 199, kFrame}}) {
    EXPECT_EQ(PixelAt(owner, p.x, p.y), p.colour) << p.x << "," << p.y;
  }
  // Hit tests keep the even sub-cells of 66 pixels.
  int id = -1, cell = 0;
  ASSERT_TRUE(a.GetWndByPos(h, 140, 140, &id, &cell));
  EXPECT_EQ(std::vector<int>({id, cell}), std::vector<int>({1008, -1}));
}

}  // namespace
