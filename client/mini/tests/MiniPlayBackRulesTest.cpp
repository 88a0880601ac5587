// The compact player's playback rules that need no worker: the mode switch
// with its time dialog, the rights a playback start needs, the toolbar's
// forms and the time panel's scale, tools and download answers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "MiniPlayerFixture.h"
#include "WorkerTestSupport.h"
#include "protocol/WorkResultMsg.h"
#include "mini/CMiniPlayMainWnd.h"
#include "solvind32/CSkinTestDriver.h"

namespace {

void TodayRange(uint32_t& begin, uint32_t& end) {
  const time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  tm.tm_isdst = -1;
  begin = static_cast<uint32_t>(std::mktime(&tm));
  tm.tm_hour = 23;
  tm.tm_min = tm.tm_sec = 59;
  end = static_cast<uint32_t>(std::mktime(&tm));
}

}  // namespace

class MiniPlayBackRulesTest : public MiniUIDlgTest {
 protected:
  void OpenLive() {
    Open(Line("reqtype:playreal;user:TGT-1;camlist:c1;"));
    ASSERT_TRUE(Ended());
    PumpUntil([] { return false; }, 20);
  }
  CMiniPlayMainWnd& Play() { return dlg_->GetPlayWnd(); }
  std::string Status() { return Utf8(Play().GetVideoWnd().GetStatus()); }
  void Click(HWND form, CSkinCtrl* ctrl) { ::SendMessageA(form, WM_SKIN_CLICKED, reinterpret_cast<WPARAM>(ctrl), 0); }
};

TEST_F(MiniPlayBackRulesTest, SwitchingToPlaybackOffersTodayAndCancelStaysInLiveView) {
  SetCamera("vaz_010100,vaz_020200,vaz_020100");
  OpenLive();
  CMiniPlayMainWnd& play = Play();
  AnswerTimeDialog("BtnTimeSeleCancel");
  play.SendMessage(WM_SKIN_MENU_COMMAND, 200, 0);
  EXPECT_EQ(play.IsPlaybackMode(), 0);
  uint32_t begin = 0, end = 0, todayBegin = 0, todayEnd = 0;
  play.GetPlayBackRange(begin, end);
  TodayRange(todayBegin, todayEnd);
  EXPECT_EQ(begin, todayBegin);
  EXPECT_EQ(end, todayEnd);
  EXPECT_TRUE(IsWindowVisible(play.GetLiveBar()->m_hWnd));
  EXPECT_FALSE(IsWindowVisible(play.GetTimeWnd().m_hWnd));

  // OK: playback mode with its bar, its time panel and the toolbar's playback form.
  AnswerTimeDialog("BtnTimeSeleOK");
  play.SendMessage(WM_SKIN_MENU_COMMAND, 200, 0);
  EXPECT_EQ(play.IsPlaybackMode(), 1);
  EXPECT_TRUE(IsWindowVisible(play.GetPlayBackBar()->m_hWnd));
  EXPECT_FALSE(IsWindowVisible(play.GetLiveBar()->m_hWnd));
  EXPECT_TRUE(IsWindowVisible(play.GetTimeWnd().m_hWnd));
  EXPECT_EQ(play.GetTimeWnd().TimeBar().Model().Track(0).requestedBegin, todayBegin);
  CMiniPlayToolBar& tools = play.GetToolBar();
  EXPECT_TRUE(SkinCtrl_IsVisible(tools.Find("MiniCheckBoxPlay")));
  EXPECT_FALSE(SkinCtrl_IsVisible(tools.Find("MiniCheckBoxPRPlay")));
  // The panel sits at the bottom, the toolbar directly above it.
  RECT client{}, panel{}, bar{};
  GetWindowRect(play.m_hWnd, &client);
  GetWindowRect(play.GetTimeWnd().m_hWnd, &panel);
  GetWindowRect(tools.m_hWnd, &bar);
  EXPECT_EQ(client.bottom - panel.top, CMiniPlayMainWnd::kTimePanelHeight);
  EXPECT_EQ(panel.top - bar.top, CMiniPlayMainWnd::kToolBarHeight);
  SaveArtifact(dlg_->m_hWnd, "mini_player_playback_mode");
  // A cell the worker can do little more with keeps only its first buttons.
  CSkinForm* pbForm = play.GetPlayBackBar()->GetForm();
  auto shown = [pbForm](const char* name) {
    return SkinCtrl_IsVisible(SkinForm_FindControl(pbForm, SKIN_FIND_CONTROL, name, true));
  };
  EXPECT_TRUE(shown("PBCtrlBarPause"));
  play.SendMessage(WM_PLAY_BAR_STATE, CMiniPlayMainWnd::kPlaybackKey, 0);
  EXPECT_TRUE(shown("PBCtrlBarSnap"));
  EXPECT_TRUE(shown("PBCtrlBarRecord"));
  EXPECT_FALSE(shown("PBCtrlBarPause"));
  // No worker here: nothing took the start.
  EXPECT_EQ(Status(), "开始播放失败！");
}

TEST_F(MiniPlayBackRulesTest, PlaybackNeedsTheQueryAndThePlayRight) {
  for (const char* rights : {"vaz_020100", "vaz_020200"}) {
    SetCamera(rights);
    OpenLive();
    Play().SwitchPlayMode(1, 0);
    Play().Fun_StartPlayBack(0, 0);
    PumpUntil([] { return false; }, 20);
    EXPECT_EQ(Status(), "没有监控点的查询或回放权限") << rights;
    EXPECT_NE(Play().GetState(), CMiniPlayMainWnd::kStarting) << rights;
    Close();
  }
}

TEST_F(MiniPlayBackRulesTest, TheToolbarShowsItsLiveFormAndFullScreenHidesTheMenuButton) {
  OpenLive();
  CMiniPlayToolBar& tools = Play().GetToolBar();
  EXPECT_TRUE(SkinCtrl_IsVisible(tools.Find("MiniCheckBoxPRPlay")));
  for (const char* name : {"MiniSpeedCtrl", "MiniCheckBoxPlay", "ButtonNextFrame", "ButtonPBStop"})
    EXPECT_FALSE(SkinCtrl_IsVisible(tools.Find(name))) << name;
  // Live view did not start (no worker): the live play box reads "not playing".
  EXPECT_EQ(SkinCtrl_GetCheck(tools.Find("MiniCheckBoxPRPlay")), 1);
  CSkinCtrl* full = tools.Find("CheckBoxFullScreen");
  for (int checked : {1, 0}) {
    SkinCtrl_SetCheck(full, checked);
    Click(tools.m_hWnd, full);
    PumpUntil([] { return false; }, 20);
    EXPECT_EQ(SkinCtrl_IsVisible(tools.Find("ButtonConfig")), checked == 0) << checked;
    EXPECT_EQ(Play().IsFullScreen(), checked);
  }
}

// However full screen begins and ends, the toolbar's check shows it, and the
// menu button the check hid is back once it ends. (Esc counts only once the
// 500 ms after a change are over.)
TEST_F(MiniPlayBackRulesTest, TheFullScreenCheckAndTheMenuButtonFollowFullScreenHoweverItEnds) {
  OpenLive();
  CMiniPlayMainWnd& play = Play();
  CSkinTestDriver tools(play.GetToolBar().m_hWnd);
  const std::function<void()> check = [&] { tools.PostClick("CheckBoxFullScreen"); };
  const std::function<void()> doubleClick = [&] { play.PostMessage(WM_LBUTTONDBLCLK, 0, 0); };
  const std::function<void()> escape = [&] {
    PumpUntil([] { return false; }, 600);
    tools.PostKey(VK_ESCAPE);
  };
  const struct {
    const char* way;
    std::function<void()> on, off;
  } ways[] = {{"the check, then Esc", check, escape},
              {"a double click, then Esc", doubleClick, escape},
              {"the check, then a double click", check, doubleClick}};
  for (const auto& w : ways) {
    w.on();
    EXPECT_TRUE(PumpUntil([&] { return play.IsFullScreen() == 1; }, 5000)) << w.way;
    EXPECT_TRUE(tools.Checked("CheckBoxFullScreen")) << w.way;
    EXPECT_FALSE(tools.Visible("ButtonConfig")) << w.way;
    w.off();
    EXPECT_TRUE(PumpUntil([&] { return play.IsFullScreen() == 0; }, 5000)) << w.way;
    EXPECT_FALSE(tools.Checked("CheckBoxFullScreen")) << w.way;
    EXPECT_TRUE(tools.Visible("ButtonConfig")) << w.way;
  }
}

TEST_F(MiniPlayBackRulesTest, TheTimePanelKeepsItsScaleAndToldTheDownloadToolsAnswers) {
  setenv("KAVREL_REGISTRY", (TestRoot() / "registry").c_str(), 1);
  OpenLive();
  Play().SwitchPlayMode(1, 0);
  CMiniPlayTimeWnd& panel = Play().GetTimeWnd();
  std::vector<std::string> listed;
  dlg_->SetMessageList([&](const std::string& gbk) { listed.push_back(codepage::GbkToUtf8(gbk)); });
  // Scale: "-" stops at level 5, "+" at level 0.
  const struct {
    const char* button;
    int presses;
    int level;
  } scales[] = {{"ButtonTimeBarScaleDown", 4, 5}, {"ButtonTimeBarScaleUp", 7, 0}};
  for (const auto& s : scales) {
    for (int i = 0; i < s.presses; ++i) Click(panel.m_hWnd, panel.Find(s.button));
    EXPECT_EQ(panel.GetScaleLevel(), s.level) << s.button;
    EXPECT_EQ(panel.TimeBar().Model().GetScaleLevel(), s.level) << s.button;
  }
  // The tools are not registered.
  Click(panel.m_hWnd, panel.Find("ButtonTimeDownload"));
  Click(panel.m_hWnd, panel.Find("ButtonAnalyze"));
  const std::vector<std::string> missing = {"未检测到下载工具，请检查该工具是否正确安装!",
                                            "未检测到智能后检索工具，请检查该工具是否正确安装!"};
  EXPECT_EQ(listed, missing);
  // Registered, but the camera has no download right: a box, nothing asked.
  ASSERT_TRUE(RegisterToolProgram("ZAVROSK", TestRoot(), true));
  BoxAnswer box;
  AnswerNextBox(&box);
  Click(panel.m_hWnd, panel.Find("ButtonTimeDownload"));
  PumpUntil([&] { return ScriptDone(); }, 5000);
  EXPECT_TRUE(box.shown);
  EXPECT_EQ(codepage::GbkToUtf8(box.text), "没有监控点(Gate)的下载权限");
  EXPECT_EQ(FindFormWithControl("BtnTimeSeleOK"), static_cast<HWND>(0));
  // The download tool's answers, each with the camera's name.
  listed.clear();
  for (int result : {13005, -1}) panel.SendMessage(WM_DOWNLOAD_TOOL_RESULT, 7, result);
  const std::vector<std::string> answers = {"下载Gate打开下载工具失败，请检查下载工具是否正确安装", "Gate开始下载失败"};
  EXPECT_EQ(listed, answers);
}

// Easy mode: the time panel has no time selection or tools and the playback
// bar no seek back.
TEST_F(MiniPlayBackRulesTest, EasyModeHidesTheTimeToolsAndTheSeekBack) {
  SetCamera("vaz_010100,vaz_020200,vaz_020100");
  OpenLive();
  CMiniPlayMainWnd& play = Play();
  CSkinForm* pbForm = play.GetPlayBackBar()->GetForm();
  for (int easy : {1, 0}) {
    play.SetEasyMode(easy);
    play.SwitchPlayMode(1, 0);
    play.Fun_StartPlayBack(0, 0);
    for (const char* name : {"ButtonTimeBarSeleTime", "ButtonAnalyze", "ButtonTimeDownload"})
      EXPECT_EQ(SkinCtrl_IsVisible(play.GetTimeWnd().Find(name)), easy == 0) << name << " " << easy;
    EXPECT_TRUE(SkinCtrl_IsVisible(play.GetTimeWnd().Find("StaticOSD")));
    EXPECT_EQ(SkinCtrl_IsVisible(SkinForm_FindControl(pbForm, SKIN_FIND_CONTROL, "PBCtrlBarSeekPre", true)), easy == 0)
        << easy;
  }
}
