// The layout window driven through the exports and posted mouse messages,
// with the owner's notifications recorded.
#include <algorithm>

#include "AmbrevoTestSupport.h"

namespace {

class LayoutWndTest : public ::testing::Test {
 protected:
  // The default grid is 4 x 4, so in a 400 x 400 layout each window is 100 pixels square and a
  // point maps to row * 4 + column: (150, 150) is window 5.
  void SetUp() override {
    h = MakeLayout(owner, 400, 400);
    ASSERT_NE(h, nullptr);
    wnd = Api().Layout_GetLayoutWnd(h);
    // Drops whatever creation reported, because tests read owner.notes from index 0 and compare
    // whole message lists.
    owner.Clear();
  }
  void TearDown() override { Api().Layout_DestroyHandle(&h); }

  Owner owner;
  LayoutHandle h = nullptr;
  HWND wnd = 0;
};

// Swap mode is what a new layout starts in, so no mode is set here. The cases share one layout and
// run in order: the swap record read at the end of one is still there when the next drag begins.
TEST_F(LayoutWndTest, SwapModeDragPostsSwappedOnlyBetweenDifferentEnabledWindows) {
  struct Case {
    int x0, y0, x1, y1;
    bool disableTarget;
    bool swapped;
    int src, dst;
  };
  const Case cases[] = {
      {50, 50, 150, 50, false, true, 0, 1},   // window 0 onto window 1
      {50, 50, 60, 60, false, false, 0, 0},   // same window: nothing
      {50, 50, 150, 50, true, false, -1, -1}, // disabled target resets the record
  };
  for (const Case& c : cases) {
    Api().Layout_SetWndState(h, 1, c.disableTarget ? 0x2 : 1, -1);
    // The state change is pumped through before the record is cleared, so the messages counted
    // below come from the drag alone.
    PumpMessages();
    owner.Clear();
    Drag(wnd, c.x0, c.y0, c.x1, c.y1);
    const auto msgs = owner.Messages();
    EXPECT_EQ(std::count(msgs.begin(), msgs.end(), WM_LAYOUT_SWAPPED), c.swapped ? 1 : 0) << c.x1;
    int s = 0, sc = 0, d = 0, dc = 0;
    // The same-window case leaves 0 and 0 in the record although nothing was posted. The disabled
    // case after it must therefore really reset both to -1; an untouched record would still read
    // 0.
    ASSERT_TRUE(Api().Layout_GetSwapWnd(h, &s, &sc, &d, &dc));
    EXPECT_EQ(s, c.src);
    EXPECT_EQ(sc, -1);
    EXPECT_EQ(d, c.dst);
    EXPECT_EQ(dc, -1);
  }
}

TEST_F(LayoutWndTest, GesturePointsOutsideTheGridAreClamped) {
  // Edit mode: a band from outside the grid selects from the clamped point.
  Api().Layout_SetOperMode(h, 1);
  SpliceAnswer answer;
  answer.button = "btnCancel";
  // The answer has to be arranged before the drag, since the drag itself brings up the splice
  // dialog. The button decides how the dialog ends, and answered tells that it was shown at all.
  AnswerSpliceDialog(&answer);
  Drag(wnd, 150, 150, 450, 450);  // 450 becomes 396: windows 5, 6, 7, 9 ... 15
  EXPECT_TRUE(answer.answered);
  std::vector<int> sel;
  Api().Layout_GetSelWndList(h, &sel);
  // Sorted because the order in which the band collects windows is not under test.
  std::sort(sel.begin(), sel.end());
  EXPECT_EQ(sel, (std::vector<int>{5, 6, 7, 9, 10, 11, 13, 14, 15}));
  // A fresh answer, or the answered flag of the first drag would satisfy the check after the
  // second.
  answer = SpliceAnswer{};
  answer.button = "btnCancel";
  AnswerSpliceDialog(&answer);
  // The band runs up and to the left here: it starts in window 10 (row 2, column 2) and ends in
  // window 0, so the corners must be put in order before windows are picked.
  Drag(wnd, 250, 250, -30, -30);  // -30 becomes 4: windows 0 .. 10 of the top-left 3x3
  EXPECT_TRUE(answer.answered);
  Api().Layout_GetSelWndList(h, &sel);
  std::sort(sel.begin(), sel.end());
  EXPECT_EQ(sel, (std::vector<int>{0, 1, 2, 4, 5, 6, 8, 9, 10}));
}

TEST_F(LayoutWndTest, ADropPostsButtonUpThenSelectedExceptInEditMode) {
  // A bare release is enough: no button-down comes before it, and the window is taken from the
  // release point.
  PostMouse(wnd, WM_LBUTTONUP, 150, 150);
  ASSERT_EQ(owner.Messages(), (std::vector<UINT>{WM_LAYOUT_LBUTTONUP, WM_LAYOUT_SELECTED}));
  EXPECT_EQ(owner.notes[0].first, 5);
  EXPECT_EQ(owner.notes[0].second, 0);
  EXPECT_EQ(owner.notes[0].wParam, reinterpret_cast<WPARAM>(h));
  owner.Clear();
  Api().Layout_SetOperMode(h, 1);
  // The same release in edit mode, with no band begun, reports nothing at all.
  PostMouse(wnd, WM_LBUTTONUP, 150, 150);
  EXPECT_TRUE(owner.notes.empty());
}

TEST_F(LayoutWndTest, ClicksDoubleClicksAndRightClicksNameTheWindowUnlessDisabled) {
  Click(wnd, 250, 50);
  ASSERT_FALSE(owner.notes.empty());
  // Only the last note is checked, as a click also reports its earlier steps. Point (250, 50) lies
  // in row 0, column 2, which is window 2.
  EXPECT_EQ(owner.notes.back().msg, WM_LAYOUT_SELECTED);
  EXPECT_EQ(owner.notes.back().first, 2);
  owner.Clear();
  PostMouse(wnd, WM_LBUTTONDBLCLK, 250, 50);
  PostMouse(wnd, WM_RBUTTONUP, 250, 50);
  EXPECT_EQ(owner.Messages(), (std::vector<UINT>{WM_LAYOUT_DBLCLK, WM_LAYOUT_RBUTTONUP}));
  // State 0x2 disables window 2. The record is cleared after the change, so an empty list proves
  // that both mouse messages were dropped.
  Api().Layout_SetWndState(h, 2, 0x2, -1);
  owner.Clear();
  PostMouse(wnd, WM_LBUTTONDBLCLK, 250, 50);
  PostMouse(wnd, WM_RBUTTONUP, 250, 50);
  EXPECT_TRUE(owner.notes.empty());
}

TEST_F(LayoutWndTest, EditModeReportsTheMergeStateAfterEachRelease) {
  Api().Layout_SetOperMode(h, 1);
  // The button is left at its default, which confirms the dialog: the drag ends in
  // WM_LAYOUT_SPLICE_DONE, not WM_LAYOUT_SPLICE_CANCEL.
  SpliceAnswer answer;
  AnswerSpliceDialog(&answer);
  // The band touches columns 0 and 1 of rows 0 and 1, so it selects windows 0, 1, 4 and 5.
  Drag(wnd, 20, 20, 180, 180);
  EXPECT_EQ(owner.notes.back().msg, WM_LAYOUT_SELECTED);
  const auto msgs = owner.Messages();
  // The selection note comes last and is cut off, which leaves the merge notes in order: the area
  // can be merged, then the dialog was confirmed.
  const std::vector<UINT> mergeNotes(msgs.begin(), msgs.end() - 1);
  EXPECT_EQ(mergeNotes, (std::vector<UINT>{WM_LAYOUT_CAN_MERGE, WM_LAYOUT_SPLICE_DONE}));
  // The owner merges when it agrees: the dialog merges nothing itself.
  std::vector<int> members;
  // A failed query and a group of one window both count as unmerged.
  EXPECT_FALSE(Api().Layout_GetMergeWnd(h, 0, &members) && members.size() > 1);
  // Merges the area still selected from the drag, so nothing may change the selection in between.
  ASSERT_TRUE(Api().Layout_MergeArea(h));
  PumpMessages();
  EXPECT_EQ(owner.notes.back().msg, WM_LAYOUT_CAN_UNMERGE);
  owner.Clear();
  // Window 15 stands alone and belongs to no merge, so its release reports that there is nothing
  // to merge.
  Click(wnd, 350, 350);
  EXPECT_EQ(owner.Messages().front(), WM_LAYOUT_NO_MERGE);
}

// The small dialog is used when the candidate area is small. In both small cases it is 30 pixels
// higher than the area (200 gives 230, 50 gives 80), and a width of 164 is kept while 100 is
// widened to 160. The inner frame keeps the area's own width; the large dialog reports -1 for it.
TEST(SpliceDialogTest, TheKindAndSizeFollowTheCandidateArea) {
  struct Case {
    int width, height, rows, cols;  // the layout; a band over all of it
    const char* kind;
    int dialogWidth, dialogHeight, frame;
  };
  const Case cases[] = {
      {400, 400, 2, 2, "CSpliceWnd", 400, 400, -1},
      {164, 200, 2, 1, "CSpliceWndSmall", 164, 230, 164},
      {100, 50, 1, 2, "CSpliceWndSmall", 160, 80, 100},
  };
  for (const Case& c : cases) {
    Owner owner;
    LayoutHandle h = MakeLayout(owner, c.width, c.height, c.rows, c.cols);
    ASSERT_NE(h, nullptr);
    Api().Layout_SetOperMode(h, 1);
    SpliceAnswer answer;
    answer.button = "btnCancel";
    AnswerSpliceDialog(&answer);
    // Five pixels inside the edges still touches every cell, so the candidate area is the whole
    // layout.
    Drag(Api().Layout_GetLayoutWnd(h), 5, 5, c.width - 5, c.height - 5);
    EXPECT_TRUE(answer.answered) << c.kind;
    EXPECT_EQ(answer.dialogClass, c.kind);
    EXPECT_EQ(answer.rect.right - answer.rect.left, c.dialogWidth) << c.width;
    EXPECT_EQ(answer.rect.bottom - answer.rect.top, c.dialogHeight) << c.width;
    EXPECT_EQ(answer.frameWidth, c.frame) << c.width;
    const auto msgs = owner.Messages();
    EXPECT_NE(std::find(msgs.begin(), msgs.end(), WM_LAYOUT_SPLICE_CANCEL), msgs.end());
    Api().Layout_DestroyHandle(&h);
  }
}

TEST_F(LayoutWndTest, PlanAddOfAllOnesAsksTheProcessWidePlanForWindowAndSubMinusOne) {
  // The message answers through its return value: -1 while the layout is not in the process-wide
  // plan, then 0 for the first entry accepted and 1 for the next.
  EXPECT_EQ(SendMessageA(wnd, WM_LAYOUT_PLAN_ADD, 0xFFFFFFFFu, -1), -1);  // not joined
  std::vector<LayoutHandle> handles{h};
  ASSERT_TRUE(Api().Layout_GlobalCyclePlan(&handles));
  EXPECT_EQ(SendMessageA(wnd, WM_LAYOUT_PLAN_ADD, 0xFFFFFFFFu, -1), 0);
  GlobalCyclePlanInfo info;
  // The entry is the plan's, not the layout's own, so the layout lists none.
  Api().Layout_GetGlobalCyclePlan(&info);
  EXPECT_TRUE(info.entries.empty());
  EXPECT_EQ(SendMessageA(wnd, WM_LAYOUT_PLAN_ADD, MakePlanWParam(3, -1), -1), 1);
}

TEST_F(LayoutWndTest, AVetoedOrAcceptedDrawnWindow) {
  Api().Layout_SetOperMode(h, 1);
  // The owner's reply to this message decides whether a drawn window is created: -1 refuses it, 0
  // accepts it.
  owner.replies[WM_LAYOUT_CRUISE_OPEN] = -1;
  ASSERT_TRUE(Api().Layout_OpenWnd(h));
  Drag(wnd, 20, 20, 180, 180);
  ASSERT_FALSE(owner.notes.empty());
  EXPECT_EQ(owner.notes[0].msg, WM_LAYOUT_CRUISE_OPEN);
  const int vetoed = owner.notes[0].second;
  EXPECT_EQ(vetoed, 1);
  CruiseWndMap all;
  Api().Layout_GetAllCruiseWnd(h, &all);
  EXPECT_TRUE(all.empty());

  owner.Clear();
  owner.replies[WM_LAYOUT_CRUISE_OPEN] = 0;
  // Drawing must be switched on again for the second band, because the first one used it up.
  ASSERT_TRUE(Api().Layout_OpenWnd(h));
  Drag(wnd, 20, 20, 180, 180);
  ASSERT_FALSE(owner.notes.empty());
  EXPECT_EQ(owner.notes[0].msg, WM_LAYOUT_CRUISE_OPEN);
  EXPECT_EQ(owner.notes[0].second, vetoed);  // the veto gave the id back
  auto msgs = owner.Messages();
  // A band that draws a window is no selection. The click further down is reported as one again,
  // which shows that the drawing mode ended with the band.
  EXPECT_EQ(std::count(msgs.begin(), msgs.end(), WM_LAYOUT_SELECTED), 0);
  owner.Clear();
  Click(wnd, 350, 350);
  msgs = owner.Messages();
  EXPECT_EQ(std::count(msgs.begin(), msgs.end(), WM_LAYOUT_SELECTED), 1);
}

// Cell ids count up from 1 across the cruise windows, so the second gets 2. Changing the grid
// removes both windows, and the next one starts at 1 again instead of 3.
TEST_F(LayoutWndTest, SetGridFreesEveryCruiseCellId) {
  CruiseWndInfo info;
  info.pos = {0.1, 0.1, 0.3, 0.3};
  info.bindIds = {7};
  info.areaIds = {0};
  info.planNumbers = {-1};
  ASSERT_TRUE(Api().Layout_AddCruiseWnd(h, -1, &info));
  ASSERT_TRUE(Api().Layout_AddCruiseWnd(h, -1, &info));
  CruiseWndList list;
  ASSERT_TRUE(Api().Layout_GetCruiseWndList(h, -1, &list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.back().cellIds, std::vector<int>{2});
  ASSERT_TRUE(Api().Layout_SetGrid(h, 3, 3));
  ASSERT_TRUE(Api().Layout_AddCruiseWnd(h, -1, &info));
  ASSERT_TRUE(Api().Layout_GetCruiseWndList(h, -1, &list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front().cellIds, std::vector<int>{1});
}

TEST_F(LayoutWndTest, PositionQueriesAndSpliceRectangle) {
  int x = 0, y = 0, w = 0, hh = 0;
  // A width of 0 is refused.
  EXPECT_FALSE(Api().Layout_SetWndPos(h, 0, 10, 100, 100));
  ASSERT_TRUE(Api().Layout_SetWndPos(h, 10, 20, 400, 400));
  ASSERT_TRUE(Api().Layout_GetWndPos(h, &x, &y, &w, &hh));
  EXPECT_EQ(std::vector<int>({x, y, w, hh}), std::vector<int>({10, 20, 400, 400}));
  int parent = 0;
  // Both calls succeed, so success alone does not mean that there is a parent: -1 in the result
  // says there is none.
  EXPECT_TRUE(Api().Layout_GetParentID(h, 500, &parent));
  EXPECT_EQ(parent, -1);
  EXPECT_TRUE(Api().Layout_GetParentID(h, 4003, &parent));
  EXPECT_EQ(parent, 3);
  LayoutWndInfo splice;
  // There is no splice rectangle until a visible-area window has been set.
  EXPECT_FALSE(Api().Layout_GetSpliceWndPos(h, &splice));
  Api().Layout_SetVisibleAreaWnd(h, owner.hwnd());
  EXPECT_TRUE(Api().Layout_GetSpliceWndPos(h, &splice));
}

}  // namespace
