// The playback page against the real worker program: the start record it
// sends (read back from the worker's command log), the worker's results in
// the cells and on the time bar, refusals that send nothing, the controls'
// commands, the four-way split and the resume file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "codepage/codepage.h"
#include "core/ClientConfigMgr.h"
#include "core/ColorMgr.h"
#include "core/LaunchPlatformData.h"
#include "common/PlayErrorMsg.h"
#include "core/RecordSpanRequest.h"
#include "core/ReplayFileInfo.h"
#include "core/SystemHelpers.h"
#include "core/TaskInfoMgr.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "live/LiveMessages.h"
#include "playback/CPlayBackMainWnd.h"
#include "playback/TimeBarModel.h"
#include "solvind32/CSkinTestDriver.h"
#include "winapi/TestClock.h"
#include "winapi/registry.h"

namespace {

constexpr uint32_t kBegin = 1766714400;  // 2025-12-26 10:00:00 in Shanghai
constexpr uint32_t kEnd = kBegin + 3600;
// Message the page posts to its parent with a heap RECORD_SPAN_REQUEST in wParam.
constexpr UINT kRecordDownload = 11053;

std::string Utf8(const CString& gbk) { return codepage::GbkToUtf8(gbk.GetString()); }

// Each test gets its own page inside a host page, while the version tag, the play settings and the
// task list are process-wide and are set anew around it. Commands are checked in the worker's log,
// results through the page's model, where the tests show state 0 as idle, 1 starting, 2 playing, 3
// stopped and 4 paused.
class PlayBackMainWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SharedWorker();
    OpenLiveSkin();
    InitPlayErrorMsg();
    // Under this tag a start needs no right per camera; synPlayWait 0 keeps time reports from
    // regrouping the cells.
    SetVersionTag("KETMO1.X");
    SetSynPlayWait(0);
    host = std::make_unique<CTestPage>();
    ASSERT_TRUE(host->CreatePage(40, 40, 900, 640));
    ASSERT_NE(page.CreatePage(host->GetSafeHwnd(), 1, "PlayBack"), 0);
    page.MoveWindow(0, 0, 900, 640);
    page.ShowWindow(SW_SHOW);
    // Shown, the page brings its grid and time bar back after 100 ms.
    ASSERT_TRUE(PumpAfxUntil([&] { return GridAndBarShown(); }, kPageLimitMs));
  }
  bool GridAndBarShown() {
    return ::IsWindowVisible(page.Grid().GetSafeHwnd()) && ::IsWindowVisible(page.TimeBar().GetSafeHwnd());
  }
  // Generous for a loaded machine.
  static constexpr DWORD kPageLimitMs = 5000;
  // Playback stops first, while the page can still send the command; the page then goes before its
  // parent, and the task list is emptied for the next test.
  void TearDown() override {
    page.StopPlayBack(-1, 1);
    PumpLive();
    page.DestroyPage();
    host.reset();
    SetVersionTag("");
    CTaskInfoMgr::GetInstance()->Clear();
  }
  // The temporary lock object lives to the end of the statement, so the tag is written while it
  // exists.
  static void SetVersionTag(const char* tag) { CLaunchPlatformLock().Data().previousVersionTag = tag; }
  static void SetSynPlayWait(int value) {
    PLAY_CONFIG_INFO play;
    CClientConfigMgr::GetInstance()->GetPlayConfig(play);
    play.synPlayWait = value;
    CClientConfigMgr::GetInstance()->SetPlayConfig(play);
  }
  static TASK_BEGIN_INFO Camera(const char* code) {
    TASK_BEGIN_INFO rec;
    rec.valid = 1;
    std::snprintf(rec.indexCode, sizeof rec.indexCode, "%s", code);
    std::snprintf(rec.cameraName, sizeof rec.cameraName, "%s", codepage::Utf8ToGbk("南门").c_str());
    std::snprintf(rec.decoderTag, sizeof rec.decoderTag, "std264");
    std::snprintf(rec.recordLocation, sizeof rec.recordLocation, "pcnvr");
    std::memcpy(rec.platformAddress, "10.1.2.3", 8);
    rec.platformPort = 8080;
    return rec;
  }
  std::string Status(int cell) { return Utf8(page.Grid().GetCell(cell)->VideoWnd().GetStatus()); }
  // Builds the log line expected for a start. Keys are 100 plus the cell, so cell 1 is key=101.
  // The window handles are read at the call, so build the line while the grid has the layout the
  // start used.
  std::string StartLine(int cell, const char* code, uint32_t begin, uint32_t end) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "Cmd 1 PLAY_CMD_PLAYBACK_START (1832 bytes) key=%d kind=1 result=%u span=%u-%u location=pcnvr "
                  "render=%u tag=std264 code=%s service=10.1.2.3:8080 https=0 domain= type=0 text=",
                  100 + cell, page.GetSafeHwnd(), begin, end, page.Grid().GetCell(cell)->VideoWnd().GetSafeHwnd(),
                  code);
    return line;
  }
  // Needs both state 2 and an empty status text, because tests go on to compare later texts with
  // this starting point.
  bool WaitPlaying(int cell) {
    return PumpAfxUntil([&] { return page.Model().Cell(cell).state == 2 && Status(cell).empty(); }, 15000);
  }
  // Returns once the cell plays, so later messages do not race with the start. An ASSERT in here
  // leaves just this helper; the calling test carries on.
  void StartPlaying(int cell, const char* code, uint32_t begin = kBegin, uint32_t end = kEnd) {
    ASSERT_EQ(page.Fun_PlayBackStart(Camera(code), begin, end, cell, 0), 1);
    ASSERT_TRUE(WaitWorkerLog(StartLine(cell, code, begin, end)));
    ASSERT_TRUE(WaitPlaying(cell)) << Status(cell);
  }
  CSkinTestDriver Toolbar() { return CSkinTestDriver(page.GetSafeHwnd()); }

  std::unique_ptr<CTestPage> host;
  CPlayBackMainWnd page;
};

TEST_F(PlayBackMainWndTest, TwoCamerasPlayByTimeWithTheirSegmentsOnTheTimeBar) {
  ASSERT_EQ(page.Fun_PlayBackStart(Camera("pb-cam-1"), kBegin, kEnd, 0, 0), 1);
  // The test pumps no message between the start and these checks, so the worker's answer has not
  // yet replaced the text and the state.
  EXPECT_EQ(Status(0), "开始回放，正在查询录像信息...");
  EXPECT_EQ(page.Model().Cell(0).state, 1);
  EXPECT_EQ(page.Model().Cell(0).startLogPending, 1);
  ASSERT_TRUE(WaitWorkerLog(StartLine(0, "pb-cam-1", kBegin, kEnd)));
  ASSERT_TRUE(WaitPlaying(0));
  EXPECT_EQ(page.Model().Cell(0).startLogPending, 0);
  StartPlaying(1, "pb-cam-2", kBegin + 600, kEnd);
  // The worker's segment (the whole span) and its first time report reached
  // the tracks.
  for (int cell : {0, 1}) {
    const TIMEBAR_TRACK& track = page.TimeBar().Model().Track(cell);
    ASSERT_EQ(track.segments.size(), 1u) << cell;
    EXPECT_EQ(track.segments[0].begin, cell == 0 ? kBegin : kBegin + 600);
    EXPECT_EQ(track.segments[0].end, kEnd);
  }
  EXPECT_EQ(page.TimeBar().GetTrackTime(1), kBegin + 600);
  int64_t begin = 0, end = 0;
  ASSERT_EQ(page.GetCellTrackRange(1, begin, end), 1);
  EXPECT_EQ(begin, kBegin + 600);
  // Every successful start sends the page's speed to all cells again.
  EXPECT_GE(CountInWorkerLog("Cmd 6 PLAY_CMD_PLAYBACK_SPEED (8 bytes) key=-1 value=3"), 2);
  // The page's picture: both tracks carry their segment in colour 11.
  PumpLive();
  const std::string png = ArtifactPath("playback_page_two_cameras.png");
  ASSERT_TRUE(SaveWindowPng(page.GetSafeHwnd(), png.c_str()));
  RECT barRect, pageRect;
  page.TimeBar().GetWindowRect(&barRect);
  page.GetWindowRect(&pageRect);
  const TimeBarModel& model = page.TimeBar().Model();
  const COLORREF segment = CColorMgr::GetInstance()->GetColor(11);
  for (int cell : {0, 1}) {
    // The sampled time must lie inside both segments. The second begins at kBegin + 600, so the
    // centre is kept between kBegin + 610 and kEnd - 10, away from the segments' edges.
    const uint32_t t = std::clamp(model.Centre(), kBegin + 610, kEnd - 10);
    // TimeToX gives 0 for a time out of view, so the left limit catches that case too.
    ASSERT_GT(model.TimeToX(t), model.TrackArea().left);
    ASSERT_LT(model.TimeToX(t), model.TrackArea().right);
    // 35 pixels of ruler, 15 per row and 8 to the middle of a row: cell 1 is sampled 58 pixels
    // below the bar's top. The picture is of the page, hence the page's origin is subtracted.
    const int y = barRect.top - pageRect.top + 35 + cell * 15 + 8;
    const int x = barRect.left - pageRect.left + model.TimeToX(t);
    EXPECT_EQ(PngPixel(png, x, y), segment) << cell;
  }
}

TEST_F(PlayBackMainWndTest, RefusedStartsShowTheirTextsAndSendNothing) {
  // Only this platform generation hands out rights per camera.
  SetVersionTag("DOLVEX1.0");
  CTaskInfoMgr::GetInstance()->SetPrivilege("pb-denied", "vaz_020200");
  // This right lets the start pass the first check, so the refusal comes from the platform lookup.
  CTaskInfoMgr::GetInstance()->SetPrivilege("pb-noplatform", "admin");
  page.Model().Cell(0).state = 3;
  EXPECT_EQ(page.Fun_PlayBackStart(Camera("pb-denied"), kBegin, kEnd, 0, 0), 0);
  EXPECT_EQ(Status(0), "没有监控点(南门)的查询或回放权限");
  EXPECT_EQ(page.Model().Cell(0).state, 3);  // the earlier state stays
  // No platform for the camera: the text, and the cell is not left starting.
  EXPECT_EQ(page.Fun_PlayBackStart(Camera("pb-noplatform"), kBegin, kEnd, 1, 0), 0);
  EXPECT_EQ(Status(1), "获取监控点(南门）对应的平台信息失败");
  EXPECT_EQ(page.Model().Cell(1).state, 0);
  uint32_t b = 0, e = 0;
  page.TimeBar().GetTrackRange(1, b, e);
  EXPECT_EQ(b, kBegin);  // the track keeps the requested range
  // The stop serves as a fence: the log is in order of arrival, so once its line is there, a start
  // sent before it would be there as well and the two zero counts mean something.
  page.StopPlayBack(2, 0);
  ASSERT_TRUE(WaitWorkerLog("Cmd 4 PLAY_CMD_PLAYBACK_STOP (8 bytes) key=102 value=0"));
  EXPECT_EQ(CountInWorkerLog("code=pb-denied"), 0);
  EXPECT_EQ(CountInWorkerLog("code=pb-noplatform"), 0);
}

TEST_F(PlayBackMainWndTest, WorkerResultsAndStrayReportsInTheCells) {
  StartPlaying(0, "pb-res-1");
  const struct {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* status;
  } cases[] = {
      {WM_PLAY_RECORD_QUERY_RESULT, 100, 1, ""},
      {WM_PLAY_RECORD_QUERY_RESULT, 100, 987654, "查询录像信息失败！"},
      {WM_PLAY_START_RESULT, 100, 987654, "开始播放失败！"},
      {WM_PLAY_START_RESULT, 99, 0, "开始播放失败！"},  // not a playback cell
      {WM_PLAY_START_RESULT, 100, 0, ""},
  };
  // The rows run on one cell and build on each other: key 100 is cell 0, the code 987654 gives the
  // general failure texts, and the row with key 99 must leave the previous row's text standing
  // until the final 0 clears it.
  for (const auto& c : cases) {
    page.SendMessage(c.message, c.wParam, c.lParam);
    EXPECT_EQ(Status(0), c.status) << c.message << " " << c.lParam;
  }
  // Reports of 0, of cell 25 and of a paused cell change nothing.
  page.SendMessage(WM_PLAYBACK_TIME, 0, kBegin + 50);
  const uint32_t now = page.Model().Cell(0).currentTime;
  page.SendMessage(WM_PLAYBACK_TIME, 0, 0);
  page.SendMessage(WM_PLAYBACK_TIME, 25, kBegin + 60);
  page.Fun_OnPauseOne(0, 0, 0);
  page.SendMessage(WM_PLAYBACK_TIME, 0, kBegin + 70);
  EXPECT_EQ(page.Model().Cell(0).currentTime, now);
  EXPECT_EQ(page.Model().Cell(0).state, 4);
  // A segment with another dwData is not a segment.
  RECORD_SEGMENT_INFO segment{100, static_cast<int32_t>(kBegin), static_cast<int32_t>(kBegin + 10), 1};
  COPYDATASTRUCT other{5, sizeof segment, &segment};
  page.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(page.TimeBar().Model().Track(0).segments.size(), 1u);
  COPYDATASTRUCT seg{0, sizeof segment, &segment};
  page.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&seg));
  EXPECT_EQ(page.TimeBar().Model().Track(0).segments.size(), 2u);
}

TEST_F(PlayBackMainWndTest, ControlsSendTheirCommands) {
  StartPlaying(0, "pb-ctl-1");
  StartPlaying(1, "pb-ctl-2");
  CSkinTestDriver bar = Toolbar();
  // Each speed button with its text.
  const struct {
    const char* button;
    int index;
    const char* text;
  } speeds[] = {{"Speed1-8", 0, "1/8x"}, {"Speed1-4", 1, "1/4x"}, {"Speed1-2", 2, "1/2x"}, {"Speed2", 4, "2x"},
                {"Speed4", 5, "4x"},     {"Speed8", 6, "8x"},     {"Speed1", 3, "1x"}};
  // 1x comes last, so each click changes the speed, the page having started at index 3, and the
  // rest of the test runs at normal speed.
  for (const auto& s : speeds) {
    ASSERT_TRUE(bar.Click(s.button)) << s.button;
    EXPECT_EQ(page.Model().SpeedIndex(), s.index);
    EXPECT_EQ(SkinCtrl_GetText(page.Find("StaticCurSpeed"), 65001), s.text);
    EXPECT_TRUE(WaitWorkerLog("PLAY_CMD_PLAYBACK_SPEED (8 bytes) key=-1 value=" + std::to_string(s.index)));
  }
  // Pause one, then all through the play button, then resume all.
  page.Fun_OnPauseOne(1, 0, 0);
  EXPECT_TRUE(WaitWorkerLog("Cmd 5 PLAY_CMD_PLAYBACK_PAUSE (8 bytes) key=101 value=1"));
  EXPECT_EQ(page.Model().Cell(1).state, 4);
  // Cell 1 is paused but cell 0 still plays; with cell 0 selected the first click pauses all and
  // the second resumes all, cell 1 included.
  page.Grid().SendMessage(WM_CELL_SELECTED, 0, 0);
  PumpLive();
  ASSERT_TRUE(bar.Click("CheckBoxPlay"));
  EXPECT_TRUE(WaitWorkerLog("Cmd 5 PLAY_CMD_PLAYBACK_PAUSE (8 bytes) key=-1 value=1"));
  EXPECT_EQ(page.Model().Cell(0).state, 4);
  ASSERT_TRUE(bar.Click("CheckBoxPlay"));
  EXPECT_TRUE(WaitWorkerLog("Cmd 5 PLAY_CMD_PLAYBACK_PAUSE (8 bytes) key=-1 value=0"));
  EXPECT_EQ(page.Model().Cell(0).state, 2);
  EXPECT_EQ(page.Model().Cell(1).state, 2);
  // Seeks: the time bar's, the seek-back button's (PBSeekTime back) and the
  // cell bar's (the track time minus PBSeekTime).
  page.SendMessage(WM_TIMEBAR_SEEK, kBegin + 900, 1);
  // Mode 2 carries a point in time and mode 1 a number of seconds to go back, so the button's
  // value below is 15 and the cell bar's is the track time less 15.
  EXPECT_TRUE(WaitWorkerLog("Cmd 3 PLAY_CMD_PLAYBACK_SEEK (12 bytes) key=101 value=" + std::to_string(kBegin + 900) +
                            " mode=2"));
  ASSERT_TRUE(bar.Click("ButtonPreFrame"));
  EXPECT_TRUE(WaitWorkerLog("Cmd 3 PLAY_CMD_PLAYBACK_SEEK (12 bytes) key=100 value=15 mode=1"));
  page.SendMessage(WM_PLAYBACK_BAR_COMMAND, 10, 0);
  EXPECT_TRUE(WaitWorkerLog("Cmd 3 PLAY_CMD_PLAYBACK_SEEK (12 bytes) key=100 value=" +
                            std::to_string(page.TimeBar().GetTrackTime(0) - 15) + " mode=2"));
  // The cell bar's map link of a playing cell names its camera and the
  // main dialog; an idle cell sends nothing.
  page.SendMessage(WM_PLAYBACK_BAR_COMMAND, 17, 2);
  // The idle cell 2 went first: once the line of cell 1 has arrived, a command for cell 2 would
  // have been logged before it, and the count of 1 rules it out.
  page.SendMessage(WM_PLAYBACK_BAR_COMMAND, 17, 1);
  EXPECT_TRUE(WaitWorkerLog("Cmd 31 PLAY_CMD_ADD_IMPACT (40 bytes) key=101 main=" +
                            std::to_string(static_cast<uint32_t>(::GetParent(page.GetSafeHwnd()))) +
                            " code=pb-ctl-2"));
  EXPECT_EQ(CountInWorkerLog("PLAY_CMD_ADD_IMPACT"), 1);
  // A frame step pauses everything once and steps each paused cell.
  const int pausesBefore = CountInWorkerLog("PLAY_CMD_PLAYBACK_PAUSE (8 bytes) key=-1 value=1");
  ASSERT_TRUE(bar.Click("ButtonNextFrame"));
  EXPECT_TRUE(WaitWorkerLog("Cmd 20 PLAY_CMD_FRAME_STEP (16 bytes) key=101 source=1 step=1"));
  EXPECT_TRUE(WaitWorkerLog("Cmd 20 PLAY_CMD_FRAME_STEP (16 bytes) key=100 source=1 step=1"));
  // The play button logged such a line earlier, so the increase over pausesBefore is what counts.
  EXPECT_EQ(CountInWorkerLog("PLAY_CMD_PLAYBACK_PAUSE (8 bytes) key=-1 value=1"), pausesBefore + 1);
  // Stop all without clearing: the cameras and ranges stay, states 3.
  ASSERT_TRUE(bar.Click("ButtonStop"));
  EXPECT_TRUE(WaitWorkerLog("Cmd 4 PLAY_CMD_PLAYBACK_STOP (8 bytes) key=-1 value=0"));
  EXPECT_EQ(page.Model().Cell(0).state, 3);
  EXPECT_EQ(page.Model().Cell(2).state, 0);
  int64_t begin = 0, end = 0;
  EXPECT_EQ(page.GetCellTrackRange(0, begin, end), 1);
  // The play button takes the stream again in every stopped cell.
  page.Grid().SendMessage(WM_CELL_SELECTED, 0, 0);
  PumpLive();
  ASSERT_TRUE(bar.Click("CheckBoxPlay"));
  EXPECT_TRUE(WaitWorkerLog("Cmd 2 PLAY_CMD_PLAYBACK_STREAM (8 bytes) key=100"));
  EXPECT_TRUE(WaitWorkerLog("Cmd 2 PLAY_CMD_PLAYBACK_STREAM (8 bytes) key=101"));
}

TEST_F(PlayBackMainWndTest, SynchronousModeRegroupsOnlyWithSynPlayWait) {
  StartPlaying(0, "pb-sync-1");
  StartPlaying(1, "pb-sync-2", kBegin + 30, kEnd);
  CSkinTestDriver bar = Toolbar();
  ASSERT_TRUE(bar.Click("CheckBoxPlayBackMode"));  // unchecked: synchronous
  EXPECT_EQ(page.Model().SyncFlag(), 1);
  EXPECT_EQ(SkinCtrl_GetText(page.Find("CheckBoxPlayBackMode"), 65001), "同步播放");
  std::string zeros;
  for (int i = 0; i < 25; ++i) zeros += "0,";
  // The record is one active flag and 25 waits of 4 bytes each, 104 in all. Switching the mode
  // sends zero waits for all 25 cells.
  EXPECT_TRUE(WaitWorkerLog("Cmd 9 PLAY_CMD_SYNC_GROUP (104 bytes) active=1 wait=" + zeros));
  const int groups = CountInWorkerLog("PLAY_CMD_SYNC_GROUP");
  page.SendMessage(WM_PLAYBACK_TIME, 1, kBegin + 40);
  page.SendMessage(WM_PLAYBACK_TIME, 0, kBegin + 5);
  EXPECT_EQ(CountInWorkerLog("PLAY_CMD_SYNC_GROUP"), groups);  // SynPlayWait 0
  // The setting takes effect with the next report, without restarting the cells. Cell 0 at +6 is
  // then behind cell 1 at +40: cell 0 gets wait 0, cell 1 wait 1 and the 23 idle cells -1.
  SetSynPlayWait(1);
  page.SendMessage(WM_PLAYBACK_TIME, 0, kBegin + 6);
  std::string waits = "0,1,";
  for (int i = 2; i < 25; ++i) waits += "-1,";
  EXPECT_TRUE(WaitWorkerLog("Cmd 9 PLAY_CMD_SYNC_GROUP (104 bytes) active=1 wait=" + waits));
  EXPECT_EQ(page.TimeBar().GetSyncTime(), kBegin + 6);
  // A time-bar seek for all cells seeks each playing one.
  page.SendMessage(WM_TIMEBAR_SEEK, kBegin + 300, static_cast<LPARAM>(-1));
  for (int key : {100, 101})
    EXPECT_TRUE(WaitWorkerLog("Cmd 3 PLAY_CMD_PLAYBACK_SEEK (12 bytes) key=" + std::to_string(key) +
                              " value=" + std::to_string(kBegin + 300) + " mode=2"));
  ASSERT_TRUE(bar.Click("CheckBoxPlayBackMode"));
  EXPECT_EQ(page.Model().SyncFlag(), 0);
  EXPECT_TRUE(WaitWorkerLog("Cmd 9 PLAY_CMD_SYNC_GROUP (104 bytes) active=0 wait=" + zeros));
}

TEST_F(PlayBackMainWndTest, TheFourWaySplitPlaysEveryQuarter) {
  // Ten seconds do not divide evenly by four: each quarter gets 10 / 4 = 2 whole seconds and the
  // last one also takes the remaining 2, so it runs from +6 to +10.
  StartPlaying(2, "pb-split", kBegin, kBegin + 10);
  page.SendMessage(WM_PLAYBACK_BAR_COMMAND, 9, 2);
  PumpLive();
  EXPECT_EQ(page.Grid().GetCellCount(), 4);
  const uint32_t spans[4][2] = {{kBegin, kBegin + 2}, {kBegin + 2, kBegin + 4}, {kBegin + 4, kBegin + 6},
                                {kBegin + 6, kBegin + 10}};
  // The lines are built after the split, since the render handles have to be those of the four
  // cells now shown.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(WaitWorkerLog(StartLine(i, "pb-split", spans[i][0], spans[i][1]))) << i;
  // The value 1 clears the cells, unlike the 0 that the stop button sends; cell 2, which played
  // the whole span, is used again by the third quarter.
  EXPECT_TRUE(WaitWorkerLog("Cmd 4 PLAY_CMD_PLAYBACK_STOP (8 bytes) key=-1 value=1"));
}

TEST_F(PlayBackMainWndTest, TheResumeFileKeepsThePlayingCellsAndIsReadBack) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("kavrel-resume-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string dir = folder.string() + "/";
  page.WriteReplayFile(dir);
  EXPECT_FALSE(std::filesystem::exists(dir + kReplayFileName));  // nothing to resume: no file
  StartPlaying(0, "pb-resume-0");
  StartPlaying(3, "pb-resume-3", kBegin + 100, kEnd);
  // Gives cell 3 a position other than its begin, so the saved resume point can be told from the
  // start of the range.
  page.SendMessage(WM_PLAYBACK_TIME, 3, kBegin + 200);
  page.WriteReplayFile(dir);
  // The file is a fixed-size record; the exact size catches a changed field layout before the
  // fields are read.
  ASSERT_EQ(std::filesystem::file_size(dir + kReplayFileName), 48788u);
  REPLAY_FILE_INFO replay;
  ASSERT_EQ(ReadReplayFile(dir + kReplayFileName, replay), 1);
  EXPECT_EQ(replay.windowCount, 4);
  for (int i = 0; i < kReplayCellCount; ++i) {
    const REPLAY_CELL_ENTRY& e = replay.entries[i];
    if (i != 0 && i != 3) {
      EXPECT_EQ(e.cell, -1) << i;
      continue;
    }
    EXPECT_EQ(e.cell, i);
    EXPECT_EQ(static_cast<uint32_t>(e.begin), i == 0 ? kBegin : kBegin + 100);
    EXPECT_EQ(static_cast<uint32_t>(e.end), kEnd);
    EXPECT_EQ(std::string(e.camera.indexCode), i == 0 ? "pb-resume-0" : "pb-resume-3");
  }
  // The resume position is kept in playbackCellMode, here the +200 of the last report and not the
  // range's begin of +100.
  EXPECT_EQ(static_cast<uint32_t>(replay.entries[3].playbackCellMode), kBegin + 200);
  std::filesystem::remove_all(folder);
}

TEST_F(PlayBackMainWndTest, TheLayoutAndSnapshotModePopUpsSteerThePage) {
  CSkinTestDriver bar = Toolbar();
  RECT popup, button;
  SkinCtrl_GetRect(page.Find("ButtonWndArrange"), &button);
  // Control rectangles are relative to the page, while the pop-ups are placed in screen
  // coordinates, hence the conversion.
  POINT buttonBottom{button.left, button.bottom};
  page.ClientToScreen(&buttonBottom);
  // The pop-ups hide once the cursor is away from them: it waits where
  // they open.
  SetCursorPos(buttonBottom.x + 20, buttonBottom.y - 20);
  ASSERT_TRUE(bar.Click("ButtonWndArrange4"));
  HWND layout = FindFormWithControl("ButtonWnd9");
  ASSERT_NE(layout, 0u);
  ::GetWindowRect(layout, &popup);
  // A click opens it from 10 px left of the button to 30 px right of it.
  EXPECT_EQ(popup.left, buttonBottom.x - 10);
  EXPECT_EQ(popup.bottom, buttonBottom.y);
  // 10 left and 30 right make the width of 40; hovering, further down, gives another size, 55 by
  // 120.
  EXPECT_EQ(popup.right - popup.left, 40);
  EXPECT_EQ(popup.bottom - popup.top, 103);
  CSkinTestDriver choices(layout);
  ASSERT_TRUE(choices.Click("ButtonWnd9"));
  PumpLive();
  EXPECT_EQ(page.Grid().GetCellCount(), 9);
  EXPECT_EQ(page.TimeBar().Model().GetTrackCount(), 9);
  // The pop-up puts the layout chosen in its bottom band; the toolbar shows
  // the button of that layout.
  RECT nine;
  SkinCtrl_GetRect(choices.Control("ButtonWnd9"), &nine);
  // 103 is the pop-up's height, so the chosen button sits against its lower edge.
  EXPECT_EQ(nine.bottom, 103);
  EXPECT_TRUE(bar.Visible("ButtonWndArrange9"));
  EXPECT_FALSE(bar.Visible("ButtonWndArrange4"));
  EXPECT_FALSE(bar.Visible("ButtonWndArrange"));
  RECT config;
  SkinCtrl_GetRect(page.Find("PlayBackBtnSnapConfig"), &config);
  POINT configBottom{config.left, config.bottom};
  page.ClientToScreen(&configBottom);
  SetCursorPos(configBottom.x + 20, configBottom.y - 20);
  ASSERT_TRUE(bar.Click("PlayBackBtnSnapConfig"));
  // Hovering the layout button opens the layout pop-up at the button's left.
  ::ShowWindow(layout, SW_HIDE);
  SetCursorPos(buttonBottom.x + 20, buttonBottom.y - 20);
  page.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2));
  EXPECT_TRUE(::IsWindowVisible(layout));
  ::GetWindowRect(layout, &popup);
  EXPECT_EQ(popup.left, buttonBottom.x);
  EXPECT_EQ(popup.bottom, buttonBottom.y);
  EXPECT_EQ(popup.right - popup.left, 55);
  EXPECT_EQ(popup.bottom - popup.top, 120);
  SetCursorPos(configBottom.x + 20, configBottom.y - 20);
  HWND snap = FindFormWithControl("ButtonCapContious");
  ASSERT_NE(snap, 0u);
  ASSERT_TRUE(CSkinTestDriver(snap).Click("ButtonCapContious"));
  PumpLive();
  EXPECT_FALSE(bar.Visible("ButtonPBSnap"));
  EXPECT_TRUE(bar.Visible("PlayBackBtnSnapContious"));
}

// Answers the next message box with OK and keeps its text.
void AnswerBox(std::string& text) {
  // Queues a step that runs while the box's own loop has control. Until the box exists the step
  // queues itself again, so the call can be made before the box opens. The string is held by
  // reference and must live until the answer; it is read before the click, which closes the box.
  Script({[&text] {
    HWND box = FindFormWithControl("MsCenterTextInfo");
    if (box == 0) return AnswerBox(text);
    CSkinTestDriver driver(box);
    text = codepage::GbkToUtf8(driver.Text("MsCenterTextInfo"));
    driver.PostClick("MsBtnOK");
  }});
}

TEST_F(PlayBackMainWndTest, FullScreenHidesItsBarsAwayFromTheBottomAndEscLeavesAfterTheGuard) {
  // The clock stands still except for the advances below, so the guard after entering full screen
  // is measured exactly.
  TestClock_Enable(50000);
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  RECT monitor{};
  GetMonitorRect(monitor, &cursor);
  page.ProcHotKey(7, 0);
  ASSERT_EQ(page.IsFullScreen(), 1);
  EXPECT_EQ(SkinCtrl_GetCheck(page.Find("CheckBoxFullScreen")), 1);
  RECT r;
  page.GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, monitor.right - monitor.left);
  EXPECT_EQ(r.bottom - r.top, monitor.bottom - monitor.top);
  // The cursor above the toolbar hides both forms and the grid takes the
  // whole height; near the bottom they come back.
  const struct {
    int y;
    bool hidden;
  } moves[] = {{monitor.top + 10, true}, {monitor.top + 300, true}, {monitor.bottom - 5, false}, {monitor.top + 10, true}};
  for (const auto& m : moves) {
    SetCursorPos(monitor.left + 50, m.y);
    page.OnAutoHideTimer();
    EXPECT_EQ(page.BarsHidden(), m.hidden) << m.y;
    RECT grid;
    page.Grid().GetWindowRect(&grid);
    // Compared both ways: the grid reaches the lower edge when the bars are hidden and stops short
    // of it when they show.
    EXPECT_EQ(grid.bottom == r.bottom, m.hidden) << m.y;
  }
  const struct {
    DWORD advance;
    WPARAM key;
    int fullScreenAfter;
  } keys[] = {{499, VK_ESCAPE, 1}, {600, 'A', 1}, {0, VK_ESCAPE, 0}};
  // At 499 ms Escape is still refused. The next row moves on to 1099 ms and shows that another key
  // does not leave full screen; the last Escape, at the same moment, does.
  for (const auto& k : keys) {
    TestClock_Advance(k.advance);
    page.Grid().PostMessage(WM_KEYDOWN, k.key, 0);
    PumpLive();
    EXPECT_EQ(page.IsFullScreen(), k.fullScreenAfter) << k.key << " +" << k.advance;
  }
  TestClock_Disable();
  EXPECT_FALSE(page.BarsHidden());
  EXPECT_EQ(SkinCtrl_GetCheck(page.Find("CheckBoxFullScreen")), 0);
  EXPECT_EQ(::GetParent(page.GetSafeHwnd()), host->GetSafeHwnd());
}

TEST_F(PlayBackMainWndTest, ShownAgainThePageBringsItsGridAndTimeBarBackAfterATenthOfASecond) {
  HWND pageWnd = page.GetSafeHwnd();
  HWND grid = page.Grid().GetSafeHwnd();
  HWND bar = page.TimeBar().GetSafeHwnd();
  TestClock_Enable(70000);
  page.ShowWindow(SW_HIDE);
  PumpLive();
  page.ShowWindow(SW_SHOW);
  // Shown, the page holds neither for a tenth of a second.
  EXPECT_FALSE(::IsWindowVisible(grid));
  EXPECT_FALSE(::IsWindowVisible(bar));
  // 99 ms and then 1 more pin the delay to 100 ms exactly; pumping after the advance lets a due
  // timer run.
  TestClock_Advance(99);
  PumpLive();
  EXPECT_FALSE(::IsWindowVisible(grid));
  EXPECT_FALSE(::IsWindowVisible(bar));
  TestClock_Advance(1);
  PumpLive();
  EXPECT_TRUE(::IsWindowVisible(grid));
  EXPECT_TRUE(::IsWindowVisible(bar));
  SaveArtifact(pageWnd, "playback_page_shown_again");
  // The timer ran once: a grid hidden afterwards stays hidden.
  page.Grid().ShowWindow(SW_HIDE);
  TestClock_Advance(1000);
  PumpLive();
  EXPECT_FALSE(::IsWindowVisible(grid));
  page.Grid().ShowWindow(SW_SHOW);
  // In full screen with the time panel hidden the bar stays with its panel.
  page.ToggleFullScreen();
  ASSERT_EQ(page.IsFullScreen(), 1);
  RECT screen{};
  page.GetWindowRect(&screen);
  SetCursorPos(screen.left + 50, screen.top + 10);
  page.OnAutoHideTimer();
  ASSERT_TRUE(page.BarsHidden());
  page.ShowWindow(SW_HIDE);
  PumpLive();
  page.ShowWindow(SW_SHOW);
  TestClock_Advance(100);
  PumpLive();
  EXPECT_TRUE(::IsWindowVisible(grid));
  EXPECT_FALSE(::IsWindowVisible(bar));
  TestClock_Advance(1000);
  page.ToggleFullScreen();
  TestClock_Disable();
  EXPECT_FALSE(page.BarsHidden());
  EXPECT_TRUE(::IsWindowVisible(bar));
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Declared here by hand; the sanitizer runtime supplies it and counts the blocks of its own
// allocator, which the C library's statistics do not see.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The bytes the heap holds for the program now.
size_t HeldBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  // uordblks counts the bytes in use in the arenas and hblkhd those in mapped blocks. glibc maps a
  // block of 64 MiB on its own, so without hblkhd the test would miss it.
  return info.uordblks + info.hblkhd;
#endif
}

TEST_F(PlayBackMainWndTest, APostedHeapRecordIsFreedByThePage) {
  constexpr size_t kBlock = 64u << 20;  // far above anything else the test holds at once
  // A null record is posted first, so that allocations made once on this path happen before the
  // baseline is taken.
  EXPECT_TRUE(page.PostMessage(CPlayBackMainWnd::kFreeRecord, 0, 0));
  PumpLive();
  const size_t before = HeldBytes();
  auto* record = static_cast<char*>(std::malloc(kBlock));
  ASSERT_NE(record, nullptr);
  std::memset(record, 0x5a, kBlock);
  // One MiB of slack absorbs unrelated allocations: at least 63 of the 64 MiB must show up here,
  // and less than 1 may remain in the end.
  ASSERT_GE(HeldBytes(), before + kBlock - (1u << 20));
  // From here the page owns the block, so the test does not free it even on failure.
  ASSERT_TRUE(page.PostMessage(CPlayBackMainWnd::kFreeRecord, reinterpret_cast<WPARAM>(record), 0));
  size_t held = HeldBytes();
  EXPECT_TRUE(PumpAfxUntil(
      [&] {
        held = HeldBytes();
        return held < before + (1u << 20);
      },
      kPageLimitMs))
      << "waited for the page to free the record: held " << held << " bytes, " << before << " before it";
}

TEST_F(PlayBackMainWndTest, SnapshotsAndClipsWithTheFiveSecondRule) {
  StartPlaying(0, "pb-snap-0");
  StartPlaying(1, "pb-snap-1");
  page.Grid().SendMessage(WM_CELL_SELECTED, 0, 0);
  PumpLive();
  ASSERT_TRUE(Toolbar().Click("ButtonPBSnap"));
  EXPECT_TRUE(WaitWorkerLog("Cmd 18 PLAY_CMD_SNAPSHOT (576 bytes) key=100 format="));
  SNAPSHOT_PARAM request;
  request.windowKey = 2;
  page.Fun_OnSnapBtnClick(request);
  // Cell 2 holds no camera: the refusal goes into that cell's own status and carries its
  // zero-based number.
  EXPECT_EQ(Status(2), "窗口2抓图，该窗口未播放");
  CLIP_RECORD_PARAM clip;
  clip.windowKey = 3;
  page.Fun_OnRecordBtnClick(clip);
  EXPECT_EQ(Status(3), "窗口3录像，该窗口未播放");
  // Bar command 2 starts a clip and 3 stops it, the same codes the record toggle reports; lParam
  // is the cell.
  page.SendMessage(WM_PLAYBACK_BAR_COMMAND, 2, 0);
  // Taken after the start, so this moment is not earlier than the clip's own and started + 5000
  // surely completes the 5 seconds.
  const DWORD started = GetTickCount();
  EXPECT_TRUE(WaitWorkerLog("Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=100 action=0"));
  EXPECT_EQ(page.Grid().GetCellRecordState(0), 1);
  // A stop within 5 s of the start is refused with its box.
  std::string text;
  // The box is modal, so its answer has to be queued before the message that opens it; SendMessage
  // returns once the box is closed.
  AnswerBox(text);
  page.SendMessage(WM_PLAYBACK_BAR_COMMAND, 3, 0);
  // On a very slow machine the 5 seconds could be over already; this stops the test rather than
  // let the checks below mislead.
  ASSERT_LT(GetTickCount() - started, 5000u);
  EXPECT_EQ(text, "抓录时间不能小于5秒");
  EXPECT_EQ(page.Grid().GetCellRecordState(0), 1);
  EXPECT_EQ(CountInWorkerLog("PLAY_CMD_CLIP_RECORD (532 bytes) key=100 action=1"), 0);
  TestClock_Enable(started + 5000);
  page.SendMessage(WM_PLAYBACK_BAR_COMMAND, 3, 0);
  TestClock_Disable();
  EXPECT_TRUE(WaitWorkerLog("Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=100 action=1"));
  EXPECT_EQ(page.Grid().GetCellRecordState(0), 0);
  // A clip still running when its cell stops is stopped with it.
  page.SendMessage(WM_PLAYBACK_BAR_COMMAND, 2, 1);
  EXPECT_TRUE(WaitWorkerLog("Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=101 action=0"));
  page.StopPlayBack(1, 1);
  EXPECT_TRUE(WaitWorkerLog("Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=101 action=1"));
  EXPECT_EQ(page.Grid().GetCellRecordState(1), 0);
}

// Registers `scheme` under the classes root of a registry of the test's
// own, with a program file that exists when `present`.
class PlayBackToolsTest : public PlayBackMainWndTest {
 protected:
  // The registry variable must be set before the base SetUp creates the page, so its lookups go to
  // the test's own folder. mkdtemp writes the unique name into pattern, hence an array and not a
  // literal.
  void SetUp() override {
    char pattern[] = "/tmp/kavrel-pbtools-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    setenv("KAVREL_REGISTRY", (folder_ / "registry").c_str(), 1);
    PlayBackMainWndTest::SetUp();
    page.SetMessageList([this](const std::string& text) { messages_.push_back(codepage::GbkToUtf8(text)); });
  }
  void TearDown() override {
    PlayBackMainWndTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  void Register(const char* scheme, bool present) { ASSERT_TRUE(RegisterToolProgram(scheme, folder_, present)); }
  std::filesystem::path folder_;
  std::vector<std::string> messages_;
};

TEST_F(PlayBackToolsTest, AMissingToolPutsItsTextInTheMessageList) {
  StartPlaying(0, "pb-tool-0");
  page.RequestRecordSpan(2);
  page.RequestRecordSpan(3);
  const std::vector<std::string> expected = {"未检测到下载工具，请检查该工具是否正确安装!",
                                             "未检测到智能后检索工具，请检查该工具是否正确安装!"};
  EXPECT_EQ(messages_, expected);
  // Pumped so that a request posted by mistake would have reached the host before the check for
  // none.
  PumpLive();
  EXPECT_TRUE(host->Of(kRecordDownload).empty());
}

TEST_F(PlayBackToolsTest, TheSelectedCellsSpanGoesToTheMainDialogOnceConfirmed) {
  Register("ZAVROSK", true);
  TASK_BEGIN_INFO camera = Camera("pb-tool-dl");
  CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  const int id = CTaskInfoMgr::GetInstance()->FindTaskId("pb-tool-dl");
  ASSERT_GE(id, 0);
  StartPlaying(0, "pb-tool-dl");
  // The reported time of +120 becomes the proposed begin, and 300 s later, +420, the end.
  page.SendMessage(WM_PLAYBACK_TIME, 0, kBegin + 120);
  page.Grid().SendMessage(WM_CELL_SELECTED, 0, 0);
  PumpLive();
  // The proposed span is the cell's time and five minutes after it.
  std::function<void()> confirm = [&confirm] {
    HWND dlg = FindFormWithControl("BtnTimeSeleOK");
    // Queues itself again until the dialog is open. The lambda refers to confirm, which therefore
    // has to outlive the script.
    if (dlg == 0) return Script({confirm});
    SaveArtifact(dlg, "time_select_download");
    CSkinTestDriver(dlg).PostClick("BtnTimeSeleOK");
  };
  Script({confirm});
  ASSERT_TRUE(Toolbar().Click("ButtonTimeDownload"));
  ASSERT_TRUE(PumpAfxUntil([&] { return !host->Of(kRecordDownload).empty(); })) << ::testing::PrintToString(messages_);
  // wParam carries a heap record that belongs to the receiver, hence the delete at the end.
  auto* request = reinterpret_cast<RECORD_SPAN_REQUEST*>(host->Of(kRecordDownload)[0].wParam);
  EXPECT_EQ(request->kind, 2);
  EXPECT_EQ(request->recordId, id);
  EXPECT_EQ(request->begin, kBegin + 120);
  EXPECT_EQ(request->end, kBegin + 420);
  delete request;
}

TEST_F(PlayBackToolsTest, TheRetrievalClientNeedsItsRegistrationItsFileAndThePlatform) {
  TASK_BEGIN_INFO camera = Camera("pb-tool-rc");
  CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  StartPlaying(1, "pb-tool-rc");
  std::string text;
  AnswerBox(text);
  // Tool 1 needs the registration, then the program file, then the platform. The test supplies
  // them step by step; the result is -1 at each stage, so the box text has to tell how far the
  // call came.
  EXPECT_EQ(page.SendMessage(WM_TIMEBAR_TOOL, 1, 1), -1);
  EXPECT_EQ(text, "请先安装智能检索客户端(NUVESK)");
  Register("wyvorn", false);
  text.clear();
  AnswerBox(text);
  EXPECT_EQ(page.SendMessage(WM_TIMEBAR_TOOL, 1, 1), -1);
  EXPECT_EQ(text, "请先安装智能检索客户端(NUVESK)");
  Register("wyvorn", true);
  // No marked span: nothing starts, no box.
  EXPECT_EQ(page.SendMessage(WM_TIMEBAR_TOOL, 2, 1), -1);
  EXPECT_EQ(page.SendMessage(WM_TIMEBAR_TOOL, 1, static_cast<LPARAM>(-1)), -1);
  text.clear();
  AnswerBox(text);
  // Registration and file are now in place, so the call gets as far as the platform's address,
  // which the test does not set.
  EXPECT_EQ(page.SendMessage(WM_TIMEBAR_TOOL, 1, 1), -1);
  EXPECT_EQ(text, "获取集成平台地址和端口失败!");
}

}  // namespace
