// The framed layout window: its size rules, its close box and the relay of
// the hosted layout window's notifications with the frame as wParam.
#include "AmbrevoTestSupport.h"
#include "solvind32/CSkinTestDriver.h"

namespace {

// The lowest message number that the Owner window records as a note.
constexpr UINT kFrameClose = 0x401;

class FramedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Less than the minimum on purpose: the frame has to grow until the layout inside measures 100
    // x 100.
    RECT r{0, 0, 50, 50};
    h = Api().Layout_CreateHandle(owner.hwnd(), true, &r);
    ASSERT_NE(h, nullptr);
    frame = Api().Layout_GetHwnd(h);
    layout = Api().Layout_GetLayoutWnd(h);
    ShowWindow(frame, SW_SHOW);
    PumpMessages();
  }
  void TearDown() override { Api().Layout_DestroyHandle(&h); }
  SIZE FrameSize() const {
    RECT r;
    GetWindowRect(frame, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }

  Owner owner;
  LayoutHandle h = nullptr;
  HWND frame = 0;
  HWND layout = 0;
};

TEST_F(FramedTest, ASmallFrameKeepsALayoutAreaOf100By100) {
  EXPECT_NE(frame, layout);
  ASSERT_NE(layout, 0u);
  // The frame adds 8 px to the width and 36 to the height, so 100 x 100 becomes 108 x 136 and,
  // further down, 400 x 300 becomes 408 x 336.
  EXPECT_EQ(FrameSize().cx, 108);
  EXPECT_EQ(FrameSize().cy, 136);
  int x = 0, y = 0, w = 0, hh = 0;
  ASSERT_TRUE(Api().Layout_GetWndPos(h, &x, &y, &w, &hh));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(hh, 100);
  // A zero y is refused. The sizes given here and read back are those of the layout area, not of
  // the frame.
  EXPECT_FALSE(Api().Layout_SetWndPos(h, 10, 0, 400, 300));
  ASSERT_TRUE(Api().Layout_SetWndPos(h, 10, 10, 400, 300));
  EXPECT_EQ(FrameSize().cx, 408);
  EXPECT_EQ(FrameSize().cy, 336);
  ASSERT_TRUE(Api().Layout_GetWndPos(h, &x, &y, &w, &hh));
  EXPECT_EQ(std::vector<int>({x, y, w, hh}), std::vector<int>({10, 10, 400, 300}));
  Api().Layout_SetGrid(h, 3, 3);
  SaveArtifact(owner.hwnd(), "ambrevo_framed.png");
}

TEST_F(FramedTest, TheCloseBoxOnlyPostsFrameClose) {
  CSkinTestDriver driver(frame);
  ASSERT_TRUE(driver.Click("btnClose"));
  // Exactly one note, and a frame that still stands: closing is left to the owner.
  EXPECT_EQ(owner.Messages(), std::vector<UINT>{kFrameClose});
  EXPECT_EQ(owner.notes[0].wParam, reinterpret_cast<WPARAM>(h));
  EXPECT_TRUE(IsWindow(frame));
}

TEST_F(FramedTest, NotificationsAndRepliesTravelWithTheFrameAsWParam) {
  ASSERT_TRUE(Api().Layout_SetWndPos(h, 10, 10, 400, 400));
  Api().Layout_SetGrid(h, 4, 4);
  PumpMessages();
  owner.Clear();
  // 150, 150 is column 1 of row 1 in cells of 100 px: 1 x 4 + 1 = 5.
  Click(layout, 150, 150);
  ASSERT_FALSE(owner.notes.empty());
  EXPECT_EQ(owner.notes.back().msg, WM_LAYOUT_SELECTED);
  EXPECT_EQ(owner.notes.back().wParam, reinterpret_cast<WPARAM>(h));
  EXPECT_EQ(owner.notes.back().first, 5);
  // A vetoed drawn window: the owner's reply reaches the layout window.
  owner.Clear();
  owner.replies[WM_LAYOUT_CRUISE_OPEN] = -1;
  // Mode and OpenWnd come before the drag, so that it draws a window and does not merely select.
  // The veto must then leave the list of cruise windows empty.
  Api().Layout_SetOperMode(h, 1);
  Api().Layout_OpenWnd(h);
  Drag(layout, 20, 20, 180, 180);
  ASSERT_FALSE(owner.notes.empty());
  EXPECT_EQ(owner.notes[0].msg, WM_LAYOUT_CRUISE_OPEN);
  EXPECT_EQ(owner.notes[0].wParam, reinterpret_cast<WPARAM>(h));
  CruiseWndMap all;
  Api().Layout_GetAllCruiseWnd(h, &all);
  EXPECT_TRUE(all.empty());
  // A resize request is not the frame's to follow.
  owner.Clear();
  // Sent straight to the layout window, whose width must stay 400 while the owner hears nothing of
  // it.
  SendMessageA(layout, WM_LAYOUT_RESIZE_REQUEST, 300, 300);
  RECT r;
  GetWindowRect(layout, &r);
  EXPECT_EQ(r.right - r.left, 400);
  for (const Note& n : owner.notes) EXPECT_NE(n.msg, WM_LAYOUT_RESIZE_REQUEST);
}

}  // namespace
