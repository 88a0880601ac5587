// Cells of a playback grid, with a small bar of the test's own behind the
// playback-bar interface (the playback page brings the real one).
#include <gtest/gtest.h>

#include <cstdio>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "core/LaunchPlatformData.h"
#include "dialogs/TimeCorrentionDlg.h"
#include "live/LiveMessages.h"

namespace {

// Drives the cells of a playback grid under a recording page, with a bar that draws nothing and
// only keeps what its cell tells it. The fixture installs the bar's maker, creates the page and
// then the grid, and Load puts a camera record into a cell. The tests start, stop or swap cells
// and read the result back from three places: the bar's flags and states, the video window's title
// and icons, and the messages the page received. Posted messages take effect only when the queue
// is pumped.
class CTestPlaybackBar : public IPlayBackCtrlBar {
 public:
  static inline std::vector<CTestPlaybackBar*> made;
  int flags[10] = {};
  int flagCount = 0;
  std::vector<std::pair<int, int>> states;
  int record = 0;

  CTestPlaybackBar() { made.push_back(this); }
  ~CTestPlaybackBar() override { std::erase(made, this); }
  BOOL CreateBar(CWnd* parent, UINT id) override {
    RECT r{0, 0, 10, 10};
    return wnd_.Create(nullptr, "CtrlPlayWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, r, parent, id);
  }
  CWnd* Wnd() override { return &wnd_; }
  void SetButtonStates(const int* f, int count) override {
    // Keeps the count the cell passed even when it is above 10, while the copy below stops at the
    // end of the array: a count of 12 would leave flagCount at 12 with ten flags stored.
    flagCount = count;
    for (int i = 0; i < count && i < 10; ++i) flags[i] = f[i];
  }
  // Appended in call order, so states.back() is the latest change.
  void SetButtonState(int type, int value) override { states.emplace_back(type, value); }
  void SetRecordState(int value) override { record = value; }
  int GetRecordState() const override { return record; }

 private:
  CWnd wnd_;
};

class PlaybackCellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLiveSkin();
    IPlayBackCtrlBar::SetMaker([] { return std::make_unique<CTestPlaybackBar>(); });
    ASSERT_TRUE(page.CreatePage(20, 20, 604, 454));
    grid.SetPlayBack(1);
    RECT r{0, 0, 604, 454};
    ASSERT_TRUE(grid.Create(nullptr, "PlayMultiWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, &page, 1));
    PumpAfx();
  }
  void TearDown() override {
    // The grid is a child of the page and goes before it. The maker is removed once both windows
    // are gone.
    grid.DestroyWindow();
    page.DestroyWindow();
    IPlayBackCtrlBar::SetMaker(nullptr);
    // The platform type is shared by the whole process. Left set, it would change the bar flags of
    // later tests.
    CLaunchPlatformLock().Data().appType.clear();
  }
  CTestPlaybackBar* BarOf(int position) {
    // The cast holds because SetUp's maker builds no other kind of bar.
    return static_cast<CTestPlaybackBar*>(grid.GetCell(position)->PlaybackBar());
  }
  void Load(int position, const char* code, const char* name) {
    TASK_BEGIN_INFO rec;
    std::snprintf(rec.indexCode, sizeof rec.indexCode, "%s", code);
    std::snprintf(rec.cameraName, sizeof rec.cameraName, "%s", name);
    // Both flags are on in the record, so a 0 in the bar's flags 8 and 9 cannot come from the
    // camera's own data.
    rec.gridTrackFlag = 1;
    rec.impactFlag = 1;
    grid.SetCellInfo(position, rec);
    grid.SetCellText(position, "");
  }

  CTestPage page;
  CPlayMultiWnd grid;
};

TEST_F(PlaybackCellTest, StoppingWithoutClearKeepsTheTitleAndShowsTheIcons) {
  ASSERT_NE(BarOf(0), nullptr);
  // A cell's key is 100 plus its position; the swap test below sees 105 at position 5.
  EXPECT_EQ(grid.GetCell(0)->WndKey(), 100);
  Load(0, "pb-1", "Hall");
  grid.SetCellPlaying(0, 1, 0);
  EXPECT_EQ(BarOf(0)->flagCount, 10);
  EXPECT_EQ(BarOf(0)->flags[8], 1);
  EXPECT_EQ(BarOf(0)->states.back(), std::make_pair(10, 0));
  EXPECT_FALSE(grid.GetCell(0)->VideoWnd().IsIconsShown());
  // The last argument decides whether a stop clears the cell: 0 keeps the camera's title, 1, as
  // used for cell 1 below, empties the title and the stored record and leaves the icons hidden.
  grid.SetCellPlaying(0, 0, 0);
  EXPECT_STREQ(grid.GetCell(0)->VideoWnd().GetTitle(), "Hall");
  EXPECT_TRUE(grid.GetCell(0)->VideoWnd().IsIconsShown());
  RedrawWindow(page.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  SaveArtifact(page.GetSafeHwnd(), "playback_cell_stopped_with_icons");

  Load(1, "pb-2", "Yard");
  grid.SetCellPlaying(1, 1, 0);
  grid.SetCellPlaying(1, 0, 1);
  EXPECT_STREQ(grid.GetCell(1)->VideoWnd().GetTitle(), "");
  EXPECT_FALSE(grid.GetCell(1)->VideoWnd().IsIconsShown());
  TASK_BEGIN_INFO out;
  grid.GetCellInfo(1, out);
  EXPECT_STREQ(out.indexCode, "");
}

TEST_F(PlaybackCellTest, PelmoraPlaybackBarsGetNeitherGridTrackNorImpact) {
  CLaunchPlatformLock().Data().appType = "pelmora";
  Load(0, "pb-3", "Dock");
  grid.SetCellPlaying(0, 1, 0);
  EXPECT_EQ(BarOf(0)->flags[8], 0);
  EXPECT_EQ(BarOf(0)->flags[9], 0);
  // Flag 7 stays on, so the platform does not simply switch the whole bar off.
  EXPECT_EQ(BarOf(0)->flags[7], 1);
}

TEST_F(PlaybackCellTest, TimeCorrectionFollowsTheCellAcrossASwapAndPausesIt) {
  grid.SetArrangeMode(2);
  // The pointer follows the cell object through the swap, whereas BarOf(2) looks up whichever cell
  // holds position 2 at that moment. That is why the last bar check goes through the cell.
  CPlayChildWnd* cell = grid.GetCell(2);
  cell->PostMessage(WM_PLAYBACK_BAR_COMMAND, 14, 0);
  PumpAfx();
  ASSERT_NE(cell->TimeCorrectionDlg(), nullptr);
  EXPECT_TRUE(cell->TimeCorrectionDlg()->IsWindowVisible());
  EXPECT_EQ(BarOf(2)->states.back(), std::make_pair(6, 1));
  auto codes = page.Of(WM_PLAYBACK_BAR_COMMAND);
  ASSERT_EQ(codes.size(), 2u);
  // Opening the dialog sends 12 ahead of the command itself, and closing it sends the matching 13.
  EXPECT_EQ(codes[0].wParam, 12u);
  EXPECT_EQ(codes[1].wParam, 14u);
  EXPECT_EQ(codes[1].lParam, 2);
  ASSERT_EQ(grid.SwapCells(2, 5), 1);
  EXPECT_EQ(cell->WndKey(), 105);
  EXPECT_EQ(cell->TimeCorrectionDlg()->MakeCorrectParam().windowKey, 105);
  cell->TimeCorrectionDlg()->ShowWindow(SW_HIDE);
  cell->PostMessage(WM_TIME_CORRECTION_CLOSED, 0, 0);
  PumpAfx();
  EXPECT_EQ(static_cast<CTestPlaybackBar*>(cell->PlaybackBar())->states.back(), std::make_pair(6, 0));
  EXPECT_EQ(page.Of(WM_PLAYBACK_BAR_COMMAND).back().wParam, 13u);
}

TEST_F(PlaybackCellTest, SecondVideoWindowSitsBelowTheBand) {
  HWND sub = grid.CreateSubPlayWnd(1);
  ASSERT_NE(sub, HWND(0));
  EXPECT_EQ(grid.CreateSubPlayWnd(1), sub);
  RECT r;
  GetWindowRect(sub, &r);
  POINT tl{r.left, r.top};
  // Measured in the cell's client area, so the result does not depend on where the page sits on
  // the screen.
  grid.GetCell(1)->ScreenToClient(&tl);
  EXPECT_EQ(tl.y, 28);
  grid.DestroySubPlayWnd(1);
  EXPECT_FALSE(IsWindow(sub));
  EXPECT_EQ(grid.CreateSubPlayWnd(9), HWND(0));
}

}  // namespace
