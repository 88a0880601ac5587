// The live bar clicked through its skin form as a user would: the codes it
// posts, the toggles it keeps and its two layouts.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "core/ClientConfigMgr.h"
#include "live/CPlayRealCtrlWnd.h"
#include "live/LiveMessages.h"
#include "mfc/CWinAppEx.h"

namespace {

// Clicks reach the page as posted messages, so a test has to pump before it reads what the page
// received. ClickCodes does both steps.
class PlayRealCtrlWndTest : public ::testing::Test {
 protected:
  // A failed ASSERT here returns from Build only, not from the calling test. The page is made as
  // wide as the bar, so width is the space the layouts have to work with.
  void Build(int width) {
    OpenLiveSkin();
    ASSERT_TRUE(page.CreatePage(30, 30, width, 28));
    ASSERT_TRUE(bar.Create(&page, 4100));
    bar.MoveWindow(0, 0, width, 28, TRUE);
    PumpLive();
  }
  // The child bar goes before its parent page. InstantLayoutNeedsFourHundredFiftyPixels also calls
  // this by hand, so it has to tolerate windows that are already destroyed.
  void TearDown() override {
    bar.DestroyWindow();
    page.DestroyWindow();
  }
  CSkinTestDriver Driver() { return CSkinTestDriver(bar.GetSafeHwnd()); }
  // Returns the codes of this one click in the order they arrived, since older messages are
  // dropped first. One click can give several codes, and an empty vector means the bar posted
  // none.
  std::vector<int> ClickCodes(const char* name) {
    page.received.clear();
    Driver().Click(name);
    PumpLive();
    std::vector<int> codes;
    for (const PageMessage& m : page.Of(WM_LIVE_BAR_COMMAND)) codes.push_back(int(m.wParam));
    return codes;
  }

  CTestPage page;
  CPlayRealCtrlWnd bar;
};

// Two clicks bring each toggle back to off before the next row. Without that, the 3D zoom row
// would see digital zoom still on and get 7 before its 8.
TEST_F(PlayRealCtrlWndTest, ButtonsPostTheirCodesAndFlipTheirToggles) {
  Build(600);
  const struct {
    const char* button;
    std::vector<int> first, second;
  } cases[] = {
      {"CtrlBarSnap", {1}, {1}},          {"CtrlBarRecord", {2}, {3}},       {"CtrlBarPtz", {4}, {5}},
      {"CtrlBarDigZoom", {6}, {7}},       {"CtrlBar3DZoom", {8}, {9}},       {"CtrlBarVideoParam", {10}, {10}},
      {"CtrlBarPresetConfig", {20}, {20}}, {"CtrlBarStop", {19}, {19}},       {"CtrlBarToWall", {23}, {24}},
      {"CtrlBarTalk", {27}, {28}},        {"CtrlBarRestart", {26}, {26}},    {"CtrlBarGridTrack", {22}, {22}},
      {"CtrlBarAddImpact", {25}, {25}},   {"CtrlBarGotoPreset", {21}, {21}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClickCodes(c.button), c.first) << c.button;
    EXPECT_EQ(ClickCodes(c.button), c.second) << c.button;
  }
  SaveArtifact(bar.GetSafeHwnd(), "live_bar_normal");
}

TEST_F(PlayRealCtrlWndTest, ZoomModesExcludeEachOther) {
  Build(600);
  EXPECT_EQ(ClickCodes("CtrlBarDigZoom"), (std::vector<int>{6}));
  EXPECT_EQ(ClickCodes("CtrlBar3DZoom"), (std::vector<int>{7, 8}));
  EXPECT_FALSE(Driver().Checked("CtrlBarDigZoom"));
  EXPECT_TRUE(Driver().Checked("CtrlBar3DZoom"));
  // With 3D zoom on, its off code 9 has to come before the on code 6, so the two modes never
  // overlap for the receiver.
  EXPECT_EQ(ClickCodes("CtrlBarDigZoom"), (std::vector<int>{9, 6}));
  // Entering instant playback posts both zoom off codes, even though only digital zoom was on
  // here, and then 11. Leaving it posts 7 and 9 again before 12.
  EXPECT_EQ(ClickCodes("CtrlBarBackPlay"), (std::vector<int>{7, 9, 11}));
  EXPECT_EQ(bar.IsInstantLayout(), 1);
  EXPECT_EQ(ClickCodes("CtrlBarInstantPause"), (std::vector<int>{14}));
  EXPECT_EQ(ClickCodes("CtrlBarInstantNextFrame"), (std::vector<int>{17}));
  // Stepping a frame leaves the pause toggle checked, so the next click on it resumes with 15
  // instead of pausing with 14.
  EXPECT_TRUE(Driver().Checked("CtrlBarInstantPause"));
  EXPECT_EQ(ClickCodes("CtrlBarInstantPause"), (std::vector<int>{15}));
  EXPECT_EQ(ClickCodes("CtrlBarBackPlay"), (std::vector<int>{7, 9, 12}));
  EXPECT_EQ(bar.IsInstantLayout(), 0);
}

TEST_F(PlayRealCtrlWndTest, StatesSetByThePageDecideTheNextClick) {
  Build(600);
  bar.SetButtonState(2, 1);
  // State 2 turned the toggle on without a click, so the click posts the off code 5.
  EXPECT_EQ(ClickCodes("CtrlBarPtz"), (std::vector<int>{5}));
  bar.SetButtonState(3, 1);
  EXPECT_EQ(ClickCodes("CtrlBarPtz"), (std::vector<int>{4}));
  bar.SetButtonState(10, 1);
  bar.SetButtonState(14, 1);
  EXPECT_EQ(bar.GetRecordState(), 0);
  EXPECT_EQ(ClickCodes("CtrlBarToWall"), (std::vector<int>{23}));
  int flags[20];
  for (int& f : flags) f = 0;
  flags[0] = 1;
  bar.SetButtonStates(flags, 20);
  EXPECT_EQ(bar.GetButtonFlag(13), 0);
  EXPECT_FALSE(Driver().Visible("CtrlBarRecord"));
  EXPECT_TRUE(Driver().Visible("CtrlBarSnap"));
}

TEST_F(PlayRealCtrlWndTest, InstantLayoutNeedsFourHundredFiftyPixels) {
  // The two widths sit on either side of the limit: at 449 only the playback toggle, status text
  // and slider remain.
  for (int width : {449, 450}) {
    Build(width);
    bar.Relayout(1);
    CSkinTestDriver d = Driver();
    EXPECT_TRUE(d.Visible("CtrlBarBackPlay")) << width;
    EXPECT_TRUE(d.Visible("BackPlayStatus")) << width;
    EXPECT_TRUE(d.Visible("SliderBarBackPlay")) << width;
    for (const char* name : {"CtrlBarInstantSave", "CtrlBarInstantPause", "CtrlBarInstantPreFrame",
                             "CtrlBarInstantNextFrame", "CtrlBarSnap", "CtrlBarDigZoom"})
      EXPECT_EQ(d.Visible(name), width >= 450) << name << " " << width;
    EXPECT_FALSE(d.Visible("CtrlBarRecord"));
    EXPECT_TRUE(d.Checked("CtrlBarBackPlay"));
    SaveArtifact(bar.GetSafeHwnd(), "live_bar_instant_" + std::to_string(width));
    // The windows must go before the next Build creates them again on the same members.
    TearDown();
  }
}

TEST_F(PlayRealCtrlWndTest, ProgressTextAndSlider) {
  Build(600);
  bar.Relayout(1);
  const struct {
    int current, total;
    const char* text;
  } cases[] = {{5, 12, "05S/12S"}, {125, 130, "125S/130S"}, {0, 0, "00S/00S"}};
  // Seconds are padded to two digits but not cut or turned into minutes, so 125 shows as 125S.
  for (const auto& c : cases) {
    bar.SetInstantProgress(c.current, c.total);
    EXPECT_EQ(Driver().Text("BackPlayStatus"), c.text);
  }
  page.received.clear();
  bar.SetInstantProgress(3, 30);
  Driver().MoveSlider("SliderBarBackPlay", 9);
  PumpLive();
  auto moved = page.Of(WM_LIVE_BAR_SLIDER);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.back().wParam, WPARAM(SkinSlider_GetPos(Driver().Control("SliderBarBackPlay"))));
  // The slider may settle one step beside 9, but the last posted value must equal the control's
  // own position exactly.
  EXPECT_NEAR(double(moved.back().wParam), 9.0, 1.0);
}

TEST_F(PlayRealCtrlWndTest, NormalLayoutPacksTheEnabledButtonsFromTheLeft) {
  Build(600);
  int flags[14] = {1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 1, 1};
  bar.SetButtonStates(flags, 14);
  RECT snap, zoom, ptz;
  SkinCtrl_GetRect(Driver().Control("CtrlBarSnap"), &snap);
  SkinCtrl_GetRect(Driver().Control("CtrlBarDigZoom"), &zoom);
  SkinCtrl_GetRect(Driver().Control("CtrlBarPtz"), &ptz);
  // Buttons are 20 wide with gaps of 5, starting at 5. The lefts are therefore 5, 30, 55 and 80,
  // and a disabled button takes no slot.
  EXPECT_EQ(snap.left, 5);
  EXPECT_EQ(snap.right, 25);
  EXPECT_EQ(zoom.left, 30);  // record is off
  EXPECT_EQ(ptz.left, 80);   // after 3D positioning
  bar.SetTaskName("Task A");
  EXPECT_TRUE(Driver().Visible("CtrlbarIsgTaskName"));
  bar.SetTaskName("");
  EXPECT_FALSE(Driver().Visible("CtrlbarIsgTaskName"));
}

TEST_F(PlayRealCtrlWndTest, CompactPlayerFollowsTheBarWithTheMouse) {
  Build(600);
  MINIUI_CONFIG_INFO mini;
  mini.miniUIEnable = 1;
  CClientConfigMgr::GetInstance()->SetMiniUIConfig(mini);
  CTestPage mainWnd;
  mainWnd.recordMouse = true;
  ASSERT_TRUE(mainWnd.CreatePage(0, 500, 50, 50));
  struct App : CWinAppEx {} app;
  // Nothing hands mainWnd to the bar directly; it is only named here, as the application's main
  // window.
  app.m_pMainWnd = &mainWnd;
  Driver().Click("CtrlBarSnap");
  PumpLive();
  EXPECT_EQ(mainWnd.Of(WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(mainWnd.Of(WM_LBUTTONUP).size(), 1u);
  EXPECT_EQ(ClickCodes("CtrlBarSnap"), (std::vector<int>{1}));
  // The configuration manager is a singleton that outlives this test, so the compact mode must be
  // switched off again for later ones.
  mini.miniUIEnable = 0;
  CClientConfigMgr::GetInstance()->SetMiniUIConfig(mini);
  app.m_pMainWnd = nullptr;
  mainWnd.DestroyWindow();
}

}  // namespace
