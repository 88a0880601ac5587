// The compact player's answers to the worker's live messages, the clip of the
// playback key with the worker's end of playback, the instant save and the
// preset a request asks for.
#include <filesystem>
#include <unistd.h>

#include "LivePageFixture.h"
#include "MiniLiveFixture.h"
#include "Screenshots.h"
#include "protocol/WorkResultMsg.h"
#include "live/LiveMessages.h"
#include "winapi/Canvas.h"

namespace {

std::string Utf8Of(const std::string& gbk) { return codepage::GbkToUtf8(gbk); }

}  // namespace

TEST_F(MiniLiveTest, TheWorkersProgressAndBarStateReachTheLiveBar) {
  Play();
  // The worker answers an instant playback with its length.
  Player().PostMessage(WM_LIVE_BAR_COMMAND, 11, 0);
  EXPECT_TRUE(Pump([&] { return Bar().Text("BackPlayStatus") == "00S/30S"; })) << Bar().Text("BackPlayStatus");
  Player().PostMessage(WM_INSTANT_PLAYBACK_PROGRESS, CMiniPlayMainWnd::kLiveKey, MakePair(12, 30));
  EXPECT_TRUE(Pump([&] { return Bar().Text("BackPlayStatus") == "12S/30S"; })) << Bar().Text("BackPlayStatus");
  // Only snapshot, clip and PTZ stay usable; a state for the playback key is not the live bar's.
  Player().SendMessage(WM_PLAY_BAR_STATE, CMiniPlayMainWnd::kPlaybackKey, 0);
  EXPECT_EQ(Player().GetLiveBar()->GetButtonFlag(5), 1);
  Player().SendMessage(WM_PLAY_BAR_STATE, CMiniPlayMainWnd::kLiveKey, 0);
  for (int flag = 0; flag < CPlayRealCtrlWnd::kFlagCount; ++flag)
    EXPECT_EQ(Player().GetLiveBar()->GetButtonFlag(flag), flag <= 2 ? 1 : 0) << flag;
}

TEST_F(MiniLiveTest, APlaybackClipKeepsTheFiveSecondRuleUntilTheWorkerEndsThePlayback) {
  Play(std::string(kAllRights) + ",vaz_020100,vaz_020200");
  // A recording that plays: the worker's start result for the playback key.
  Player().SwitchPlayMode(1, 0);
  Player().Fun_StartPlayBack(1700000000, 1700003600);
  Player().SendMessage(WM_PLAY_START_RESULT, CMiniPlayMainWnd::kPlaybackKey, 0);
  const std::vector<std::string> start{"Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=100 action=0 ", "camera=Gate"};
  const std::vector<std::string> stop{"Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=100 action=1 "};
  Player().PostMessage(WM_PLAYBACK_BAR_COMMAND, 2, 0);
  ASSERT_TRUE(WaitLines(start));
  BoxAnswer box;
  AnswerNextBox(&box);
  Player().PostMessage(WM_PLAYBACK_BAR_COMMAND, 3, 0);
  ASSERT_TRUE(Pump([&] { return box.shown; }));
  EXPECT_EQ(Utf8Of(box.text), "抓录时间不能小于5秒");
  // A stray end for the live key changes nothing; the playback key's stops the clip at once.
  Player().PostMessage(WM_PLAYBACK_END, CMiniPlayMainWnd::kLiveKey, 0);
  Settle();
  EXPECT_EQ(Lines(stop), 0);
  Player().PostMessage(WM_PLAYBACK_END, CMiniPlayMainWnd::kPlaybackKey, 0);
  EXPECT_TRUE(WaitLines(stop));
  // With no clip running, an end sends nothing more.
  Player().PostMessage(WM_PLAYBACK_END, CMiniPlayMainWnd::kPlaybackKey, 0);
  Settle();
  EXPECT_EQ(Lines(stop), 1);
  // The playback bar's snapshot and add impact go under the key 100.
  Player().PostMessage(WM_PLAYBACK_BAR_COMMAND, 1, 0);
  EXPECT_TRUE(WaitLines({"Cmd 18 PLAY_CMD_SNAPSHOT (576 bytes) key=100 ", "camera=Gate"}));
  Player().PostMessage(WM_PLAYBACK_BAR_COMMAND, 17, 0);
  EXPECT_TRUE(WaitLines({"Cmd 31 PLAY_CMD_ADD_IMPACT (40 bytes) key=100 main=" + Hwnd(DialogWnd()) + " code=c1"}));
  // The snapshot and clip hot keys of playback mode act on the recording too.
  Player().Fun_ProcHotKey(8, 0);
  EXPECT_TRUE(Pump([&] { return Lines({"Cmd 18 PLAY_CMD_SNAPSHOT (576 bytes) key=100 "}) == 2; }));
  Player().Fun_ProcHotKey(9, 0);
  EXPECT_TRUE(Pump([&] { return Lines({"Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=100 action=0 "}) == 2; }));
  EXPECT_EQ(Player().GetPlayBackBar()->GetRecordState(), 1) << "the playback bar shows the clip";
}

TEST_F(MiniLiveTest, InstantSaveSendsTheChosenPathAndRefusesOneTooLong) {
  Play();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kavrel-mini-instant-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string target = (folder / "saved.mp4").string();
  std::string proposed;
  AnswerSaveAs(&proposed, target);
  Player().PostMessage(WM_LIVE_BAR_COMMAND, 13, 0);
  EXPECT_TRUE(WaitLines(
      {"Cmd 15 PLAY_CMD_INSTANT_SAVE (520 bytes) key=200 main=" + Hwnd(DialogWnd()) + " path=" + target}));
  EXPECT_NE(proposed.find("_Gate.mp4"), std::string::npos) << proposed;
  EXPECT_TRUE(Pump([&] { return LastLogged("content") == "监控点c1保存即时回放录像"; }));
  // A folder whose path leaves no room for the name: refused, nothing sent.
  const std::filesystem::path deep = folder / std::string(240 - folder.string().size(), 'd');
  std::filesystem::create_directories(deep);
  BoxAnswer box;
  AnswerSaveAs(&proposed, (deep / "x.mp4").string(), &box);
  Player().PostMessage(WM_LIVE_BAR_COMMAND, 13, 0);
  ASSERT_TRUE(Pump([&] { return box.shown; }));
  EXPECT_EQ(Utf8Of(box.text), "路径过长，无法保存！");
  Settle();
  EXPECT_EQ(Lines({"PLAY_CMD_INSTANT_SAVE"}), 1);
  std::filesystem::remove_all(folder);
}

TEST_F(MiniLiveTest, ThePresetOfTheRequestIsCalledOnceAfterASuccessfulStart) {
  Play();
  TASK_BEGIN_INFO camera = Player().GetTaskInfo();
  camera.entryNumber = 7;
  Player().SetTaskInfo(camera);
  const std::vector<std::string> preset{"Cmd 23 PLAY_CMD_PTZ (284 bytes) key=200 command=39 action=0 param=7 speed=0"};
  for (int start = 1; start <= 2; ++start) {
    Player().PostMessage(WM_LIVE_BAR_COMMAND, 26, 0);
    ASSERT_TRUE(WaitLines({"Cmd 12 PLAY_CMD_REALPLAY_START"}, start + 1));
    ASSERT_TRUE(Pump([&] { return Player().GetState() == CMiniPlayMainWnd::kPlaying; }));
    Settle();
    EXPECT_EQ(Lines(preset), 1) << start;
    EXPECT_EQ(Player().GetTaskInfo().entryNumber, -1);
  }
}

TEST_F(MiniLiveTest, ThePlayerTakesTheApplicationIconAndShowsItWhenMinimised) {
  Play();
  const auto big = static_cast<HICON>(SendMessageA(DialogWnd(), WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(big, 0u);
  EXPECT_EQ(static_cast<HICON>(SendMessageA(DialogWnd(), WM_GETICON, ICON_SMALL, 0)), big);
  EXPECT_EQ(static_cast<HICON>(SendMessageA(DialogWnd(), WM_QUERYDRAGICON, 0, 0)), big);
  SIZE size{};
  ASSERT_TRUE(GetIconSize(big, &size));
  EXPECT_EQ(size.cx, 32);
  // Minimised, the dialog paints the icon in the middle of its client area
  // (the play window, which covers it otherwise, is put aside to see it).
  dlg_->ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(DialogWnd()));
  Player().ShowWindow(SW_HIDE);
  RedrawWindow(DialogWnd(), nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW);
  Settle();
  const std::string png = ArtifactPath("mini_player_minimised.png");
  ASSERT_TRUE(SaveWindowPng(DialogWnd(), png.c_str()));
  RECT client{};
  GetClientRect(DialogWnd(), &client);
  const int left = (client.right - 32 + 1) / 2;
  const int top = (client.bottom - 32 + 1) / 2;
  EXPECT_EQ(PngPixel(png, left + 16, top + 6), RGB(0x2B, 0x6C, 0xC4));  // the tile
  EXPECT_EQ(PngPixel(png, left + 12, top + 20), RGB(0xFF, 0xFF, 0xFF));  // the camera
  // Beside it, the background of the play window.
  EXPECT_EQ(PngPixel(png, left - 4, top + 16), CColorMgr::GetInstance()->GetColor(12));
  EXPECT_EQ(PngPixel(png, 10, 10), CColorMgr::GetInstance()->GetColor(12));
  Player().ShowWindow(SW_SHOW);
  dlg_->ShowWindow(SW_RESTORE);
}
