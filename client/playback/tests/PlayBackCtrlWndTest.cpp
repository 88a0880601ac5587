// The playback control bar in a window: its buttons clicked through the skin
// engine, the codes seen by the parent.
#include <gtest/gtest.h>

#include "LiveTestSupport.h"
#include "playback/CPlayBackCtrlWnd.h"

namespace {

TEST(PlayBackCtrlWnd, ClicksPostCodesAndFlagsHideButtons) {
  OpenLiveSkin();
  CTestPage page;
  ASSERT_TRUE(page.CreatePage(0, 0, 450, 28));
  CPlayBackCtrlWnd bar;
  ASSERT_TRUE(bar.CreateBar(&page, 2001));
  bar.MoveWindow(0, 0, 450, 28);
  const int all[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  bar.SetButtonStates(all, 10);
  // Pumping lets queued repaints reach the window before the picture is taken.
  PumpLive();
  ASSERT_TRUE(SaveWindowPng(page.GetSafeHwnd(), ArtifactPath("playback_ctrl_bar_all.png").c_str()));
  CSkinTestDriver driver(bar.GetSafeHwnd());
  const struct {
    const char* control;
    int code;
  } clicks[] = {{"PBCtrlBarPause", 12}, {"PBCtrlBarPause", 13}, {"PBCtrlBarRecord", 2},
                {"PBCtrlBarSeekPre", 10}, {"PBCtrlBarStop", 11}};
  for (const auto& c : clicks) {
    // Cleared for each click, so a size of 1 below proves one message per click and none left over
    // from the last.
    page.received.clear();
    ASSERT_TRUE(driver.Click(c.control)) << c.control;
    const auto codes = page.Of(WM_PLAYBACK_CTRL_CODE);
    ASSERT_EQ(codes.size(), 1u) << c.control;
    EXPECT_EQ(static_cast<int>(codes[0].wParam), c.code) << c.control;
  }
  // The click in the table left the record button checked; this reset has to clear the check in
  // the skin too, not just in the model.
  bar.SetButtonState(10, 0);
  EXPECT_FALSE(driver.Checked("PBCtrlBarRecord"));
  const int stopped[10] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  // The flags keep snap and record; the two stop buttons are not among the ten and stay as well.
  bar.SetButtonStates(stopped, 10);
  PumpLive();
  for (const char* shown : {"PBCtrlBarSnap", "PBCtrlBarRecord", "PBCtrlBarStopPlay", "PBCtrlBarStop"})
    EXPECT_TRUE(driver.Visible(shown)) << shown;
  for (const char* hidden : {"PBCtrlBarDigZoom", "PBCtrlBarPause", "PBCtrlBarAddImpact"})
    EXPECT_FALSE(driver.Visible(hidden)) << hidden;
  ASSERT_TRUE(SaveWindowPng(page.GetSafeHwnd(), ArtifactPath("playback_ctrl_bar_stopped.png").c_str()));
  bar.DestroyWindow();
  page.DestroyWindow();
}

}  // namespace
