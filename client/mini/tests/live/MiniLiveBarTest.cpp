// The compact player's live actions against the real worker: each record
// is read back, field by field, from the worker's command log.
#include <cstdio>
#include <cstring>
#include <map>

#include "MiniLiveFixture.h"
#include "Screenshots.h"
#include "TvwallPluginCalls.h"
#include "core/ClientConfigMgr.h"
#include "core/TaskInfoMgr.h"
#include "core/TvwallManage.h"
#include "protocol/WorkResultMsg.h"
#include "dialogs/TimeCorrentionDlg.h"
#include "live/CVideoParamDlg.h"
#include "live/LiveMessages.h"
#include "plugin/PtzRecords.h"
#include "winapi/Canvas.h"
#include "winapi/TestClock.h"

namespace {

// The message the player posts to have itself closed; the stop test expects it once, with code 0.
constexpr UINT kClosePlayer = 11071;

// Texts read from the player's windows are GBK bytes while this file's literals are UTF-8, so a
// Chinese text matches only after this conversion.
std::string Utf8(const std::string& gbk) { return codepage::GbkToUtf8(gbk); }

}  // namespace

// The rows run in order within one playing session, so a mode switched on by one row still holds
// for the next: code 6 comes before the digital zoom drags and code 7 after them, and instant
// playback starts before its pause, step and seek rows.
TEST_F(MiniLiveTest, EveryCodeThatSendsARecordSendsItsOwn) {
  Play();
  // The worker logs window handles as text and they differ from run to run, so the expected
  // fragments are built from the live windows.
  const std::string player = Hwnd(Player().m_hWnd);
  const std::string video = Hwnd(Player().GetVideoWnd().m_hWnd);
  RECT client{};
  // The 3D zoom rows compute their expected points from the real client size. Each product is
  // formed before the division, which truncates: in an 800 by 600 window, x 400 gives 400 * 255 /
  // 800 = 127, y 150 gives 150 * 255 / 600 = 63 and x 799 gives 254. Dividing first would give 0
  // for points inside the window.
  GetClientRect(Player().GetVideoWnd().m_hWnd, &client);
  const int w = client.right;
  const int h = client.bottom;
  const struct {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Fragments that together pick out one record in the worker's log; fields left between them
    // are not checked.
    std::vector<std::string> parts;
  } cases[] = {
      {WM_LIVE_BAR_COMMAND, 1, 0,
       {"Cmd 18 PLAY_CMD_SNAPSHOT (576 bytes) key=200 format=0 quality=100 ",
        "camera=Gate result=" + Hwnd(DialogWnd()) + " ", "name=0: count=1 every=0"}},
      {WM_LIVE_BAR_COMMAND, 6, 0, {"Cmd 21 PLAY_CMD_DIGITAL_ZOOM (28 bytes) key=200 mode=0 at=0,0 size=0x0"}},
      {WM_DIGITAL_ZOOM_DOWN, WPARAM(MakePair(10, 20)), MakePair(300, 200),
       {"Cmd 21 PLAY_CMD_DIGITAL_ZOOM (28 bytes) key=200 mode=2 at=10,20 size=300x200"}},
      {WM_DIGITAL_ZOOM_WHEEL_DOWN, WPARAM(MakePair(40, 50)), MakePair(300, 200),
       {"Cmd 21 PLAY_CMD_DIGITAL_ZOOM (28 bytes) key=200 mode=5 at=40,50 size=300x200"}},
      {WM_LIVE_BAR_COMMAND, 7, 0, {"Cmd 21 PLAY_CMD_DIGITAL_ZOOM (28 bytes) key=200 mode=1 at=0,0 size=0x0"}},
      {WM_LIVE_BAR_COMMAND, 8, 0, {"Cmd 22 PLAY_CMD_ZOOM3D (28 bytes) key=200 mode=0 from=0,0 to=0,0"}},
      // The whole window is (0, 0, 255, 255); points scale by 255 over the size.
      {WM_ZOOM3D_DRAG, WPARAM(MakePair(0, 0)), MakePair(w, h),
       {"Cmd 22 PLAY_CMD_ZOOM3D (28 bytes) key=200 mode=2 from=0,0 to=255,255"}},
      {WM_ZOOM3D_RELEASE, WPARAM(MakePair(w / 2, h / 4)), MakePair(w - 1, h - 1),
       {"Cmd 22 PLAY_CMD_ZOOM3D (28 bytes) key=200 mode=3 from=" + std::to_string(w / 2 * 255 / w) + "," +
        std::to_string(h / 4 * 255 / h) + " to=" + std::to_string((w - 1) * 255 / w) + "," +
        std::to_string((h - 1) * 255 / h)}},
      {WM_LIVE_BAR_COMMAND, 9, 0, {"Cmd 22 PLAY_CMD_ZOOM3D (28 bytes) key=200 mode=1 from=0,0 to=0,0"}},
      {WM_LIVE_BAR_COMMAND, 11, 0,
       {"Cmd 14 PLAY_CMD_INSTANT_PLAYBACK (28 bytes) key=200 start=1 result=" + player + " video=" + video}},
      {WM_LIVE_BAR_COMMAND, 14, 0, {"Cmd 17 PLAY_CMD_INSTANT_PAUSE (8 bytes) key=200 value=1"}},
      {WM_LIVE_BAR_COMMAND, 15, 0, {"Cmd 17 PLAY_CMD_INSTANT_PAUSE (8 bytes) key=200 value=0"}},
      {WM_LIVE_BAR_COMMAND, 16, 0, {"Cmd 20 PLAY_CMD_FRAME_STEP (16 bytes) key=200 source=0 step=0 second=0"}},
      {WM_LIVE_BAR_COMMAND, 17, 0, {"Cmd 20 PLAY_CMD_FRAME_STEP (16 bytes) key=200 source=0 step=1 second=0"}},
      {WM_LIVE_BAR_SLIDER, 37, 0, {"Cmd 16 PLAY_CMD_INSTANT_SEEK (8 bytes) key=200 value=37"}},
      {WM_LIVE_BAR_COMMAND, 12, 0,
       {"Cmd 14 PLAY_CMD_INSTANT_PLAYBACK (28 bytes) key=200 start=0 result=" + player + " video=" + video}},
      {WM_LIVE_BAR_COMMAND, 25, 0,
       {"Cmd 31 PLAY_CMD_ADD_IMPACT (40 bytes) key=200 main=" + Hwnd(DialogWnd()) + " code=c1"}},
      {WM_PTZ_BUTTON, 25, 0, {"Cmd 23 PLAY_CMD_PTZ (284 bytes) key=200 command=25 action=0 param=0 speed=0"}},
      {WM_PTZ_BUTTON, 25, 1, {"Cmd 23 PLAY_CMD_PTZ (284 bytes) key=200 command=25 action=1 param=0 speed=0"}},
  };
  for (const auto& c : cases) {
    // The log grows through the whole test, so each row asks for one line more than it found.
    // Waiting for that line also keeps the rows apart, because the next message is posted only
    // after this wait ends.
    const int before = Lines(c.parts);
    Player().PostMessage(c.message, c.wParam, c.lParam);
    EXPECT_TRUE(WaitLines(c.parts, before + 1)) << c.message << " " << c.wParam << " " << c.parts[0];
  }
  // The codes of the bar's other buttons send nothing in the player.
  const int ptz = Lines({"Cmd 23 "});
  // The baseline above is read after the table, whose last two rows add Cmd 23 lines of their own.
  for (WPARAM ignored : {20, 21, 22, 18, 29}) Player().PostMessage(WM_LIVE_BAR_COMMAND, ignored, 0);
  // An absent record gives nothing to wait for, so the posted messages get time to be handled
  // before the lines are counted.
  Settle();
  EXPECT_EQ(Lines({"Cmd 23 "}), ptz);
  // The snapshot's operation-log record is the last one: the others log nothing.
  EXPECT_TRUE(Pump([&] { return LastLogged("content") == "预览监控点c1抓取图片1张"; })) << LastLogged("content");
  EXPECT_EQ(LastLogged("business"), "vaz_010100");
}

// The same button starts and stops the clip, and the five-second limit guards only that button:
// stopping the live view ends a clip of whatever age.
TEST_F(MiniLiveTest, AClipStopWithinFiveSecondsIsRefusedButTheCellsEndAlwaysStopsIt) {
  Play();
  // Split in two because the size limit and folder stand between these fields; the stop pattern
  // below spells them out, with folder and camera empty.
  const std::vector<std::string> start{"Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=200 action=0 ", "camera=Gate result=" +
                                                                                                      Hwnd(DialogWnd())};
  const std::vector<std::string> stop{"Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=200 action=1 max=1073741824 folder= "
                                      "camera= result=" + Hwnd(DialogWnd())};
  ASSERT_TRUE(Bar().PostClick("CtrlBarRecord"));
  ASSERT_TRUE(WaitLines(start));
  EXPECT_TRUE(Bar().Checked("CtrlBarRecord"));
  // At once: refused with its message, the button still shows recording.
  BoxAnswer box;
  // Armed before the click, since the refusal's message box needs its answer while it is open.
  AnswerNextBox(&box);
  ASSERT_TRUE(Bar().PostClick("CtrlBarRecord"));
  ASSERT_TRUE(Pump([&] { return box.shown; }));
  EXPECT_EQ(Utf8(box.text), "抓录时间不能小于5秒");
  Settle();
  // A count of zero here shows the refusal sent nothing, and lets the later waits for one and then
  // two stops stand for the allowed stop and the live view's stop.
  EXPECT_EQ(Lines(stop), 0);
  EXPECT_TRUE(Bar().Checked("CtrlBarRecord"));
  // The bar keeps its own record state beside the button's check mark, and a refused stop must
  // leave both on.
  EXPECT_EQ(Player().GetLiveBar()->GetRecordState(), 1);
  // Five seconds on, the same click stops it.
  TestClock_Enable(GetTickCount() + 5000);
  // The clip began before the tick count was read, so on the clock set 5000 ms ahead it is at
  // least five seconds old.
  ASSERT_TRUE(Bar().PostClick("CtrlBarRecord"));
  EXPECT_TRUE(WaitLines(stop));
  TestClock_Disable();
  EXPECT_FALSE(Bar().Checked("CtrlBarRecord"));
  // A clip started just now still stops with the live view (code 19), and
  // the player closes.
  ASSERT_TRUE(Bar().PostClick("CtrlBarRecord"));
  // Lines are counted from the start of the log, so the second clip's start is number two.
  ASSERT_TRUE(WaitLines(start, 2));
  // The clock runs normally again, so this clip is only moments old, well inside the limit that
  // refused the first one.
  ASSERT_TRUE(Bar().PostClick("CtrlBarStop"));
  EXPECT_TRUE(WaitLines(stop, 2));
  EXPECT_TRUE(WaitLines({"Cmd 13 PLAY_CMD_REALPLAY_STOP (4 bytes) key=200"}));
  // Stopping from the bar hides the dialog and posts the close request; the window itself still
  // exists, which is why its visibility and state can be read below.
  ASSERT_TRUE(Pump([&] { return Posted(kClosePlayer, 0) == 1; }));
  EXPECT_FALSE(IsWindowVisible(DialogWnd()));
  EXPECT_EQ(Player().GetState(), CMiniPlayMainWnd::kStopped);
}

TEST_F(MiniLiveTest, MissingRightsAreToldAndNothingIsSent) {
  // Live view starts with this one right, but recording, PTZ control and talk each need another.
  Play("vaz_010100");
  const struct {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* box;  // null: none
    std::string sent;
    // Counted over the whole log, not per row, so the order matters: the refused press expects no
    // Cmd 23 line at all and has to come before the stop row, which sends one.
    int sentCount;
  } cases[] = {
      {WM_LIVE_BAR_COMMAND, 2, 0, "没有监控点(Gate)的保存录像权限", "Cmd 19 ", 0},
      {WM_PTZ_BUTTON, 21, 0, "没有监控点(Gate)的云台控制权限", "Cmd 23 ", 0},
      // A stop needs no right.
      {WM_PTZ_BUTTON, 21, 1, nullptr, "key=200 command=21 action=1", 1},
      {WM_LIVE_BAR_COMMAND, 8, 0, "没有监控点(Gate)的云台控制权限", "PLAY_CMD_ZOOM3D", 0},
      {WM_LIVE_BAR_COMMAND, 27, 0, "没有监控点(Gate)的设备对讲权限", "PLAY_CMD_VOICE_TALK", 0},
  };
  for (const auto& c : cases) {
    BoxAnswer box;
    // The answer is written into a local of this iteration, so it is armed only for rows that do
    // show a box.
    if (c.box) AnswerNextBox(&box);
    Player().PostMessage(c.message, c.wParam, c.lParam);
    if (c.box) {
      ASSERT_TRUE(Pump([&] { return box.shown; })) << c.box;
      EXPECT_EQ(Utf8(box.text), c.box);
    }
    Settle();
    EXPECT_EQ(Lines({c.sent}), c.sentCount) << c.sent;
  }
  // The refused actions must also leave no trace in the player: no button stays checked, the video
  // window is not in 3D zoom mode and the talk button keeps its idle text.
  EXPECT_FALSE(Bar().Checked("CtrlBarRecord"));
  EXPECT_FALSE(Bar().Checked("CtrlBar3DZoom"));
  EXPECT_EQ(Player().GetVideoWnd().Is3DZoomMode(), 0);
  EXPECT_FALSE(Bar().Checked("CtrlBarTalk"));
  EXPECT_EQ(Utf8(Bar().Text("CtrlBarTalk")), "语音对讲");
}

// Code 27 starts a talk and code 28 ends it. The camera's entrySubCode decides what is named:
// empty gives the device text, while LK-9 gives the linkage text and travels in the record as sub.
TEST_F(MiniLiveTest, TalkSendsItsRecordAndTheButtonNamesWhatTalks) {
  Play();
  const struct {
    WPARAM code;
    const char* linkage;
    std::string sent;
    const char* text;
  } cases[] = {
      {27, "", "action=0 camera=Gate sub= voice=0", "正在设备对讲"},
      {28, "", "action=1 camera=Gate sub= voice=0", "语音对讲"},
      {27, "LK-9", "action=0 camera=Gate sub=LK-9 voice=0", "正在联动对讲"},
  };
  for (const auto& c : cases) {
    // Works on a copy of the player's task, so the changed code counts only once SetTaskInfo has
    // put it back.
    TASK_BEGIN_INFO camera = Player().GetTaskInfo();
    codepage::CopyField(camera.entrySubCode, c.linkage);
    Player().SetTaskInfo(camera);
    Player().PostMessage(WM_LIVE_BAR_COMMAND, c.code, 0);
    // The rows' records differ in action or sub, so a line left by an earlier row cannot satisfy a
    // later one.
    EXPECT_TRUE(WaitLines({"Cmd 32 PLAY_CMD_VOICE_TALK (436 bytes) key=200 main=" + Hwnd(DialogWnd()), c.sent}));
    EXPECT_EQ(Utf8(Bar().Text("CtrlBarTalk")), c.text);
    EXPECT_EQ(Bar().Checked("CtrlBarTalk"), c.code == 27);
  }
}

TEST_F(MiniLiveTest, ArrowKeysMoveTheCameraWhilePressedOnlyInLiveView) {
  Play();
  // Keys go to the video window, not to the player that owns it, so the test also covers their way
  // from there to the camera commands.
  CSkinTestDriver video(Player().GetVideoWnd().m_hWnd);
  const struct {
    int vk;
    int ptz;
  } keys[] = {{VK_LEFT, 23}, {VK_RIGHT, 24}, {VK_UP, 21}, {VK_DOWN, 22}};
  for (const auto& k : keys) {
    // One key stroke is a press and a release, and must give two records: VK_LEFT sends command 23
    // with action 0 to start moving and with action 1 to stop. Without the second the camera would
    // keep turning.
    ASSERT_TRUE(video.PostKey(k.vk));
    const std::string code = "key=200 command=" + std::to_string(k.ptz);
    EXPECT_TRUE(WaitLines({code + " action=0"}));
    EXPECT_TRUE(WaitLines({code + " action=1"}));
  }
  // Ctrl with the snapshot key takes a picture.
  ASSERT_TRUE(video.PostChord(VK_CONTROL, CClientConfigMgr::GetInstance()->GetHotKey(8)));
  EXPECT_TRUE(WaitLines({"Cmd 18 PLAY_CMD_SNAPSHOT (576 bytes) key=200"}));
  // Ctrl with the record key starts a clip while none runs.
  ASSERT_TRUE(video.PostChord(VK_CONTROL, CClientConfigMgr::GetInstance()->GetHotKey(9)));
  EXPECT_TRUE(WaitLines({"Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=200 action=0"}));
  EXPECT_TRUE(Bar().Checked("CtrlBarRecord"));
  // F5 goes full screen and a second F5 leaves it on.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(video.PostKey(VK_F5));
    ASSERT_TRUE(Pump([&] { return Player().IsFullScreen() == 1; }));
  }
  // In playback view a key release moves nothing.
  Player().SwitchPlayMode(1, 0);
  // The arrow keys above have already left PTZ records, so only growth counts. A lone release is
  // enough to test, as in live view it would send the stop record.
  const int before = Lines({"PLAY_CMD_PTZ"});
  PostMessageA(Player().GetVideoWnd().m_hWnd, WM_KEYUP, VK_LEFT, 0);
  Settle();
  EXPECT_EQ(Lines({"PLAY_CMD_PTZ"}), before);
}

TEST_F(MiniLiveTest, ThePtzOverlayAndTheDialogsOpenFromTheBars) {
  Play();
  ASSERT_TRUE(Bar().PostClick("CtrlBarPtz"));
  ASSERT_TRUE(Pump([&] { return Player().IsPTZShown() == 1; }));
  ASSERT_NE(Player().GetVideoWnd().GetPTZButton(0), nullptr);
  EXPECT_TRUE(IsWindowVisible(Player().GetVideoWnd().GetPTZButton(0)->GetSafeHwnd()));
  // A restart's stop hides the overlay. The worker draws its test picture
  // once a start: the player is taken as the restart's result arrives, with
  // the overlay shown again over the picture.
  const std::string png = ArtifactPath("mini_player_ptz.png");
  bool saved = false;
  // Runs before a message is dispatched. The order is: the restart's stop hides the overlay, the
  // worker draws its picture, the start result arrives, and this hook shows the overlay and saves
  // the window before the player handles that result.
  beforeDispatch_ = [&](const MSG& m) {
    // Once a picture is saved, later start results are let through untouched.
    if (m.message != WM_PLAY_START_RESULT || saved) return;
    // As a click on the bar's PTZ toggle does.
    Player().GetLiveBar()->SetButtonState(2, 1);
    ::UpdateWindow(Player().GetLiveBar()->GetSafeHwnd());
    // Sent, not posted, so that the overlay is up before the picture is taken.
    Player().SendMessage(WM_LIVE_BAR_COMMAND, 4, 0);
    // UpdateWindow paints at once; paint messages left in the queue would come only after the
    // picture was saved. Slots without a button are skipped.
    for (int i = 0; i < CSinglePlayWnd::kPtzButtons; ++i)
      if (CPTZButton* b = Player().GetVideoWnd().GetPTZButton(i)) ::UpdateWindow(b->GetSafeHwnd());
    saved = SaveWindowPng(DialogWnd(), png.c_str());
  };
  Player().PostMessage(WM_LIVE_BAR_COMMAND, 26, 0);
  ASSERT_TRUE(Pump([&] { return saved; }));
  // The hook refers to locals of this test, so it is removed as soon as it has done its work.
  beforeDispatch_ = nullptr;
  // The hook sets saved before the start result is dispatched, so the playing state has to be
  // waited for separately.
  ASSERT_TRUE(Pump([&] { return Player().GetState() == CMiniPlayMainWnd::kPlaying; }));
  EXPECT_EQ(Player().IsPTZShown(), 1);
  // The start result cleared the bar's PTZ state, as every start's does:
  // its next click shows the overlay, the one after hides it.
  EXPECT_FALSE(Bar().Checked("CtrlBarPtz"));
  ASSERT_TRUE(Bar().PostClick("CtrlBarPtz"));
  // The overlay is already up, so this click changes nothing that could be waited for.
  Settle();
  EXPECT_EQ(Player().IsPTZShown(), 1);
  ASSERT_TRUE(Bar().PostClick("CtrlBarPtz"));
  ASSERT_TRUE(Pump([&] { return Player().IsPTZShown() == 0; }));
  EXPECT_FALSE(IsWindowVisible(Player().GetVideoWnd().GetPTZButton(0)->GetSafeHwnd()));
  // Video parameters: made once, with the key of the bar that first opened it.
  for (auto [message, code] : {std::pair<UINT, WPARAM>{WM_LIVE_BAR_COMMAND, 10}, {WM_PLAYBACK_BAR_COMMAND, 6}}) {
    Player().PostMessage(message, code, 0);
    // In the second round the dialog already exists and this returns at once; the Settle after it
    // gives the message time to show the window again.
    ASSERT_TRUE(Pump([&] { return Player().GetVideoParamDlg() != nullptr; }));
    Settle();
    EXPECT_TRUE(IsWindowVisible(Player().GetVideoParamDlg()->m_hWnd)) << code;
    EXPECT_EQ(Player().GetVideoParamDlg()->GetWndKey(), 200) << code;
    // Hidden so that the next round proves that its own message shows the dialog.
    Player().GetVideoParamDlg()->ShowWindow(SW_HIDE);
  }
  // Time correction pauses the playback while it is open (code 12) and
  // resumes it when it closes (code 13).
  Player().PostMessage(WM_PLAYBACK_BAR_COMMAND, 14, 0);
  ASSERT_TRUE(Pump([&] { return Posted(WM_PLAYBACK_BAR_COMMAND, 12) == 1; }));
  ASSERT_NE(Player().GetTimeCorrectionDlg(), nullptr);
  EXPECT_TRUE(IsWindowVisible(Player().GetTimeCorrectionDlg()->m_hWnd));
  Player().PostMessage(WM_TIME_CORRECTION_CLOSED, 0, 0);
  ASSERT_TRUE(Pump([&] { return Posted(WM_PLAYBACK_BAR_COMMAND, 13) == 1; }));
}

// First a restart, which must give one stop and a second start, then three clicks on the wall
// button: put on, a refused stop and an accepted one.
TEST_F(MiniLiveTest, RestartStartsAgainAndTheWallTakesTheCameraThroughTheBinding) {
  Play();
  const std::vector<std::string> startLine{"Cmd 12 PLAY_CMD_REALPLAY_START (1956 bytes) key=200", "code=c1"};
  // Exactly one start so far, so that the second line below can only be the restart's.
  ASSERT_EQ(Lines(startLine), 1);
  Player().PostMessage(WM_LIVE_BAR_COMMAND, 26, 0);
  EXPECT_TRUE(WaitLines({"Cmd 13 PLAY_CMD_REALPLAY_STOP (4 bytes) key=200"}));
  EXPECT_TRUE(WaitLines(startLine, 2));
  ASSERT_TRUE(Pump([&] { return Player().GetState() == CMiniPlayMainWnd::kPlaying; }));

  ASSERT_NE(CTvwallManage::GetInstance()->BindPlugin(kTvwallTestPluginLib), nullptr);
  // Reading the calls also empties the list, as the rows below rely on: each expects only its own
  // click's calls. This reading discards what was recorded before the first click.
  TvwallPluginCalls();
  const std::string stop = "StopRealPlay 10.9.8.7:6000 3 12\n";
  const struct {
    bool refuseStop;
    std::string calls;
    bool onWall;
    std::string logged;
  } clicks[] = {
      {false, "Initialize [|Gate||0]\nSetText c1\nShowWndUI " + Hwnd(DialogWnd()) + " 800x600\n", true,
       "监控点c1开始上墙成功"},
      {true, stop, true, "监控点c1停止上墙失败"},  // a refused stop keeps it on the wall
      {false, stop, false, "监控点c1停止上墙成功"},
  };
  for (const auto& c : clicks) {
    TvwallPluginRefuseStops(c.refuseStop);
    ASSERT_TRUE(Bar().PostClick("CtrlBarToWall"));
    // The log record tells how the click ended, so the calls and the button are looked at after it
    // has arrived.
    EXPECT_TRUE(Pump([&] { return LastLogged("content") == c.logged; })) << c.logged;
    EXPECT_EQ(TvwallPluginCalls(), c.calls);
    EXPECT_EQ(Bar().Checked("CtrlBarToWall"), c.onWall) << c.calls;
  }
  TvwallPluginRefuseStops(false);
}

// The player's return value tells whether it knows the record number, not whether it used the
// data: a known number with a wrong size gives 1 and is dropped, an unknown number gives 0.
TEST_F(MiniLiveTest, AWorkerPtzAnswerIsLoggedAsTheLivePageLogsItAndForeignRecordsAreDropped) {
  Play();
  PTZ_RESULT_INFO result;
  result.command = 21;
  std::strcpy(result.cameraIndexCode, "c1");
  std::strcpy(result.description, "Gate");
  // The start's own record first, so that nothing else is logged after it.
  ASSERT_TRUE(Pump([&] { return LastLogged("content") == "监控点c1开始预览成功"; }));
  // Both bad records are measured against this count, so a stray log entry from them would show.
  const size_t before = operLog_.RequestCount();
  COPYDATASTRUCT wrongSize{COPYDATA_PTZ_RESULT, sizeof result - 1, &result};
  EXPECT_EQ(SendMessageA(Player().m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&wrongSize)), 1);
  // Any other number would carry a foreign pointer into one of our messages.
  COPYDATASTRUCT foreign{12028, sizeof result, &result};
  EXPECT_EQ(SendMessageA(Player().m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&foreign)), 0);
  Settle();
  EXPECT_EQ(operLog_.RequestCount(), before);
  COPYDATASTRUCT answer{COPYDATA_PTZ_RESULT, sizeof result, &result};
  EXPECT_EQ(SendMessageA(Player().m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&answer)), 1);
  // Command 21 is the one the up arrow sends, and is logged as an upward move.
  ASSERT_TRUE(Pump([&] { return LastLogged("content") == "向上移动"; }));
  EXPECT_EQ(LastLogged("act"), "云台控制");
  EXPECT_EQ(LastLogged("operatorObjectKeys"), "c1");
}

TEST_F(MiniLiveTest, UnfixedBarsShowUnderTheCursorAndStayWhilePtzIsOn) {
  MINIUI_CONFIG_INFO mini;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(mini);
  // The configuration belongs to a singleton that outlives this test, so the original is kept and
  // put back at the end.
  const MINIUI_CONFIG_INFO saved = mini;
  mini.isFixCtrlBar = 0;
  mini.isFixToolBar = 0;
  CClientConfigMgr::GetInstance()->SetMiniUIConfig(mini);
  Play();
  // The player is told to apply the settings; from here on its bars appear and vanish with the
  // cursor.
  Player().OnConfigChanged();
  RECT window{};
  GetWindowRect(Player().m_hWnd, &window);
  const int midX = (window.left + window.right) / 2;
  const int midY = (window.top + window.bottom) / 2;
  const struct {
    POINT cursor;
    WPARAM barCode;  // 0: none
    bool barShown;
    // Distance from the player's top edge to the video's; it equals the bar's height while the bar
    // is shown and 0 otherwise, so the video gives up room instead of being covered.
    int videoTop;
    int videoBottomGap;
  } steps[] = {
      {{midX, midY}, 0, false, 0, 0},
      {{midX, window.top + 10}, 0, true, CMiniPlayMainWnd::kBarHeight, 0},
      {{midX, window.bottom - 10}, 0, false, 0, CMiniPlayMainWnd::kToolBarHeight},
      {{midX, midY}, 0, false, 0, 0},
      // PTZ on: each bar keeps what it was when the cursor leaves its strip.
      {{midX, window.top + 10}, 4, true, CMiniPlayMainWnd::kBarHeight, 0},
      {{midX, midY}, 0, true, CMiniPlayMainWnd::kBarHeight, 0},
      {{midX, window.bottom - 10}, 0, true, CMiniPlayMainWnd::kBarHeight, CMiniPlayMainWnd::kToolBarHeight},
      {{midX, midY}, 0, true, CMiniPlayMainWnd::kBarHeight, CMiniPlayMainWnd::kToolBarHeight},
      {{midX, midY}, 5, false, 0, 0},
  };
  // Each step starts from the state the last one left. With PTZ on, the bar shown at the top stays
  // when the cursor moves to the middle, the toolbar joins it at the bottom, and code 5 with the
  // cursor in the middle hides both.
  for (const auto& s : steps) {
    if (s.barCode) Player().SendMessage(WM_LIVE_BAR_COMMAND, s.barCode, 0);
    // The mouse message carries no position, as its lParam is 0 in each step, so the outcome
    // depends on the cursor set here.
    SetCursorPos(s.cursor.x, s.cursor.y);
    Player().PostMessage(WM_MOUSEMOVE, 0, 0);
    Settle();
    EXPECT_EQ(IsWindowVisible(Player().GetLiveBar()->GetSafeHwnd()) != 0, s.barShown) << s.cursor.y;
    RECT video{};
    GetWindowRect(Player().GetVideoWnd().m_hWnd, &video);
    EXPECT_EQ(video.top - window.top, s.videoTop) << s.cursor.y;
    EXPECT_EQ(window.bottom - video.bottom, s.videoBottomGap) << s.cursor.y;
  }
  CClientConfigMgr::GetInstance()->SetMiniUIConfig(saved);
}

// The live bar's restart, stop and instant playback keep to its right edge
// as the player is resized, wider and narrower, and the buttons from the
// left stay left of them.
TEST_F(MiniLiveTest, TheBarsRightHandButtonsFollowTheRightEdgeAsThePlayerIsResized) {
  // A fatal assertion inside Play leaves only Play; this wrapper ends the test too.
  ASSERT_NO_FATAL_FAILURE(Play());
  // Goes down to 420 pixels, where the buttons from the left come closest to those on the right.
  for (int width : {800, 500, 420}) {
    dlg_->MoveWindow(100, 100, width, 375);
    RECT bar{};
    ASSERT_TRUE(Pump([&] {
      // The bar is laid out after the dialog has moved, so its buttons are measured only once it
      // has the new width.
      Player().GetLiveBar()->GetClientRect(&bar);
      return bar.right == width;
    }, 5000)) << width;
    const auto rect = [&](const char* name) {
      RECT r{};
      SkinCtrl_GetRect(Bar().Control(name), &r);
      return r;
    };
    const RECT restart = rect("CtrlBarRestart"), stop = rect("CtrlBarStop"), back = rect("CtrlBarBackPlay");
    // Together with the next check this keeps the button's right edge in the last 60 pixels: from
    // 740 to 800 at a width of 800, from 360 to 420 at 420.
    EXPECT_LE(back.right, width) << width;
    EXPECT_GE(back.right, width - 60) << width;
    EXPECT_LT(stop.right, back.left) << width;
    EXPECT_LT(restart.right, stop.left) << width;
    for (const char* left : {"CtrlBarSnap", "CtrlBarPtz", "CtrlBarTalk"}) {
      // Only a visible button has to keep clear; touching the restart button's left edge is
      // allowed, overlapping it is not.
      if (Bar().Visible(left)) EXPECT_LE(rect(left).right, restart.left) << left << " at " << width;
    }
  }
}
