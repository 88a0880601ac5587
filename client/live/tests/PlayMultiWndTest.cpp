/*
 * Puts a real grid into a recording page and drives it with layout calls, posted cell messages and
 * injected mouse input. Results are read three ways: from the grid's own getters, from the
 * messages the page received, and from pixels of saved pictures. Posted messages and mouse input
 * take effect only once the queue is pumped, so each such step is followed by a pump before
 * anything is checked. Each test starts with a fresh grid of 403 by 302 pixels in its four-window
 * layout.
 */
#include <gtest/gtest.h>

#include "LiveTestSupport.h"
#include "core/PreviewCycleMgr.h"
#include "live/LiveMessages.h"
#include "winapi/Input.h"

namespace {

class PlayMultiWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLiveSkin();
    ASSERT_TRUE(page.CreatePage(100, 80, 403, 302));
    RECT r{0, 0, 403, 302};
    ASSERT_TRUE(grid.Create(nullptr, "PlayMultiWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, &page, 1));
    PumpLive();
  }
  // The grid's window is a child of the page's, so it is destroyed first.
  void TearDown() override {
    grid.DestroyWindow();
    page.DestroyWindow();
  }
  // Gives a cell's rectangle in the grid's client coordinates. The grid fills the page from 0, 0,
  // so the same numbers address pixels in a picture of the page.
  RECT CellRect(int position) {
    RECT r;
    grid.GetCell(position)->GetWindowRect(&r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    grid.ScreenToClient(&tl);
    grid.ScreenToClient(&br);
    return RECT{tl.x, tl.y, br.x, br.y};
  }
  // Aims at the video inside the cell and stays in screen coordinates, which is what the injected
  // mouse input takes.
  POINT ScreenCentre(int position) {
    RECT r;
    grid.GetCell(position)->VideoWnd().GetWindowRect(&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Click(POINT pt, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
    InjectMouseInput(WM_MOUSEMOVE, pt.x, pt.y);
    InjectMouseInput(down, pt.x, pt.y);
    InjectMouseInput(up, pt.x, pt.y);
    PumpLive();
  }

  // The colours are read when the grid is constructed.
  struct Skin {
    // Members are constructed in the order they are declared, so this has to stay above the grid.
    Skin() { OpenLiveSkin(); }
  } skin;
  CTestPage page;
  CPlayMultiWnd grid;
};

TEST_F(PlayMultiWndTest, ANewGridHasFourCellsWithCellZeroSelected) {
  EXPECT_EQ(grid.GetCreatedCount(), 4);
  EXPECT_EQ(grid.GetLayoutKey(), 1);
  EXPECT_EQ(grid.GetCellCount(), 4);
  EXPECT_EQ(grid.GetSelectedPos(), 0);
  EXPECT_EQ(grid.GetSelectedWnd(), grid.GetCell(0));
  RECT r = CellRect(1);
  // The right edge of 401 leaves 2 of the 403 pixels for the outer frame. Downwards, 302 less
  // three frames of 2 leaves 296, or 148 for each row, so the first row ends at 150.
  EXPECT_EQ(r.left, 202);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 401);
  EXPECT_EQ(r.bottom, 150);
  // A window key is 200 plus the cell's position.
  EXPECT_EQ(grid.GetCell(3)->WndKey(), 203);
}

TEST_F(PlayMultiWndTest, LargerLayoutsCreateCellsOnceAndSmallerOnesHideThem) {
  grid.SetArrangeMode(9);
  EXPECT_EQ(grid.GetCreatedCount(), 25);
  EXPECT_EQ(CPreviewCycleMgr::GetInstance()->GetCamerasPerTurn(), 25);
  CPlayChildWnd* last = grid.GetCell(24);
  EXPECT_TRUE(last->IsWindowVisible());
  // Going back to four windows keeps all 25 cells and hides the surplus; the same pointer is still
  // found at position 24. The cameras per turn follow the layout and drop to 4, not the number of
  // created cells.
  grid.SetArrangeMode(1);
  EXPECT_EQ(grid.GetCreatedCount(), 25);
  EXPECT_EQ(grid.GetCell(24), last);
  EXPECT_FALSE(last->IsWindowVisible());
  EXPECT_TRUE(grid.GetCell(3)->IsWindowVisible());
  EXPECT_EQ(CPreviewCycleMgr::GetInstance()->GetCamerasPerTurn(), 4);
}

TEST_F(PlayMultiWndTest, IdleCellsAndPlayWindowsAreFoundWithinTheLayout) {
  grid.SetArrangeMode(9);
  // The larger layout comes first so that 12 idle cells exist outside the 13 visible ones. With
  // all 13 playing the search has to fail and must not offer one of the hidden cells.
  grid.SetArrangeMode(5);  // 13 windows of 25 cells
  for (int i = 0; i < 13; ++i) grid.SetCellPlaying(i, 1, 0);
  int position = -1;
  HWND video = 0;
  EXPECT_EQ(grid.FindIdleCell(position, video), 0);
  grid.SetCellPlaying(7, 0, 0);
  ASSERT_EQ(grid.FindIdleCell(position, video), 1);
  EXPECT_EQ(position, 7);
  EXPECT_EQ(video, grid.GetCell(7)->VideoWnd().GetSafeHwnd());

  grid.PostMessage(WM_CELL_SELECTED, 0, 6);
  PumpLive();
  position = -1;
  ASSERT_EQ(grid.GetPlayWnd(position, video), 1);
  EXPECT_EQ(position, 6);
  EXPECT_EQ(video, grid.GetCell(6)->VideoWnd().GetSafeHwnd());
  // Cell 6 is still playing but lies outside the four-window layout, so there is no play window to
  // return.
  grid.SetArrangeMode(1);
  position = 6;
  EXPECT_EQ(grid.GetPlayWnd(position, video), 0);
}

TEST_F(PlayMultiWndTest, SelectingBeyondTheCreatedCellsOnlyRepaints) {
  // Only cells 0 to 3 exist, so position 7 must neither change the selection nor be reported to
  // the page.
  grid.PostMessage(WM_CELL_SELECTED, 0, 7);
  PumpLive();
  EXPECT_TRUE(page.Of(WM_CELL_SELECTED).empty() || page.Of(WM_CELL_SELECTED).back().lParam != 7);
  EXPECT_EQ(grid.GetSelectedPos(), 0);
  page.received.clear();
  grid.PostMessage(WM_CELL_SELECTED, 0, 2);
  PumpLive();
  auto sel = page.Of(WM_CELL_SELECTED);
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0].lParam, 2);
  // The page gets a pointer to the cell's own selection record in wParam and the position in
  // lParam.
  EXPECT_EQ(sel[0].wParam, WPARAM(grid.GetCell(2)->GetSelectInfo()));
}

TEST_F(PlayMultiWndTest, TextsReachEveryCellButRecordsNeedAPosition) {
  TASK_BEGIN_INFO rec;
  std::snprintf(rec.cameraName, sizeof rec.cameraName, "Gate");
  // A position of -1 means every cell for a text but is ignored for a camera record, so all four
  // names stay empty.
  grid.SetCellInfo(-1, rec);
  for (int i = 0; i < 4; ++i) {
    TASK_BEGIN_INFO out;
    grid.GetCellInfo(i, out);
    EXPECT_STREQ(out.cameraName, "");
  }
  grid.SetCellInfo(1, rec);
  grid.SetCellText(-1, "busy");
  EXPECT_STREQ(grid.GetCell(1)->VideoWnd().GetTitle(), "Gate");
  EXPECT_STREQ(grid.GetCell(3)->VideoWnd().GetStatus(), "busy");
}

TEST_F(PlayMultiWndTest, FramesAndTheFocusFrameInEveryLayout) {
  COLORREF frame = CColorMgr::GetInstance()->GetColor(13);
  COLORREF focus = CColorMgr::GetInstance()->GetColor(14);
  ASSERT_NE(frame, focus);
  for (uint16_t key = 0; key < 17; ++key) {
    grid.SetArrangeMode(key);
    RedrawWindow(page.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpLive();
    std::string png = ArtifactPath("play_grid_layout_" + std::to_string(key) + ".png");
    ASSERT_TRUE(SaveWindowPng(page.GetSafeHwnd(), png.c_str()));
    // The outer frame, away from the focus frame, which overlaps it.
    if (key > 0) {
      EXPECT_EQ(PngPixel(png, 402, 290), frame) << key;
      EXPECT_EQ(PngPixel(png, 300, 301), frame) << key;
    }
    RECT f = CellRect(grid.GetSelectedPos());
    // Layout 0 shows one cell, so the focus frame is looked for around cell 0.
    if (key == 0) f = CellRect(0);
    // The focus frame: 2 pixels around the focus cell.
    EXPECT_EQ(PngPixel(png, f.left - 1, (f.top + f.bottom) / 2), focus) << key;
    // A rectangle's right edge is exclusive, so f.right is already the first frame pixel and
    // f.right + 1 the second.
    EXPECT_EQ(PngPixel(png, f.right, (f.top + f.bottom) / 2), focus) << key;
    EXPECT_EQ(PngPixel(png, f.right + 1, (f.top + f.bottom) / 2), focus) << key;
    if (key > 0) {
      // The layout's last window is not the selected one, so its sides must show the plain frame
      // colour.
      RECT o = CellRect(grid.GetLayoutWindowCount() - 1);
      EXPECT_EQ(PngPixel(png, o.left - 1, (o.top + o.bottom) / 2), frame) << key;
      EXPECT_EQ(PngPixel(png, o.right, (o.top + o.bottom) / 2), frame) << key;
    }
  }
}

TEST_F(PlayMultiWndTest, DoubleClickMaximisesAndRestores) {
  grid.PostMessage(WM_CELL_SELECTED, 0, 3);
  grid.PostMessage(WM_CELL_MAXIMIZE, 0, 3);
  PumpLive();
  EXPECT_TRUE(grid.IsSingle());
  RECT r = CellRect(3);
  // Maximised, cell 3 takes the full width from 2 to 401, which two cells share otherwise.
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 401);
  EXPECT_FALSE(grid.GetCell(0)->IsWindowVisible());
  // Maximising must not leave a drag pending, or the next button release could be taken for a
  // drop.
  EXPECT_EQ(grid.GetDragSource(), -1);
  RedrawWindow(page.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_TRUE(SaveWindowPng(page.GetSafeHwnd(), ArtifactPath("play_grid_maximised.png").c_str()));
  grid.SetArrangeMode(1);  // the current layout again restores the grid
  EXPECT_FALSE(grid.IsSingle());
  EXPECT_TRUE(grid.GetCell(0)->IsWindowVisible());
  grid.PostMessage(WM_CELL_MAXIMIZE, 0, 3);
  // A position of -1 in the maximise message restores the grid, as choosing the current layout
  // does above.
  grid.PostMessage(WM_CELL_MAXIMIZE, 0, -1);
  PumpLive();
  EXPECT_FALSE(grid.IsSingle());
}

TEST_F(PlayMultiWndTest, DroppingACellOnItselfOnlyHighlights) {
  POINT c = ScreenCentre(1);
  // Press and release fall on the same cell, so source and target are both 1. The page is told to
  // highlight that cell and to select its camera, and no swap is reported.
  Click(c);
  auto hl = page.Of(WM_GIS_HIGHLIGHT);
  ASSERT_EQ(hl.size(), 1u);
  EXPECT_EQ(hl[0].wParam, 1u);
  EXPECT_EQ(hl[0].lParam, 1);
  EXPECT_TRUE(page.Of(WM_CELLS_SWAPPED).empty());
  EXPECT_TRUE(page.Of(WM_GIS_HIGHLIGHT_ALL).empty());
  ASSERT_EQ(page.Of(WM_CELL_SELECT_CAMERA).size(), 1u);
  EXPECT_EQ(page.Of(WM_CELL_SELECT_CAMERA)[0].wParam, 1u);
}

TEST_F(PlayMultiWndTest, DraggingCellTwoOntoFiveSwapsThem) {
  grid.SetArrangeMode(2);
  PumpLive();
  CPlayChildWnd* moved = grid.GetCell(2);
  // The place is noted before the swap, so that the moved cell can be compared with where cell 5
  // used to be.
  RECT five = CellRect(5);
  POINT from = ScreenCentre(2), to = ScreenCentre(5);
  InjectMouseInput(WM_MOUSEMOVE, from.x, from.y);
  InjectMouseInput(WM_LBUTTONDOWN, from.x, from.y);
  PumpLive();
  // The mouse travels in four equal steps with the button held, so the grid sees a drag and not a
  // jump to the target.
  for (int i = 1; i <= 4; ++i) InjectMouseInput(WM_MOUSEMOVE, from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
  InjectMouseInput(WM_LBUTTONUP, to.x, to.y);
  PumpLive();
  // The cell window itself changes place: the same object is now found at position 5, with its
  // index and its key, 200 + 5, renumbered to match.
  EXPECT_EQ(grid.GetCell(5), moved);
  EXPECT_EQ(moved->GetIndex(), 5);
  EXPECT_EQ(moved->WndKey(), 205);
  RECT now = CellRect(5);
  EXPECT_EQ(now.left, five.left);
  EXPECT_EQ(now.top, five.top);
  auto swapped = page.Of(WM_CELLS_SWAPPED), all = page.Of(WM_GIS_HIGHLIGHT_ALL), hl = page.Of(WM_GIS_HIGHLIGHT);
  ASSERT_EQ(swapped.size(), 1u);
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(hl.size(), 1u);
  EXPECT_EQ(swapped[0].wParam, 2u);
  EXPECT_EQ(swapped[0].lParam, 5);
  EXPECT_EQ(all[0].wParam, 2u);
  EXPECT_EQ(all[0].lParam, 5);
  // Swapping a position with itself is refused, and so is a swap with position 12.
  EXPECT_EQ(grid.SwapCells(3, 3), 0);
  EXPECT_EQ(grid.SwapCells(3, 12), 0);
}

}  // namespace
