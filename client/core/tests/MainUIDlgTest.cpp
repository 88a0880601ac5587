// The main dialog's launch dispatch against recording pages, with the play
// tasks' platform step answered by the testbed's platform servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <memory>
#include <thread>

#include "LaunchTestSupport.h"
#include "MainUIDlgFixture.h"
#include "Screenshots.h"
#include "common/StringConv.h"
#include "core/ClientConfigMgr.h"
#include "core/IMainUIApp.h"
#include "core/MainUIDlg.h"
#include "core/MainUIMessages.h"
#include "core/PreviewCycleMgr.h"
#include "protocol/WorkResultMsg.h"
#include "core/TaskInfoMgr.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t npos = std::string::npos;

// Counts occurrences, not lines: a text found twice in one line counts as two.
int CountLines(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Every test starts with a dialog made on the default application object. A test that needs other
// pages or settings closes this dialog first and makes its own.
class MainUIDlgTest : public MainUIDlgFixture {
 protected:
  void SetUp() override {
    MainUIDlgFixture::SetUp();
    MakeDialog();
  }
};

LRESULT PlainPopupProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

}  // namespace

TEST_F(MainUIDlgTest, CreationPostsSwitchCommandLineAndBringForwardInThatOrder) {
  EXPECT_EQ(app_.saved, 1);
  ASSERT_FALSE(cameraList_.calls.empty());
  EXPECT_EQ(cameraList_.calls.front(), "Page(0)");
  EXPECT_EQ(dlg_->GetCurrentPage(), 0);
  const std::string log = launchtest::LogText();
  // The application object's command line is empty here, so its dispatch is logged with empty
  // brackets. Searching for the bring-forward line from this position on proves the order of the
  // two.
  const size_t dispatched = log.find("===>[]");
  ASSERT_NE(dispatched, npos);
  EXPECT_NE(log.find("Show MainUiDlg Top", dispatched), npos);
  char title[64] = {};
  GetWindowTextA(dlg_->m_hWnd, title, sizeof title);
  EXPECT_EQ(AnsiToUtf8(title), MAINUI_TITLE_UTF8);
}

TEST_F(MainUIDlgTest, ThreeCamerasFillThreeIdleCellsAndEachPlaysAfterThePlatformStep) {
  // The cells are filled inside this call, while the starts come later through the message queue.
  // That is why the cell checks need no pumping and the start checks do.
  dlg_->ProcCmdLine(Line("KETMO2.0", "reqtype:PlayReal;camlist:c1,c2,c3;"), 1);
  // Each cell is marked before the next camera looks for one.
  EXPECT_EQ(live_.rec.cellCode, (std::vector<std::string>{"c1", "c2", "c3", ""}));
  EXPECT_EQ(live_.rec.statusText[0], Utf8ToAnsi("开始实时播放......"));
  EXPECT_EQ(live_.rec.layouts(), std::vector<int>{1});  // first start, at most four cameras
  EXPECT_EQ(playback_.rec.layouts(), std::vector<int>{1});
  EXPECT_TRUE(picList_.calls == std::vector<std::string>{"Upload(1)"});
  ASSERT_TRUE(PumpUntil([&] { return live_.rec.Count("Start(") == 3; }));
  EXPECT_TRUE(live_.rec.Has("Start(c1,0)"));
  EXPECT_TRUE(live_.rec.Has("Start(c2,1)"));
  EXPECT_TRUE(live_.rec.Has("Start(c3,2)"));
  EXPECT_EQ(kelvarn_.Requests().size(), 2u);  // one connection serves every task
}

TEST_F(MainUIDlgTest, FailuresReachOnlyACellThatStillShowsTheCamera) {
  cameras_.SetFault("down");
  dlg_->ProcCmdLine(Line("KETMO2.0", "reqtype:PlayReal;camlist:c1,c2,c3;"), 1);
  // The user puts another camera into the second cell before the answers come.
  live_.rec.cellCode[1] = "other";
  const auto failed = [&](const char* code) {
    return Utf8ToAnsi("从集成平台(127.0.0.1:" + std::to_string(front_.Port()) + ")查询监控点(" + code + ")信息失败");
  };
  // The last camera's text is awaited because the cameras were queued in order: once c3 has
  // failed, the answers for c1 and c2 have been handled too.
  ASSERT_TRUE(PumpUntil([&] { return live_.rec.statusText[2] == failed("c3"); }));
  EXPECT_EQ(live_.rec.statusText[0], failed("c1"));
  // The second cell keeps its start text. The failure of c2 was dropped because the cell now shows
  // another camera.
  EXPECT_EQ(live_.rec.statusText[1], Utf8ToAnsi("开始实时播放......"));
  EXPECT_EQ(live_.rec.Count("Start("), 0);
}

TEST_F(MainUIDlgTest, WindowSelectOneSendsEveryCameraToTheSelectedCell) {
  live_.rec.selected = 2;
  dlg_->ProcCmdLine(Line("DOLVEX1.0", "reqtype:playreal;wndselect:1;user:t1;camlist:c1,c2,c3;"), 1);
  // All three cameras went to cell 2, each replacing the one before, so only the last is left and
  // the other cells stay empty.
  EXPECT_EQ(live_.rec.cellCode, (std::vector<std::string>{"", "", "c3", ""}));
  // The ticket is no login here: only the camera the cell still shows gets the text.
  ASSERT_TRUE(PumpUntil([&] { return live_.rec.statusText[2] == Utf8ToAnsi("用户信息验证失败,请重新获取加密参数"); }));
  // The ticket must not appear in the log in plain text, only masked.
  EXPECT_EQ(launchtest::LogText().find("tgt:t1"), npos);
  EXPECT_NE(launchtest::LogText().find("tgt:******"), npos);
}

TEST_F(MainUIDlgTest, LayoutKeysForAFirstStartAndAHandOver) {
  struct Case {
    int firstStart;
    const char* items;
    std::vector<int> keys;
  } cases[] = {
      {1, "camlist:a,b,c,d,e;", {2}},
      {1, "camlist:a,b,c,d;", {1}},
      {0, "camlist:a,b,c,d,e;", {}},
      {0, "wndcount:1;camlist:a;", {0}},
      {0, "wndcount:4;camlist:a;", {1}},
      {0, "wndcount:9;camlist:a;", {2}},
      {0, "wndcount:16;camlist:a;", {}},
  };
  // On a first start the number of cameras decides: four give key 1, five give key 2. On a
  // hand-over only wndcount counts: 1, 4 and 9 give keys 0, 1 and 2, while 16 or no wndcount
  // leaves the layout alone, even with five cameras.
  for (const Case& c : cases) {
    live_.rec.messages.clear();
    // With clear:2 the cells are stopped each time but the camera list is kept, so the cases can
    // reuse the same camera codes.
    dlg_->ProcCmdLine(Line("KETMO2.0", std::string("reqtype:PlayReal;clear:2;") + c.items), c.firstStart);
    EXPECT_EQ(live_.rec.layouts(), c.keys) << c.items;
  }
}

TEST_F(MainUIDlgTest, ClearModesAndAChangedVersionTagStopCellsFirst) {
  // Stores c1 as a live camera first; the clear:3 case depends on finding it there.
  dlg_->ProcCmdLine(Line("KETMO2.0", "reqtype:PlayReal;camlist:c1;"), 1);
  ASSERT_TRUE(PumpUntil([&] { return live_.rec.Has("Start(c1,0)"); }));
  struct Case {
    const char* items;
    bool stops;
    bool emptiesList;
    bool queues;
  } cases[] = {
      {"clear:1;camlist:c1;", true, true, true},
      {"clear:2;camlist:c1;", true, false, true},
      {"clear:3;camlist:c1;", false, false, false},  // a stored live camera is skipped
      {"clear:0;camlist:c9;", false, false, true},
  };
  for (const Case& c : cases) {
    live_.rec.calls.clear();
    playback_.rec.calls.clear();
    cameraList_.calls.clear();
    dlg_->ProcCmdLine(Line("KETMO2.0", std::string("reqtype:PlayReal;") + c.items), 0);
    EXPECT_EQ(live_.rec.Has("StopAllCells(-1)"), c.stops) << c.items;
    EXPECT_EQ(playback_.rec.Has("StopCell(-1)"), c.stops) << c.items;
    EXPECT_EQ(std::count(cameraList_.calls.begin(), cameraList_.calls.end(), "RemoveAll") > 0, c.emptiesList)
        << c.items;
    // The RemoveAll call itself is one entry. Where the list is emptied, more than one call is
    // therefore needed to show that a camera was queued as well.
    EXPECT_EQ(cameraList_.calls.size() > (c.emptiesList ? 1u : 0u), c.queues) << c.items;
  }
  // Another platform generation: everything stops before the first camera is queued.
  live_.rec.calls.clear();
  cameraList_.calls.clear();
  // The request has no clear item. The change of version tag from KETMO2.0 to RAVUN1.0 alone has
  // to bring about the stop.
  dlg_->ProcCmdLine(Line("RAVUN1.0", "reqtype:playreal;camlist:c5;"), 0);
  ASSERT_FALSE(cameraList_.calls.empty());
  EXPECT_EQ(cameraList_.calls.front(), "RemoveAll");
  // RemoveAll first and Add last: in the opposite order the new camera would be wiped from the
  // list again.
  EXPECT_EQ(cameraList_.calls.back(), "Add(c5,0)");
  EXPECT_TRUE(live_.rec.Has("StopAllCells(-1)"));
}

TEST_F(MainUIDlgTest, AGridTrackRepeatedWithTheSameCamerasRestartsNone) {
  const std::string line = Line("RAVUN1.0", "reqtype:playrealgridtrack9;camlist:c1,c2;");
  dlg_->ProcCmdLine(line, 1);
  // The number at the end of the request type selects the layout: 9 gives key 3 here, although
  // only two cameras are listed.
  EXPECT_EQ(live_.rec.layouts(), std::vector<int>{3});
  ASSERT_TRUE(PumpUntil([&] { return live_.rec.Count("Start(") == 2; }));
  dlg_->ProcCmdLine(line, 0);
  // Nothing is expected to happen, so there is no condition to wait for; the test gives a wrong
  // restart half a second to appear.
  Pump(500);
  EXPECT_EQ(live_.rec.Count("Start("), 2);
}

TEST_F(MainUIDlgTest, ImmediateRequestsReachThePageCalls) {
  struct Case {
    const char* items;
    const char* liveCall;
    const char* playbackCall;
    const char* box;
  } cases[] = {
      {"reqtype:ptzcontrol;ptzcmd:21;ptzaction:0;preset:3;ptzspeed:5;wndselect:2;", "PTZ(21,0,3,5,2)", nullptr,
       nullptr},
      {"reqtype:snap;playtype:0;wndselect:1;", "Snap(1)", nullptr, nullptr},
      {"reqtype:snap;playtype:1;wndselect:3;", nullptr, "Snap(3)", nullptr},
      {"reqtype:record;playtype:0;wndselect:2;", "Record(2)", nullptr, nullptr},
      {"reqtype:playbackctrl;ctrltype:2;speedselect:5;wndselect:1;", nullptr, "Speed(1,2,5)", nullptr},
      {"reqtype:playbackctrl;ctrltype:1;speedselect:4;wndselect:0;", nullptr, "Pause(0,1,4)", nullptr},
      {"reqtype:playbackctrl;ctrltype:7;wndselect:0;", nullptr, nullptr, "参数:CtrlType错误/0"},
      {"reqtype:stopplay;playtype:0;wndselect:2;", "Stop(2,1)", nullptr, nullptr},
      {"reqtype:stopplay;playtype:1;wndselect:-1;", nullptr, "Stop(-1,1)", nullptr},
  };
  // A null entry means that the page, or the message box, must stay untouched. Whole lists are
  // compared, so a call that reaches both pages fails the case. Note the argument order:
  // Speed(1,2,5) is the window, the control type and the speed.
  for (const Case& c : cases) {
    live_.rec.calls.clear();
    playback_.rec.calls.clear();
    boxes_.clear();
    // These requests name no platform address. The calls are checked right after dispatch, without
    // pumping, since no play task is involved.
    dlg_->ProcCmdLine(std::string("QorKavrel://VersionTag:pelmora;") + c.items, 0);
    EXPECT_EQ(live_.rec.calls, c.liveCall ? std::vector<std::string>{c.liveCall} : std::vector<std::string>{})
        << c.items;
    EXPECT_EQ(playback_.rec.calls,
              c.playbackCall ? std::vector<std::string>{c.playbackCall} : std::vector<std::string>{})
        << c.items;
    EXPECT_EQ(boxes_, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.items;
  }
}

TEST_F(MainUIDlgTest, ACameraListPlayRequestStartsTheCameraInItsCell) {
  dlg_->ProcCmdLine(Line("KETMO2.0", "reqtype:PlayReal;camlist:c1;"), 1);
  ASSERT_TRUE(PumpUntil([&] { return live_.rec.Has("Start(c1,0)"); }));
  // The camera was stored by the request above; the id found here is what the list would send with
  // its play message.
  const int id = CTaskInfoMgr::GetInstance()->FindTaskId("c1");
  auto* task = new PLAY_TASK_INFO;
  task->requestType = 1;
  task->recordId = id;
  task->cell = 3;
  // The id travels twice, as the message parameter and inside the task, and both must name the
  // same record.
  dlg_->PostMessage(WM_PLAY_CAMERA, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(task));
  // The camera already plays in cell 0, yet an explicit request for cell 3 starts it there as
  // well.
  ASSERT_TRUE(PumpUntil([&] { return live_.rec.Has("Start(c1,3)"); }));
  EXPECT_EQ(live_.rec.cellCode[3], "c1");
  const auto& msgs = live_.rec.messages;
  // A play request from the list also moves the page's selection to the cell it used.
  EXPECT_NE(std::find(msgs.begin(), msgs.end(), std::make_pair(WM_GIS_HIGHLIGHT, WPARAM{3})), msgs.end());
  // A null task is refused with a log line.
  dlg_->SendMessage(WM_PLAY_CAMERA, 0, 0);
  EXPECT_NE(launchtest::LogText().find("DBClick CameraList Fail, TASK_BEGIN_INFO is Null"), npos);
}

// A camera double-clicked in the list plays on the page the list serves,
// which is the page the dialog shows: by time on the playback page, live on
// the live page, and the shown page stays.
TEST_F(MainUIDlgTest, AListedCameraPlaysOnThePageShown) {
  dlg_->ProcCmdLine(Line("KETMO2.0", "reqtype:PlayReal;camlist:c1;"), 1);
  ASSERT_TRUE(PumpUntil([&] { return live_.rec.Has("Start(c1,0)"); }));
  const int id = CTaskInfoMgr::GetInstance()->FindTaskId("c1");
  // The playback start takes its span from the camera list, here one hour: 1700003600 - 1700000000
  // = 3600 seconds.
  cameraList_.begin = 1700000000;
  cameraList_.end = 1700003600;
  const struct {
    WPARAM page;
    const char* liveStart;
    const char* playbackStart;
  } cases[] = {
      {1, nullptr, "Start(c1,1700000000,1700003600,"},
      {0, "Start(c1,", nullptr},
  };
  for (const auto& c : cases) {
    // Playback is tried first, so the second round also proves that the way back to the live page
    // works.
    dlg_->SendMessage(WM_SWITCH_PAGE, c.page, 0);
    ASSERT_EQ(cameraList_.GetCurPage(), static_cast<int>(c.page));
    live_.rec.calls.clear();
    playback_.rec.calls.clear();
    auto* task = new PLAY_TASK_INFO;
    task->requestType = 5;
    task->recordId = id;
    // No cell is named, so the page picks one; the expected texts therefore leave the cell number
    // out.
    task->cell = -1;
    dlg_->PostMessage(WM_PLAY_CAMERA, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(task));
    PageRecord& shown = c.page == 1 ? playback_.rec : live_.rec;
    PageRecord& hidden = c.page == 1 ? live_.rec : playback_.rec;
    // Picks the expected text of the shown page only, so the null entry of the other page is never
    // used.
    const char* start = c.page == 1 ? c.playbackStart : c.liveStart;
    ASSERT_TRUE(PumpUntil([&] { return shown.Count(start) == 1; })) << "page " << c.page;
    // Leaves time for a wrong start on the hidden page to show up before its count is checked.
    Pump(200);
    EXPECT_EQ(hidden.Count("Start("), 0) << "page " << c.page;
    EXPECT_EQ(dlg_->GetCurrentPage(), static_cast<int>(c.page));
    EXPECT_EQ(cameraList_.GetCurPage(), static_cast<int>(c.page));
  }
}

TEST_F(MainUIDlgTest, ThePreviewCycleStartsItsTurnInTheCells) {
  dlg_->ProcCmdLine(Line("KETMO2.0", "reqtype:PlayReal;camlist:c1,c2,c3;"), 1);
  ASSERT_TRUE(PumpUntil([&] { return live_.rec.Count("Start(") == 3; }));
  CPreviewCycleMgr* cycle = CPreviewCycleMgr::GetInstance();
  cycle->SetCamerasPerTurn(2);
  // Inserting at the current count appends, so the turn runs c3 and then c1.
  for (const char* code : {"c3", "c1"}) cycle->InsertCamera(cycle->GetCameraCount(), code);
  cycle->PlayOnce(0);
  // Three starts from the request plus the two of this turn make five.
  ASSERT_TRUE(PumpUntil([&] { return live_.rec.Count("Start(") == 5; }));
  // The turn fills the cells from 0 in its own order: c3 moves to cell 0 and c1 to cell 1,
  // whatever cells they had before.
  EXPECT_TRUE(live_.rec.Has("Start(c3,0)"));
  EXPECT_TRUE(live_.rec.Has("Start(c1,1)"));
  // The cycle keeps the page's selection where it is.
  for (const auto& [msg, w] : live_.rec.messages) EXPECT_NE(msg, WM_GIS_HIGHLIGHT);
}

TEST_F(MainUIDlgTest, TheHeaderSwitchesPagesAndItsMenuOpensSettingsAboutAndClose) {
  dlg_->ShowWindow(SW_SHOW);
  CSkinTestDriver driver(dlg_->m_hWnd);
  ASSERT_TRUE(driver.Click("RadioPlayBack"));
  EXPECT_EQ(dlg_->GetCurrentPage(), 1);
  EXPECT_TRUE(IsWindowVisible(playback_.GetPageWnd()));
  EXPECT_FALSE(IsWindowVisible(live_.GetPageWnd()));
  // Leaving the live page also folds away its PTZ panel.
  EXPECT_TRUE(live_.rec.Has("PTZPanel(0)"));
  EXPECT_TRUE(driver.SavePng(ArtifactPath("main_dialog_playback.png")));
  ASSERT_TRUE(driver.Click("RadioRealPlay"));
  EXPECT_EQ(dlg_->GetCurrentPage(), 0);
  EXPECT_TRUE(IsWindowVisible(live_.GetPageWnd()));
  EXPECT_TRUE(driver.Checked("RadioRealPlay"));
  EXPECT_TRUE(driver.SavePng(ArtifactPath("main_dialog_live.png")));
  // Item 100 opens the settings and 300 the about box; 200, chosen further down, closes the
  // dialog.
  for (UINT item : {100u, 300u}) {
    ASSERT_TRUE(driver.Click("ButtonConfig"));
    // The menu has to be open before an item can be chosen, so a click that opened nothing stops
    // the test here.
    ASSERT_NE(SkinMenu_GetOpenPopup(), 0u);
    ASSERT_TRUE(driver.ChooseMenuItem(item));
    Pump(100);
  }
  EXPECT_EQ(menu_, (std::vector<std::string>{"config", "about"}));
  ASSERT_TRUE(driver.Click("ButtonConfig"));
  ASSERT_TRUE(driver.ChooseMenuItem(200));
  Pump(100);
  EXPECT_FALSE(IsWindowVisible(dlg_->m_hWnd));  // closed (a modeless dialog hides)
}

TEST_F(MainUIDlgTest, KeysReachTheCurrentPagesHotKeyHandler) {
  dlg_->ShowWindow(SW_SHOW);
  CSkinTestDriver driver(dlg_->m_hWnd);
  for (int key : {VK_LEFT, VK_ESCAPE, static_cast<int>('Q')}) {  // Esc is swallowed: the dialog stays
    ASSERT_TRUE(driver.PostKey(key));
    Pump(50);
  }
  // Only the left arrow reaches the page, as action 4 pressed (0) and then released (1). Escape
  // and Q leave no call, because neither has an action.
  EXPECT_EQ(live_.rec.calls, (std::vector<std::string>{"HotKey(4,0)", "HotKey(4,1)"}));
  EXPECT_TRUE(IsWindowVisible(dlg_->m_hWnd));
  dlg_->SendMessage(WM_SWITCH_PAGE, 1, 0);
  ASSERT_TRUE(driver.PostKey(VK_TAB));
  Pump(50);
  EXPECT_TRUE(playback_.rec.Has("HotKey(12,0)"));
  EXPECT_EQ(live_.rec.Count("HotKey("), 2);  // releases go to the live page only while it is current
  // Ctrl with the configured snapshot and clip keys.
  CClientConfigMgr* config = CClientConfigMgr::GetInstance();
  // The keys are read from the configuration rather than fixed here, so the test holds for
  // whatever keys are configured.
  ASSERT_TRUE(driver.PostChord(VK_CONTROL, config->GetHotKey(8)));
  ASSERT_TRUE(driver.PostChord(VK_CONTROL, config->GetHotKey(9)));
  Pump(50);
  EXPECT_TRUE(playback_.rec.Has("HotKey(8,0)"));
  EXPECT_TRUE(playback_.rec.Has("HotKey(9,0)"));
}

TEST_F(MainUIDlgTest, TheExpandPopupFollowsThePlayAreaAndTheInfoPaneFolds) {
  // The dialog made by SetUp has no expand popup, so it is closed and replaced by one whose pages
  // can create it.
  CloseDialog();
  dlg_.reset();
  HWND popup = 0;
  MAINUI_PAGES pages;
  pages.live = &live_;
  pages.cameraList = &cameraList_;
  // Keeps the handle in the test's own variable, through which the popup is checked and destroyed
  // later.
  pages.createExpandPopup = [&popup](HWND owner) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainPopupProc;
    wc.lpszClassName = "ExpandStandIn";
    RegisterClassA(&wc);
    popup = CreateWindowExA(WS_EX_TOOLWINDOW, "ExpandStandIn", "", WS_POPUP, 0, 0, 13, 60, owner, 0, 0, nullptr);
    return popup;
  };
  dlg_ = std::make_unique<CMainUIDlg>(pages);
  ASSERT_TRUE(dlg_->Create(CMainUIDlg::IDD));
  dlg_->ShowWindow(SW_SHOW);
  Pump(100);
  // The cursor is placed before the popup is shown, because its position decides whether the popup
  // hides again.
  SetCursorPos(0, 0);  // outside the play area
  dlg_->SendMessage(WM_SHOW_EXPAND_BUTTON, 0, 0);
  EXPECT_TRUE(IsWindowVisible(popup));
  RECT rc{};
  GetWindowRect(popup, &rc);
  RECT dialog{};
  dlg_->GetWindowRect(&dialog);
  EXPECT_EQ(rc.right - rc.left, 13);
  EXPECT_EQ(rc.right, dialog.left + 785);      // one pixel right of the play area
  EXPECT_EQ(rc.top, dialog.top + 56 + 312 + 12);  // half the area's height + 12
  // Top and bottom are 72 - 12 = 60 pixels apart, the popup's own height, so it is moved without
  // being resized.
  EXPECT_EQ(rc.bottom, dialog.top + 56 + 312 + 72);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(popup); }, 5000));  // timer 0 saw the cursor away
  CSkinTestDriver driver(dlg_->m_hWnd);
  dlg_->SendMessage(WM_TOGGLE_INFO_PANE, 0, 0);
  EXPECT_FALSE(driver.Visible("InfoWnd"));
  RECT area{};
  SkinCtrl_GetRect(driver.Control("WndArea"), &area);
  // Folded, the play area takes the full width of 1024; with the pane back it ends at 784, which
  // leaves 240 pixels for the pane.
  EXPECT_EQ(area.right, 1024);
  dlg_->SendMessage(WM_TOGGLE_INFO_PANE, 1, 0);
  EXPECT_TRUE(driver.Visible("InfoWnd"));
  SkinCtrl_GetRect(driver.Control("WndArea"), &area);
  EXPECT_EQ(area.right, 784);
  DestroyWindow(popup);
}

TEST_F(MainUIDlgTest, ReInitialisationDispatchesTheCommandLineAgain) {
  // Set only now, so the dialog's creation dispatched an empty line and any start of c7 must come
  // from the re-initialisation.
  app_.cmdLine = Line("KETMO2.0", "reqtype:PlayReal;camlist:c7;");
  dlg_->SendMessage(WM_REINIT_MAINUI, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return live_.rec.Has("Start(c7,0)"); }));
  EXPECT_EQ(dlg_->GetCurrentPage(), 0);
  // One failure from creation and one from the re-initialisation: the default program folder does
  // not exist, so neither attempt can start a worker.
  EXPECT_EQ(CountLines(launchtest::LogText(), "InitProcess Fail"), 2);  // the workers again
}

TEST_F(MainUIDlgTest, ATalkResultResetsTheTalkButtonAndShowsItsMessage) {
  struct Case {
    int result;
    const char* message;
    const char* call;
    const char* box;
  } cases[] = {
      {0, "", nullptr, nullptr},
      {1, "设备忙", "Talk(3,0,0)", "设备忙/0"},
      {-1, "", "Talk(3,0,0)", nullptr},
  };
  // A result of 0 changes nothing. Any other result tried here, 1 or -1, resets the button, and a
  // box appears only if there is a message to show.
  for (const Case& c : cases) {
    live_.rec.calls.clear();
    boxes_.clear();
    TALK_RESULT_INFO talk;
    // Window key 203 comes out as cell 3 in the recorded Talk call.
    talk.windowKey = 203;
    talk.result = c.result;
    std::snprintf(talk.camera, sizeof talk.camera, "%s", "cam-1");
    std::snprintf(talk.message, sizeof talk.message, "%s", Utf8ToAnsi(c.message).c_str());
    COPYDATASTRUCT data{PLAY_COPYDATA_TALK, sizeof talk, &talk};
    // The message is answered with 1 in every case, even when the result leads to no call, since
    // the record itself was accepted.
    EXPECT_EQ(dlg_->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 1);
    EXPECT_EQ(live_.rec.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.result;
    EXPECT_EQ(boxes_, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.result;
  }
  // A record of the wrong size is no talk result.
  char shortRecord[8] = {};
  // The sender states a size of 8 bytes, which does not match the record; the answer 0 shows that
  // it was not taken.
  COPYDATASTRUCT bad{PLAY_COPYDATA_TALK, sizeof shortRecord, shortRecord};
  EXPECT_EQ(dlg_->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&bad)), 0);
}

TEST_F(MainUIDlgTest, TheMultiMiniLayoutIsSmallWithoutTheInfoPane) {
  CloseDialog();
  dlg_.reset();
  // The flag has to be set before the dialog is made, because the checks below expect the small
  // layout straight from creation.
  app_.multiMini = 1;
  MakeDialog();
  RECT rc{};
  dlg_->GetWindowRect(&rc);
  EXPECT_EQ(rc.right - rc.left, 800);
  EXPECT_EQ(rc.bottom - rc.top, 600);
  CSkinTestDriver driver(dlg_->m_hWnd);
  EXPECT_FALSE(driver.Visible("InfoWnd"));
  RECT head{}, area{};
  SkinCtrl_GetRect(driver.Control("HeadForm"), &head);
  SkinCtrl_GetRect(driver.Control("WndArea"), &area);
  EXPECT_EQ(head.bottom, 50);
  // The play area starts exactly where the header ends, at 50.
  EXPECT_EQ(area.top, 50);
  // The play area, and the pages in it, follow the smaller window.
  RECT client{};
  dlg_->GetClientRect(&client);
  EXPECT_LE(area.right, client.right);
  EXPECT_LE(area.bottom, client.bottom);
  // Together with the two upper bounds this allows a margin of at most 12 pixels, so an area left
  // at the size of the normal window fails.
  EXPECT_GE(area.right, client.right - 12);
  EXPECT_GE(area.bottom, client.bottom - 12);
  dlg_->ShowWindow(SW_SHOW);
  EXPECT_TRUE(driver.SavePng(ArtifactPath("main_dialog_multi_mini.png")));
}

TEST_F(MainUIDlgTest, RefusedStartsAndFailuresStopTheCellInTheRealWorker) {
  // The default program folder has no worker to start, so the dialog is made again with a folder
  // that holds one.
  CloseDialog();
  dlg_.reset();
  launchtest::TempFolder program;
  const fs::path folder = program.Path();
  fs::create_directories(folder / "Vellicor");
  // Links to the worker built beside this test's executable. The link has no .exe ending although
  // the path in the XML below has one.
  fs::create_symlink(fs::read_symlink("/proc/self/exe").parent_path() / "Vellicor", folder / "Vellicor" / "Vellicor");
  launchtest::WriteFile(folder / "WorkProcessInfo.xml",
                        "<WorkProcessStartInfo><WorkProcessItem parent=\"MainUI\"><Key>1</Key>"
                        "<StartCheckName>Vellicor</StartCheckName><Path>Vellicor/Vellicor.exe</Path>"
                        "<AutoStart>true</AutoStart></WorkProcessItem></WorkProcessStartInfo>");
  // The trailing slash follows the form of the default folder, so file names can be appended
  // directly.
  app_.folder = folder.string() + "/";
  MakeDialog();
  // The worker logs beside this test's own log.
  const fs::path workerLog = fs::path(std::getenv("MIRREL_LOG_DIR")) / "Vellicor.log";
  // Reads the file again at each call, since another process is still writing to it.
  const auto workerSays = [&](const std::string& text) {
    return launchtest::ReadFile(workerLog).find(text) != npos;
  };
  // Waits for a first command to reach the worker, so that the later ones are not sent before it
  // is ready.
  ASSERT_TRUE(PumpUntil([&] { return workerSays("Cmd 29"); }));
  live_.rec.startResult = 0;  // the page refuses the start
  dlg_->ProcCmdLine(Line("KETMO2.0", "reqtype:PlayReal;camlist:c1;"), 1);
  // The space after the number matters: without it, a longer number beginning with the same digits
  // would match too.
  ASSERT_TRUE(PumpUntil([&] { return workerSays("Cmd 13 "); }));
  // The fault is switched on only after the first camera got its answer; set earlier, the refused
  // start would never have been reached.
  cameras_.SetFault("down");  // the camera query fails for a playback camera still shown
  dlg_->ProcCmdLine(Line("KETMO2.0", "reqtype:playback;camlist:p1_100_200;"), 0);
  ASSERT_TRUE(PumpUntil([&] { return workerSays("Cmd 4 "); }));
  EXPECT_NE(playback_.rec.statusText[0].find(Utf8ToAnsi("查询监控点(p1)信息失败")), npos);
  CloseDialog();
  // Closing the dialog also tells the worker to quit, which is logged on this side.
  EXPECT_NE(launchtest::LogText().find("QuitProcess 1 Cmd Sended"), npos);
}

TEST(MainUIDlgHotKeys, TranslateHotKeyTable) {
  struct Case {
    int key;
    bool ctrl;
    int action;
  } cases[] = {
      {VK_TAB, false, 12}, {VK_TAB, true, 12},   {VK_SPACE, false, 1}, {VK_SPACE, true, 1},
      {VK_LEFT, false, 4}, {VK_LEFT, true, 2},   {VK_UP, false, 5},    {VK_UP, true, 10},
      {VK_RIGHT, false, 3}, {VK_RIGHT, true, 3}, {VK_DOWN, false, 6},  {VK_DOWN, true, 11},
      {0x74, false, 7},    {0x74, true, 7},      {'S', false, 0},      {'S', true, 8},
      {'R', false, 0},     {'R', true, 9},       {'Q', true, 0},       {'Q', false, 0},
  };
  // Ctrl changes the action of three arrows: left 4 to 2, up 5 to 10, down 6 to 11. Tab, space,
  // right and 0x74 give the same action either way. The configured S and R act only with Ctrl, as
  // 8 and 9, and 0 means that the key has no action.
  for (const Case& c : cases) {
    EXPECT_EQ(CMainUIDlg::TranslateHotKey(c.key, c.ctrl, 'S', 'R'), c.action) << c.key << " " << c.ctrl;
  }
}

TEST(MainUIDlgSnapJson, TheHostNoticeUsesOnlyForwardSlashes) {
  SNAP_FILE_INFO file;
  file.clipFlag = 1;
  // In memory the folder is C:, two backslashes, pics and two more. Each pair must become a single
  // slash, giving C:/pics/ in the text.
  std::snprintf(file.folder, sizeof file.folder, "%s", "C:\\\\pics\\\\");
  std::snprintf(file.fileName, sizeof file.fileName, "%s", "a\"b.jpg");
  std::snprintf(file.camera, sizeof file.camera, "%s", "cam-1");
  std::snprintf(file.gatewayTag, sizeof file.gatewayTag, "%s", "tag");
  const std::string json = CMainUIDlg::MakeSnapFileJson(file);
  // The quote in the file name stays escaped with a backslash, as JSON requires; the backslashes
  // replaced are those of the path alone. The clip flag is written as the string "1", not as a
  // number.
  EXPECT_EQ(json, R"({"AssoCamera":"cam-1","FilePath":"C:/pics/a\"b.jpg","PargossTag":"tag","bIsRecord":"1"})");
}
