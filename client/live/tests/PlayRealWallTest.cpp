// Live cells sent to a video-wall window through the wall plug-in's binding
// (the test stand-in of the plug-in, which always picks wall window 12 of
// wall 3 on 10.9.8.7:6000).
#include "LivePageFixture.h"
#include "core/TvwallManage.h"
#include "TvwallPluginCalls.h"

namespace {

using PlayRealWallTest = PlayRealMainWndTest;

TEST_F(PlayRealWallTest, TheBarCodesGoThroughTheBindingAndAWallWindowShowsOneCell) {
  ASSERT_NE(CTvwallManage::GetInstance()->BindPlugin(kTvwallTestPluginLib), nullptr);
  TvwallPluginCalls();
  page.SetCellTaskInfo(1, Camera("wall-1"));
  page.SetCellTaskInfo(3, Camera("wall-3"));
  page.SendMessage(WM_LIVE_BAR_COMMAND, 23, 1);
  EXPECT_EQ(TvwallPluginCalls(), "SetText wall-1\nShowWndUI " + std::to_string(host->GetSafeHwnd()) + " 800x600\n");
  EXPECT_EQ(page.WallCellOf(12), 1);
  // Cell 3 onto the same wall window takes it over.
  page.SendMessage(WM_LIVE_BAR_COMMAND, 23, 3);
  TvwallPluginCalls();
  EXPECT_EQ(page.WallCellOf(12), 3);
  page.SendMessage(WM_LIVE_BAR_COMMAND, 24, 3);
  EXPECT_EQ(TvwallPluginCalls(), "StopRealPlay 10.9.8.7:6000 3 12\n");
  EXPECT_EQ(page.WallCellOf(12), -1);
}

// A stop the wall refuses leaves the cell's to-wall toggle on and the wall
// window mapped, so the user's next click on the toggle is a retry of the stop.
TEST_F(PlayRealWallTest, ARefusedStopKeepsTheToggleOnAndTheNextClickRetriesIt) {
  ASSERT_NE(CTvwallManage::GetInstance()->BindPlugin(kTvwallTestPluginLib), nullptr);
  page.SetCellTaskInfo(2, Camera("wall-2"));
  CSkinTestDriver bar(page.Grid().GetCell(2)->LiveBar()->GetSafeHwnd());
  TvwallPluginCalls();
  const std::string stop = "StopRealPlay 10.9.8.7:6000 3 12\n";
  const struct {
    bool refuse;
    std::string calls;  // what the click reached at the plug-in
    bool toggleOn;
    int wallCell;
  } clicks[] = {
      {false, "SetText wall-2\nShowWndUI " + std::to_string(host->GetSafeHwnd()) + " 800x600\n", true, 2},
      {true, stop, true, 2},
      {true, stop, true, 2},
      {false, stop, false, -1},
  };
  for (const auto& c : clicks) {
    TvwallPluginRefuseStops(c.refuse);
    ASSERT_TRUE(bar.Click("CtrlBarToWall"));
    PumpLive();
    EXPECT_EQ(TvwallPluginCalls(), c.calls) << c.refuse;
    EXPECT_EQ(bar.Checked("CtrlBarToWall"), c.toggleOn) << c.refuse;
    EXPECT_EQ(page.WallCellOf(12), c.wallCell) << c.refuse;
  }
  TvwallPluginRefuseStops(false);
}

}  // namespace
