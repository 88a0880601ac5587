// The PTZ lock pop-up of the panel, clicked and typed into through its skin
// form: the minutes' range, the up and down buttons that only edit, the
// save that stores, focus loss that drops the edit, and the placement.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "PtzTestPage.h"
#include "core/SystemHelpers.h"
#include "live/CPTZWnd.h"

namespace {

class PtzLockWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLiveSkin();
    ASSERT_TRUE(page.CreatePage());
    ASSERT_TRUE(panel.CreatePanel(page.GetSafeHwnd()));
    panel.ShowPanel(page.GetSafeHwnd());
    PTZ_PANEL_STATE state;
    state.indexCode = "LOCK001";
    state.cellIndex = 0;
    state.privilege = 1;
    state.playing = 1;
    panel.ApplyPanelState(state);
    PumpAfx();
  }
  void TearDown() override {
    panel.DestroyWindow();
    page.DestroyWindow();
  }
  HWND Lock() { return panel.LockWnd().GetHWND(); }
  CSkinTestDriver LockDriver() { return CSkinTestDriver(Lock()); }
  std::string Minutes() { return LockDriver().Text("EDTLockTime"); }

  CPtzPage page;
  CPTZWnd panel;
};

TEST_F(PtzLockWndTest, TheMinutesStayInRangeAndOnlySaveStoresThem) {
  CSkinTestDriver panelDriver(panel.GetHWND());
  ASSERT_TRUE(panelDriver.Click("BTNOpenLockTime"));
  ASSERT_TRUE(::IsWindowVisible(Lock()));
  EXPECT_EQ(Minutes(), "3");
  SaveArtifact(Lock(), "ptz_lock");
  // Past the limit the edit reads 180; emptied, it reads 1.
  CSkinTestDriver lock = LockDriver();
  lock.Type("EDTLockTime", "00");
  EXPECT_EQ(Minutes(), "180");
  ASSERT_TRUE(lock.Click("EDTLockTime"));
  lock.Key(VK_END);
  for (int i = 0; i < 3; ++i) lock.Key(VK_BACK);
  EXPECT_EQ(Minutes(), "1");
  lock.Type("EDTLockTime", "79");
  EXPECT_EQ(Minutes(), "179");
  lock.Click("BTNToneUp");
  lock.Click("BTNToneUp");
  EXPECT_EQ(Minutes(), "180");
  lock.Click("BTNToneDown");
  EXPECT_EQ(Minutes(), "179");
  EXPECT_EQ(panel.LockWnd().GetLockMinutes(), 3);  // up and down only edit
  lock.Click("BTNLockSave");
  EXPECT_FALSE(::IsWindowVisible(Lock()));
  EXPECT_EQ(panel.LockWnd().GetLockMinutes(), 179);
  // The lock sends the saved minutes in seconds.
  panelDriver.Click("CHKPTZLock");
  ASSERT_FALSE(page.sent.empty());
  EXPECT_EQ(page.sent.back().command, 200);
  EXPECT_EQ(page.sent.back().value16, 179 * 60);
  // Down to 1 and no further; cancel drops the edit.
  panelDriver.Click("BTNOpenLockTime");
  for (int i = 0; i < 3; ++i) lock.Click("BTNToneUp");
  EXPECT_EQ(Minutes(), "180");
  lock.Click("BTNLockCacel");
  EXPECT_FALSE(::IsWindowVisible(Lock()));
  EXPECT_EQ(Minutes(), "179");
  EXPECT_EQ(panel.LockWnd().GetLockMinutes(), 179);
}

TEST_F(PtzLockWndTest, FocusLossHidesThePopUpAndKeepsTheOldMinutes) {
  CSkinTestDriver panelDriver(panel.GetHWND());
  panelDriver.Click("BTNOpenLockTime");
  CSkinTestDriver lock = LockDriver();
  // Into the edit and out again: from then on a click elsewhere hides it.
  lock.Click("EDTLockTime");
  lock.Click("BTNToneDown");
  lock.Click("BTNToneDown");
  EXPECT_EQ(Minutes(), "1");
  lock.Click("BTNToneDown");
  EXPECT_EQ(Minutes(), "1");
  ::SetFocus(panel.GetHWND());
  PumpAfx();
  EXPECT_FALSE(::IsWindowVisible(Lock()));
  EXPECT_EQ(Minutes(), "3");
  EXPECT_EQ(panel.LockWnd().GetLockMinutes(), 3);
}

TEST_F(PtzLockWndTest, ThePopUpStaysOnTheMonitor) {
  RECT monitor{0, 0, 0, 0};
  GetMonitorRect(monitor);
  ASSERT_GT(monitor.right, CPtzLockWnd::kWidth);
  const struct {
    POINT at;
    RECT expected;
  } cases[] = {
      {{100, 200}, {100, 200 - CPtzLockWnd::kHeight, 100 + CPtzLockWnd::kWidth, 200}},
      {{monitor.right - 10, 20}, {monitor.right - CPtzLockWnd::kWidth, 0, monitor.right, CPtzLockWnd::kHeight}},
  };
  for (const auto& c : cases) {
    panel.LockWnd().PlaceAt(c.at.x, c.at.y);
    PumpAfx();
    RECT r{};
    ::GetWindowRect(Lock(), &r);
    EXPECT_EQ(r.left, c.expected.left) << c.at.x;
    EXPECT_EQ(r.top, c.expected.top) << c.at.x;
    EXPECT_EQ(r.right, c.expected.right) << c.at.x;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.at.x;
  }
}

}  // namespace
