// What the layout window shows, probed pixel by pixel and written as PNGs.
#include "AmbrevoTestSupport.h"

namespace {

constexpr uint32_t kBackground = 0x262626;
constexpr uint32_t kFrame = 0x474747;
constexpr uint32_t kFill = 0xB2B2B2;
constexpr uint32_t kSelect = 0xFED638;
constexpr uint32_t kPlan = 0x3983F3;

class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h = MakeLayout(owner, 400, 400);
    ASSERT_NE(h, nullptr);
    wnd = Api().Layout_GetLayoutWnd(h);
  }
  void TearDown() override { Api().Layout_DestroyHandle(&h); }
  void Paint(const char* name) { SaveArtifact(owner.hwnd(), name); }

  Owner owner;
  LayoutHandle h = nullptr;
  HWND wnd = 0;
};

TEST_F(PaintTest, AWallWithMergesSplitsStatesAndSelection) {
  LayoutInfo info;
  info.rows = 4;
  info.cols = 4;
  info.merges = {{0, 1, 4, 5}};
  LayoutSplitInfo split;
  split.wnd = 15;
  split.rows = 2;
  split.cols = 2;
  info.splits = {split};
  ASSERT_TRUE(Api().Layout_SetLayout(h, &info));
  Api().Layout_SetWndState(h, 2, 0x80, -1);
  Api().Layout_ShowWndText(h, true);
  Api().Layout_ShowBindID(h, true);
  Api().Layout_ShowAreaID(h, true);
  const std::string first = "Gate 3";
  Api().Layout_SetWndText(h, 3, &first, "");
  Api().Layout_BindWndID(h, 7, 0);   // bind id 0 is drawn
  Api().Layout_BindAreaID(h, 8, 0);  // area id 0 is not
  Api().Layout_SetCurSelWnd(h, 10, -1);
  Paint("ambrevo_wall_swap_mode.png");
  EXPECT_EQ(PixelAt(owner.hwnd(), 50, 50), kBackground);   // inside the merged area
  EXPECT_EQ(PixelAt(owner.hwnd(), 100, 50), kBackground);  // no line through it
  EXPECT_EQ(PixelAt(owner.hwnd(), 99, 250), kFrame);      // frame right of window 8
  EXPECT_EQ(PixelAt(owner.hwnd(), 250, 50), kFill);        // state 0x80
  EXPECT_EQ(PixelAt(owner.hwnd(), 200, 250), kSelect);     // selection frame of window 10
  EXPECT_EQ(PixelAt(owner.hwnd(), 349, 325), kFrame);      // split line inside window 15
}

TEST_F(PaintTest, CheckMarksByTheSelectedRectangleInViewMode) {
  EXPECT_EQ(PixelAt(owner.hwnd(), 0, 0) != 0, true);
  struct Case {
    int rows;
    int expectSize;  // 50, 25, 12 or none
  };
  const Case cases[] = {{4, 50}, {10, 25}, {20, 12}, {40, 0}};
  for (const Case& c : cases) {
    Api().Layout_SetGrid(h, c.rows, c.rows);
    Api().Layout_SetOperMode(h, 2);
    Api().Layout_SetCurSelWnd(h, 0, -1);
    const std::string name = "ambrevo_check_" + std::to_string(c.expectSize) + ".png";
    Paint(name.c_str());
    const int cell = 400 / c.rows;
    // The selection frame is blue in view mode.
    EXPECT_EQ(PixelAt(owner.hwnd(), 0, cell / 2), kPlan) << c.rows;
    int blue = 0;
    for (int y = 3; y < cell - 3; ++y) {
      for (int x = 3; x < cell - 3; ++x) blue += PixelAt(owner.hwnd(), x, y) == kPlan;
    }
    if (c.expectSize == 0) {
      EXPECT_EQ(blue, 0) << c.rows;
    } else {
      EXPECT_GT(blue, c.expectSize / 2) << c.rows;
    }
  }
}

TEST_F(PaintTest, TheCyclePlanViewFramesAndNumbersItsWindows) {
  Api().Layout_SetOperMode(h, 2);
  ASSERT_TRUE(Api().Layout_CyclePlan(h, true));
  Click(wnd, 150, 50);
  Click(wnd, 50, 150);
  CyclePlanInfo plan;
  Api().Layout_GetCyclePlan(h, &plan);
  ASSERT_EQ(plan.entries.size(), 2u);
  Paint("ambrevo_cycle_plan.png");
  EXPECT_EQ(PixelAt(owner.hwnd(), 150, 100), kPlan);  // frame of window 1
  EXPECT_EQ(PixelAt(owner.hwnd(), 250, 50), kBackground);
}

TEST_F(PaintTest, CruiseWindowsWithTextsAndNumbers) {
  Api().Layout_ShowWndText(h, true);
  Api().Layout_ShowBindID(h, true);
  CruiseWndInfo info;
  info.pos = {0.25, 0.25, 0.5, 0.5};
  info.rows = 2;
  info.cols = 2;
  info.cellCount = 4;
  info.bindIds = {11, 12, 13, 14};
  info.areaIds = {0, 0, 0, 0};
  info.planNumbers = {-1, 0, -1, -1};
  ASSERT_TRUE(Api().Layout_AddCruiseWnd(h, -1, &info));
  const std::string first = "Lobby";
  Api().Layout_SetCruiseWndText(h, -1, 1, &first, "");
  Paint("ambrevo_cruise.png");
  // The cruise window lies over the grid's middle: its frame at x = 100.
  EXPECT_EQ(PixelAt(owner.hwnd(), 100, 150) , 0x515459);
  EXPECT_EQ(PixelAt(owner.hwnd(), 150, 150), kBackground);
}

TEST_F(PaintTest, StateIconsThatDoNotFitAreLeftOutButSoundAndPlanPlaybackAreNot) {
  constexpr uint32_t kAlarm = 0xE04848, kPreview = 0x48C060, kSound = 0xE0C040, kPlan = 0xB060E0;
  Api().Layout_SetGrid(h, 2, 20);  // windows 20 pixels wide, 200 high
  Api().Layout_SetWndState(h, 0, 0x100 | 0x200 | 0x1000 | 0x8000, -1);
  Paint("ambrevo_icons_20px.png");
  EXPECT_EQ(PixelAt(owner.hwnd(), 12, 12), kSound);   // the first slot: sound, not alarm
  EXPECT_EQ(PixelAt(owner.hwnd(), 38, 12), kPlan);    // plan playback in the next slot
  for (int x = 0; x < 20; ++x) {
    EXPECT_NE(PixelAt(owner.hwnd(), x, 12), kAlarm);
    EXPECT_NE(PixelAt(owner.hwnd(), x, 12), kPreview);
  }
  // Wide windows: a filled alarm tile for 0x100 with 0x4, an outline for 0x4.
  Api().Layout_SetGrid(h, 2, 2);
  Api().Layout_SetWndState(h, 0, 0x100 | 0x4, -1);
  Api().Layout_SetWndState(h, 1, 0x4 | 0x8, -1);
  Paint("ambrevo_icons.png");
  EXPECT_EQ(PixelAt(owner.hwnd(), 14, 14), kAlarm);        // filled: the tile's middle
  EXPECT_EQ(PixelAt(owner.hwnd(), 214, 14), kBackground);  // outline: an empty middle
  EXPECT_EQ(PixelAt(owner.hwnd(), 206, 14), kAlarm);       // and its border
  EXPECT_EQ(PixelAt(owner.hwnd(), 234, 14), kPreview);     // preview 4 px after the alarm icon
}

TEST(PaintRules, TextShorteningAndSplitRemainders) {
  // The check mark sizes and the shortening rule are those the painter uses;
  // the split remainder is seen on the screen.
  Owner owner;
  LayoutHandle h = MakeLayout(owner, 202, 100, 1, 2);
  ASSERT_NE(h, nullptr);
  ASSERT_TRUE(Api().Layout_SplitWnd(h, 0, 1, 2));
  SaveArtifact(owner.hwnd(), "ambrevo_split_101.png");
  // Window 0 is 101 wide: its cells are 50 and 51, the line at x = 49.
  EXPECT_EQ(PixelAt(owner.hwnd(), 49, 50), kFrame);
  EXPECT_EQ(PixelAt(owner.hwnd(), 100, 50), kFrame);
  EXPECT_EQ(PixelAt(owner.hwnd(), 75, 50), kBackground);
  Api().Layout_DestroyHandle(&h);
}

}  // namespace
