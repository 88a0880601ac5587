// Cruise windows over a 400 x 400 layout of 4 x 4 cells, driven with posted
// mouse messages at their own client points.
#include <algorithm>

#include "AmbrevoTestSupport.h"
#include "solvind32/CSkinTestDriver.h"

namespace {

// Builds a record whose three lists hold one entry per cell, with bind ids from 100 up, so a count
// of 3 gives 100, 101 and 102. The default position starts a quarter in and is half the layout
// wide and high, which is 100 to 300 on both axes of a 400 px layout.
CruiseWndInfo Record(int rows, int cols, int count, CruiseWndPos pos = {0.25, 0.25, 0.5, 0.5}) {
  CruiseWndInfo info;
  info.pos = pos;
  info.rows = rows;
  info.cols = cols;
  info.cellCount = count;
  for (int k = 0; k < count; ++k) {
    info.bindIds.push_back(100 + k);
    info.areaIds.push_back(0);
    info.planNumbers.push_back(-1);
  }
  return info;
}

// Each test starts with one cruise window of a single cell, addressed as key -1 and cell 1, at
// 100, 100 and 200 px on a side. The notes from setting it up are cleared, so the counts cover the
// test's own actions.
class CruiseWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h = MakeLayout(owner, 400, 400);
    ASSERT_NE(h, nullptr);
    layout = Api().Layout_GetLayoutWnd(h);
    const CruiseWndInfo info = Record(1, 1, 1);
    ASSERT_TRUE(Api().Layout_AddCruiseWnd(h, -1, &info));
    cruise = Api().Layout_GetCruiseWnd(h, -1, 1);
    ASSERT_NE(cruise, 0u);
    PumpMessages();
    owner.Clear();
  }
  void TearDown() override { Api().Layout_DestroyHandle(&h); }
  // Turns both corners of the screen rectangle into layout coordinates, so that its edges compare
  // with the layout's cells.
  RECT CruiseRect() const {
    RECT r;
    GetWindowRect(cruise, &r);
    ScreenToClient(layout, reinterpret_cast<POINT*>(&r.left));
    ScreenToClient(layout, reinterpret_cast<POINT*>(&r.right));
    return r;
  }
  int Count(UINT msg) const {
    const auto m = owner.Messages();
    return static_cast<int>(std::count(m.begin(), m.end(), msg));
  }

  Owner owner;
  LayoutHandle h = nullptr;
  HWND layout = 0;
  HWND cruise = 0;
};

TEST_F(CruiseWndTest, ACaptionPressMovesTheWindowABodyPressDoesNot) {
  Drag(cruise, 50, 10, 80, 10);  // caption
  EXPECT_EQ(Count(WM_LAYOUT_CRUISE_MOVED), 1);
  // The drag went 30 px to the right: 100 + 30.
  EXPECT_EQ(CruiseRect().left, 130);
  owner.Clear();
  Drag(cruise, 50, 100, 80, 100);  // body, released inside the same cell
  EXPECT_EQ(Count(WM_LAYOUT_CRUISE_MOVED), 0);
  EXPECT_EQ(Count(WM_LAYOUT_SWAPPED), 0);
  EXPECT_EQ(CruiseRect().left, 130);
}

TEST_F(CruiseWndTest, MovesTheOwnerVetoesOrThatDoNotMove) {
  // A reply of -1 is the veto: the owner still hears of the move, but the window stays at 100 and
  // no selection follows.
  owner.replies[WM_LAYOUT_CRUISE_MOVED] = -1;
  Drag(cruise, 50, 10, 80, 10);
  EXPECT_EQ(Count(WM_LAYOUT_CRUISE_MOVED), 1);
  EXPECT_EQ(Count(WM_LAYOUT_SELECTED), 0);
  EXPECT_EQ(CruiseRect().left, 100);
  owner.Clear();
  // A press and release at one point of the caption is a selection, not a move.
  Click(cruise, 50, 10);
  EXPECT_EQ(Count(WM_LAYOUT_CRUISE_MOVED), 0);
  EXPECT_EQ(Count(WM_LAYOUT_SELECTED), 1);
}

TEST_F(CruiseWndTest, AWindowDraggedPastTheRightEdgeComesToRestFlushWithIt) {
  // Moved by 200 the window would span 300 to 500; it stops at the edge with its width of 200
  // kept.
  Drag(cruise, 50, 10, 250, 10);
  EXPECT_EQ(CruiseRect().right, 400);
  EXPECT_EQ(CruiseRect().left, 200);
}

TEST_F(CruiseWndTest, MovesSnapToColumnsCloserThanAnEighthOfACell) {
  struct Case {
    int dx;
    int left;
  };
  // Columns are 100 wide: 3 px snaps, 12 px and half-way do not.
  const Case cases[] = {{3, 100}, {12, 112}, {50, 150}};
  for (const Case& c : cases) {
    // Each case starts again from left 100, else the shifts would add up.
    CruiseWndPos home{0.25, 0.25, 0.5, 0.5};
    ASSERT_TRUE(Api().Layout_SetCruiseWndPos(h, -1, 1, &home));
    Drag(cruise, 50, 10, 50 + c.dx, 10);
    EXPECT_EQ(CruiseRect().left, c.left) << c.dx;
    EXPECT_EQ(CruiseRect().right - CruiseRect().left, 200) << c.dx;
  }
}

TEST_F(CruiseWndTest, AResizePastTheOppositeEdgeGivesNoNegativeSize) {
  Drag(cruise, 198, 100, 20, 100);  // the right edge dragged past the left one
  const RECT r = CruiseRect();
  EXPECT_GE(r.right - r.left, 0);
}

TEST_F(CruiseWndTest, ABodyDragOutOfTheWindowSwapsWithTheGridWindowThere) {
  // Client 250, 120 is column 3 of row 2 in the layout, so 2 x 4 + 3 = 11. The result names the
  // cruise cell by key and cell, and the grid window with -1 as its cell.
  Drag(cruise, 100, 120, 250, 120);  // released over grid window 11 (layout 350, 220)
  EXPECT_EQ(Count(WM_LAYOUT_SWAPPED), 1);
  int s = 0, sc = 0, d = 0, dc = 0;
  Api().Layout_GetSwapWnd(h, &s, &sc, &d, &dc);
  EXPECT_EQ(std::vector<int>({s, sc, d, dc}), std::vector<int>({-1, 1, 11, -1}));
}

TEST_F(CruiseWndTest, CellsOfASplitTakeTheRemainderInTheLastRow) {
  const CruiseWndInfo split = Record(3, 2, 6);
  ASSERT_TRUE(Api().Layout_SetCruiseWndSplit(h, -1, 1, &split));
  CruiseWndInfo out;
  // Set through cell 1 and read through cell 2: either cell reaches the same window.
  ASSERT_TRUE(Api().Layout_GetCruiseWndSplit(h, -1, 2, &out));
  EXPECT_EQ(out.rows, 3);  // the real split, so a get-then-set keeps it
  EXPECT_EQ(out.cols, 2);
  ASSERT_EQ(out.cellIds.size(), 6u);
  // 61 px in three rows give 20, 20 and 21, so y 60 still belongs to the last row.
  SetWindowPos(cruise, 0, 0, 0, 100, 61, SWP_NOMOVE | SWP_NOZORDER);
  PumpMessages();
  struct Case {
    int y;
    int pos;
  };
  // The second number is the index of the row's left cell; the right half adds one, so y 20 with x
  // 50 gives index 3.
  const Case cases[] = {{0, 0}, {19, 0}, {20, 2}, {39, 2}, {40, 4}, {60, 4}};
  for (const Case& c : cases) {
    for (int x : {0, 49, 50, 99}) {
      POINT p{x, c.y};
      ClientToScreen(cruise, &p);
      int key = 0, cell = 0;
      ASSERT_TRUE(Api().Layout_GetWndByPos(h, p.x, p.y, &key, &cell));
      EXPECT_EQ(cell, out.cellIds[c.pos + (x >= 50 ? 1 : 0)]) << x << "," << c.y;
    }
  }
}

TEST_F(CruiseWndTest, SplitsTheWindowCannotHoldAreRefused) {
  struct Case {
    int rows, cols, count;
  };
  // In turn: more than 25 cells twice, no rows, no columns, more cells than the grid has places,
  // and no cells at all.
  const Case cases[] = {{5, 6, 26}, {26, 1, 26}, {0, 1, 1}, {1, 0, 1}, {5, 5, 26}, {2, 2, 0}};
  for (const Case& c : cases) {
    // The lists are built with at least one entry and the raw numbers put in afterwards, so that
    // zero counts can be tried without empty lists.
    CruiseWndInfo info = Record(std::max(c.rows, 1), std::max(c.cols, 1), std::max(c.count, 1));
    info.rows = c.rows;
    info.cols = c.cols;
    info.cellCount = c.count;
    EXPECT_FALSE(Api().Layout_AddCruiseWnd(h, -1, &info)) << c.rows << "x" << c.cols << " " << c.count;
    EXPECT_FALSE(Api().Layout_SetCruiseWndSplit(h, -1, 1, &info));
  }
  const CruiseWndInfo full = Record(5, 5, 25);
  EXPECT_TRUE(Api().Layout_AddCruiseWnd(h, -1, &full));
}

TEST_F(CruiseWndTest, AWindowTheIdPoolCannotNumberIsRefused) {
  const CruiseWndInfo full = Record(5, 5, 25);
  int added = 0;
  while (added < 100 && Api().Layout_AddCruiseWnd(h, -1, &full)) ++added;
  EXPECT_EQ(added, 79);  // 1 + 79 x 25 = 1976 ids; 24 are left
  // A refusal takes no ids: the 24 left still fit a window of 4 x 6, after which even a single
  // cell is refused.
  const CruiseWndInfo small = Record(4, 6, 24);
  EXPECT_TRUE(Api().Layout_AddCruiseWnd(h, -1, &small));
  const CruiseWndInfo one = Record(1, 1, 1);
  EXPECT_FALSE(Api().Layout_AddCruiseWnd(h, -1, &one));
}

TEST_F(CruiseWndTest, ACloseRequestInViewModeIsIgnoredAndAGrantedOneFreesTheIds) {
  // Mode 2 drops the click before the owner is asked; in mode 0 the owner is asked, and -1 keeps
  // the window.
  Api().Layout_SetOperMode(h, 2);
  Click(cruise, 190, 10);  // the close box
  EXPECT_EQ(Count(WM_LAYOUT_CRUISE_CLOSE), 0);
  EXPECT_TRUE(IsWindow(cruise));
  Api().Layout_SetOperMode(h, 0);
  owner.replies[WM_LAYOUT_CRUISE_CLOSE] = -1;
  Click(cruise, 190, 10);
  EXPECT_EQ(Count(WM_LAYOUT_CRUISE_CLOSE), 1);
  EXPECT_TRUE(IsWindow(cruise));
  owner.replies[WM_LAYOUT_CRUISE_CLOSE] = 0;
  owner.Clear();
  Click(cruise, 190, 10);
  EXPECT_FALSE(IsWindow(cruise));
  // Closing ends with a selection notice. The window added next gets cell 1 again, which shows
  // that the id was freed.
  EXPECT_EQ(owner.notes.back().msg, WM_LAYOUT_SELECTED);
  const CruiseWndInfo info = Record(1, 1, 1);
  ASSERT_TRUE(Api().Layout_AddCruiseWnd(h, -1, &info));
  EXPECT_NE(Api().Layout_GetCruiseWnd(h, -1, 1), 0u);
}

TEST_F(CruiseWndTest, TheCursorShowsWhatAPressWouldDo) {
  struct Case {
    int x, y;
    LPCSTR shape;
  };
  // Points on a window of 200 x 200. The point 188, 12 lies within the caption's height but keeps
  // the arrow, unlike 50, 10, where a press would move the window.
  const Case cases[] = {{100, 2, IDC_SIZENS},   {2, 100, IDC_SIZEWE},     {2, 2, IDC_SIZENWSE},
                        {198, 2, IDC_SIZENESW}, {50, 10, IDC_SIZEALL},    {188, 12, IDC_ARROW},
                        {100, 100, IDC_ARROW},  {198, 198, IDC_SIZENWSE}, {2, 198, IDC_SIZENESW}};
  for (const Case& c : cases) {
    PostMessageA(cruise, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
    PumpMessages();
    EXPECT_EQ(GetCursor(), LoadCursorA(0, c.shape)) << c.x << "," << c.y;
  }
}

TEST_F(CruiseWndTest, CellToolbarsFollowTheStateAndReportKeyAndCell) {
  ASSERT_TRUE(Api().Layout_SetCruiseWndState(h, -1, 1, 0x200, -1));
  PumpMessages();
  const HWND live = FindWindowExA(cruise, 0, "CToolbar", nullptr);
  ASSERT_NE(live, 0u);
  EXPECT_FALSE(Api().Layout_SetCruiseWndPlaySpeed(h, -1, 1, 2));  // the live kind
  // The change of state destroys the live toolbar and makes another one, which accepts a speed.
  ASSERT_TRUE(Api().Layout_SetCruiseWndState(h, -1, 1, 0x400, -1));
  PumpMessages();
  const HWND playback = FindWindowExA(cruise, 0, "CToolbar", nullptr);
  ASSERT_NE(playback, 0u);
  EXPECT_FALSE(IsWindow(live));
  EXPECT_TRUE(Api().Layout_SetCruiseWndPlaySpeed(h, -1, 1, 4));
  int speed = 0;
  ASSERT_TRUE(Api().Layout_GetCruiseWndPlaySpeed(h, -1, 1, &speed));
  EXPECT_EQ(speed, 4);
  POINT p{100, 100};
  ClientToScreen(cruise, &p);
  // Cursor and message both point into the cell, and the hover message is sent by hand so that no
  // waiting is needed.
  SetCursorPos(p.x, p.y);
  SendMessageA(cruise, WM_MOUSEHOVER, 0, MAKELPARAM(100, 100));
  PumpMessages();
  EXPECT_TRUE(IsWindowVisible(playback));
  owner.Clear();
  CSkinTestDriver driver(playback);
  ASSERT_TRUE(driver.Click("btnStop"));
  // Other notes may come along, so the two expected ones are searched for and not compared by
  // place.
  std::vector<std::tuple<UINT, int, int>> got;
  for (const Note& n : owner.notes) got.emplace_back(n.msg, n.first, n.second);
  EXPECT_NE(std::find(got.begin(), got.end(), std::make_tuple(WM_LAYOUT_TB_STOP, -1, 1)), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), std::make_tuple(WM_LAYOUT_SELECTED, -1, 1)), got.end());
  // Adding bit 0x2 to the playback state takes the toolbar away, and the play state call then
  // fails.
  ASSERT_TRUE(Api().Layout_SetCruiseWndState(h, -1, 1, 0x402, -1));
  PumpMessages();
  EXPECT_FALSE(IsWindow(playback));
  EXPECT_FALSE(Api().Layout_SetCruiseWndPlayState(h, -1, 1, true));
}

}  // namespace
