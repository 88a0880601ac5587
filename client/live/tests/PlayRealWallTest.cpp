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

}  // namespace
