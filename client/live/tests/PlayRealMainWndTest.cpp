// The live page against the real worker program: the start record it sends
// (read back from the worker's command log), the start result in the cell,
// refusals that send nothing, stopping, layouts and swaps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "LivePageFixture.h"
#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "common/PlayErrorMsg.h"
#include "core/TaskInfoMgr.h"
#include "core/ClientConfigMgr.h"
#include "core/IMainUIApp.h"
#include "core/SystemHelpers.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "winapi/TestClock.h"
#include "live/CPlayRealMainWnd.h"
#include "live/LiveMessages.h"
#include "live/LiveStreamService.h"

namespace {

// Follows one start from the call to the worker's answer, then starts again from the stored record
// to show that the extra text is sent only once.
TEST_F(PlayRealMainWndTest, AGatewayStartSendsTheRecordAndPlays) {
  // 16 characters fill the platform address field to its end.
  TASK_BEGIN_INFO camera = Camera("live-gw-1", "192.168.100.2001");
  std::snprintf(camera.entryExtra, sizeof camera.entryExtra, "once=1");
  // The start below is given the local camera, but the store needs its own copy, because that copy
  // is where the one-shot text has to disappear.
  CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  ASSERT_EQ(page.Fun_PlayRealStart(camera, 1), 1);
  EXPECT_EQ(Status(1), "开始预览，正在取流...");
  EXPECT_EQ(page.IsStartLogPending(1), 1);
  // The worker's key is 200 plus the cell number, so cell 1 is logged as 201.
  EXPECT_TRUE(WaitWorkerLog(StartLine(201, 1, "live-gw-1", "192.168.100.2001:8080", "once=1")));
  // The worker's result clears the status and the pending start record.
  ASSERT_TRUE(WaitStatus(1, ""));
  EXPECT_EQ(page.IsStartLogPending(1), 0);
  // The one-shot text left the store: a second start sends none.
  TASK_BEGIN_INFO stored;
  ASSERT_TRUE(CTaskInfoMgr::GetInstance()->GetTaskInfoByCode("live-gw-1", stored));
  EXPECT_EQ(stored.entryExtra[0], '\0');
  ASSERT_EQ(page.Fun_PlayRealStart(stored, 1), 1);
  EXPECT_TRUE(WaitWorkerLog(StartLine(201, 1, "live-gw-1", "192.168.100.2001:8080", "")));
}

TEST_F(PlayRealMainWndTest, CellMinusOneStartsInTheSelectedCell) {
  page.Grid().SendMessage(WM_CELL_SELECTED, 0, 2);
  PumpLive();
  // The selection is read back instead of assuming 2, and the expected key and cell are built from
  // it. A negative value would make both meaningless, hence the ASSERT.
  int selected = page.GetSelectedCell();
  ASSERT_GE(selected, 0);
  ASSERT_EQ(page.Fun_PlayRealStart(Camera("live-sel-1"), -1), 1);
  EXPECT_TRUE(WaitWorkerLog(StartLine(200 + selected, selected, "live-sel-1", "10.1.2.3:8080", "")));
  EXPECT_TRUE(page.Grid().IsCellPlaying(selected));
}

TEST_F(PlayRealMainWndTest, AMissingRightShowsItsTextAndSendsNothing) {
  SetVersionTag("DOLVEX1.0");
  // The camera is granted a single right that does not cover preview, so the start returns 0 and
  // names the camera in the cell.
  CTaskInfoMgr::GetInstance()->SetPrivilege("live-denied", "quelt_010200");
  EXPECT_EQ(page.Fun_PlayRealStart(Camera("live-denied"), 0), 0);
  EXPECT_EQ(Status(0), "没有监控点(南门)的预览权限");
  // A refused start still marks the cell as playing, so this flag alone does not tell that a
  // stream is running.
  EXPECT_TRUE(page.Grid().IsCellPlaying(0));
  EXPECT_EQ(page.IsStartLogPending(0), 0);
  // A later command is logged after it; the refused start never is.
  page.StopPlayReal(0, false);
  EXPECT_TRUE(WaitWorkerLog("Cmd 13 PLAY_CMD_REALPLAY_STOP (4 bytes) key=200"));
  // The stop is already in the log, so a start sent before it would have been there too. Without
  // that wait, a count of 0 could just mean that the worker was slow.
  EXPECT_EQ(CountInWorkerLog("code=live-denied"), 0);
}

TEST_F(PlayRealMainWndTest, StartResultsShowTheirTextsAndStrayKeysAreIgnored) {
  ASSERT_EQ(page.Fun_PlayRealStart(Camera("live-res-1"), 2), 1);
  ASSERT_TRUE(WaitStatus(2, ""));
  // The rows depend on their order: the two stray keys expect the text left by the row before
  // them, and the last row clears it. Error 12006 has a text of its own, while the unknown 987654
  // falls back to the general one.
  const struct {
    WPARAM key;
    LPARAM error;
    const char* status;
  } cases[] = {
      {202, 12006, "打开视频流失败"},
      {202, 987654, "开始播放失败！"},
      {199, 12006, "开始播放失败！"},  // not a live cell: the last text stays
      {225, 0, "开始播放失败！"},
      {202, 0, ""},
  };
  for (const auto& c : cases) {
    page.SendMessage(WM_PLAY_START_RESULT, c.key, c.error);
    EXPECT_EQ(Status(2), c.status) << c.key << " " << c.error;
  }
  // Neither the failures nor the final success took the playing mark away; a start result only
  // changes the text.
  EXPECT_TRUE(page.Grid().IsCellPlaying(2));
}

TEST_F(PlayRealMainWndTest, StopsOutsideTheCellsAreIgnored) {
  page.StopPlayReal(25, true);
  page.StopPlayReal(-2, true);
  // This valid stop comes last so that its log line proves the two before it were dropped. It is
  // sent although this test never started cell 3.
  page.StopPlayReal(3, true);
  EXPECT_TRUE(WaitWorkerLog("Cmd 13 PLAY_CMD_REALPLAY_STOP (4 bytes) key=203"));
  // 225 and 198 are the keys that cells 25 and -2 would have had, at 200 plus the number. -1 is
  // left out because it means all cells.
  EXPECT_EQ(CountInWorkerLog("PLAY_CMD_REALPLAY_STOP (4 bytes) key=225"), 0);
  EXPECT_EQ(CountInWorkerLog("PLAY_CMD_REALPLAY_STOP (4 bytes) key=198"), 0);
}

TEST_F(PlayRealMainWndTest, LayoutChoicePostsTheGisNoticesAndSwapSendsTheKeys) {
  // In this sequence only the step to layout 2 posts the grid track notice, while each step posts
  // exactly one highlight notice.
  const struct {
    int key;
    bool gridTrackClosed;
  } steps[] = {{3, false}, {2, true}, {0, false}, {1, false}};
  for (const auto& s : steps) {
    page.notices.clear();
    page.SendMessage(kLayoutChosen, static_cast<WPARAM>(s.key), 0);
    PumpLive();
    EXPECT_EQ(page.GetLayoutKey(), s.key);
    EXPECT_EQ(page.Grid().GetLayoutKey(), s.key);
    int closed = 0, all = 0;
    for (const PageMessage& m : page.notices) {
      // Both kinds of notice must carry the new layout key in wParam.
      EXPECT_EQ(m.wParam, static_cast<WPARAM>(s.key));
      closed += m.message == CPlayRealMainWnd::kGridTrackClosed;
      all += m.message == WM_GIS_HIGHLIGHT_ALL;
    }
    EXPECT_EQ(closed, s.gridTrackClosed ? 1 : 0) << s.key;
    EXPECT_EQ(all, 1) << s.key;
  }
  page.SendMessage(WM_CELLS_SWAPPED, 2, 5);
  // The swap is sent to the worker as the two cells' keys, 202 and 205, not as cell numbers.
  EXPECT_TRUE(WaitWorkerLog("Cmd 30 PLAY_CMD_SWAP_WND (4 bytes) first=202 second=205"));
}

TEST_F(PlayRealMainWndTest, FourPlayingCellsArePictured) {
  // All four starts are issued before any result is awaited, so they are under way together. An
  // ASSERT inside the lambda leaves only the lambda, not the test.
  auto startAll = [&] {
    for (int i = 0; i < 4; ++i) {
      char code[32];
      std::snprintf(code, sizeof code, "live-four-%d", i);
      ASSERT_EQ(page.Fun_PlayRealStart(Camera(code), i), 1);
    }
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(WaitStatus(i, "")) << i;
  };
  startAll();
  // The worker of the live road tells each video window that it draws there
  // (the test-picture worker does not); started again, the cells keep what
  // the worker draws.
  for (int i = 0; i < 4; ++i) {
    int32_t drawing = 1;
    COPYDATASTRUCT cds{11, sizeof drawing, &drawing};
    // WM_COPYDATA has to be sent, not posted, because it points at the local variable, which must
    // stay alive until the window has read it.
    page.Grid().GetCell(i)->VideoWnd().SendMessage(WM_COPYDATA, 0, LPARAM(&cds));
  }
  startAll();
  // The worker draws its test picture (colour bars) into every cell.
  const std::string png = ArtifactPath("live_page_four_cells.png");
  RECT hostRect;
  host->GetWindowRect(&hostRect);
  // Takes a fresh picture on each try, since the worker draws in its own time, and succeeds only
  // when all four cells show the bars at once.
  auto barsInEveryCell = [&] {
    SaveWindowPng(host->GetSafeHwnd(), png.c_str());
    for (int i = 0; i < 4; ++i) {
      RECT r;
      page.Grid().GetCell(i)->VideoWnd().GetWindowRect(&r);
      // Window rectangles are in screen coordinates, so the host's corner is subtracted to get a
      // position in its picture. A cell at 300 in a host at 100 is sampled at x 220.
      const int x = r.left - hostRect.left + 20, y = r.top - hostRect.top + (r.bottom - r.top) * 2 / 3;
      if (PngPixel(png, x, y) != RGB(192, 192, 192)) return false;
    }
    return true;
  };
  EXPECT_TRUE(PumpAfxUntil(barsInEveryCell, kWorkerAnswerMs));
  // Cell -1 stops every cell with one call.
  page.StopPlayReal(-1, true);
  PumpLive();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(page.Grid().IsCellPlaying(i)) << i;
}

TEST_F(PlayRealMainWndTest, SnapshotsAndClipsComeBackAsFilesAndShortClipsAreRefused) {
  const std::string pictures = (TestRoot() / "pictures").string(), clips = (TestRoot() / "clips").string();
  std::filesystem::create_directories(pictures);
  std::filesystem::create_directories(clips);
  // The worker and the client each hold their own snapshot settings. The worker's file is written
  // before the command that announces the change, which carries no data itself; the client's copy
  // is set separately below.
  SharedWorker().WriteSnapConfig(pictures, clips);
  CWorkProcessMgr::GetInstance()->SendCmd(1, WORK_CMD_CONFIG_CHANGED, nullptr, 0);
  SNAP_CONFIG_INFO config;
  codepage::CopyField(config.pictureFolder, pictures);
  codepage::CopyField(config.recordFolder, clips);
  CClientConfigMgr::GetInstance()->SetSnapConfig(config);

  // An idle cell takes no picture: neither from the bar nor from a launch request.
  page.SendMessage(WM_LIVE_BAR_COMMAND, 1, 1);
  SNAPSHOT_PARAM request;
  request.windowKey = 1;
  page.Fun_OnSnapBtnClick(request);
  EXPECT_EQ(Status(1), "窗口1抓图，该窗口未播放");
  CLIP_RECORD_PARAM clipRequest;
  clipRequest.windowKey = 1;
  page.Fun_OnRecordBtnClick(clipRequest);
  EXPECT_EQ(Status(1), "窗口1录像，该窗口未播放");

  ASSERT_EQ(page.Fun_PlayRealStart(Camera("live-snap-1"), 0), 1);
  ASSERT_TRUE(WaitStatus(0, ""));
  page.SendMessage(WM_LIVE_BAR_COMMAND, 1, 0);
  ASSERT_TRUE(PumpAfxUntil([&] { return !host->files.empty(); }, 15000));
  EXPECT_EQ(host->files[0].clipFlag, 0);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(host->files[0].folder) / codepage::GbkToUtf8(host->files[0].fileName)))
      << host->files[0].folder << " | " << host->files[0].fileName;
  // Exactly one snapshot in the log also shows that the two requests for the idle cell 1 sent
  // none.
  EXPECT_EQ(CountInWorkerLog("Cmd 18 PLAY_CMD_SNAPSHOT"), 1);

  // The test clock makes the five second limit exact, so 4999 and 5000 ms can be told apart
  // without waiting.
  TestClock_Enable(100000);
  page.SendMessage(WM_LIVE_BAR_COMMAND, 2, 0);
  EXPECT_EQ(page.Grid().GetCellRecordState(0), 1);
  TestClock_Advance(4999);
  BoxAnswer box;
  AnswerNextBox(&box);
  // The stop is posted because the refusal opens a message box. Sending it would hold the test
  // inside the box before it reaches the pump below.
  page.PostMessage(WM_LIVE_BAR_COMMAND, 3, 0);
  host->PostMessage(CFileHost::kAdvanceClock, 10, 0);  // lets the box's answer come once the box is up
  ASSERT_TRUE(PumpAfxUntil([&] { return box.shown && ScriptDone(); }));
  EXPECT_EQ(codepage::GbkToUtf8(box.text), "抓录时间不能小于5秒");
  // A refused stop leaves the recording on, so the cell can still be stopped later.
  EXPECT_EQ(page.Grid().GetCellRecordState(0), 1);
  // A new start, and its stop exactly 5000 ms later goes out.
  page.SendMessage(WM_LIVE_BAR_COMMAND, 2, 0);
  TestClock_Advance(5000);
  page.SendMessage(WM_LIVE_BAR_COMMAND, 3, 0);
  TestClock_Disable();
  EXPECT_EQ(page.Grid().GetCellRecordState(0), 0);
  // The second file is the clip; the snapshot above was the first.
  ASSERT_TRUE(PumpAfxUntil([&] { return host->files.size() == 2; }, 15000));
  EXPECT_EQ(host->files[1].clipFlag, 1);
  EXPECT_EQ(CountInWorkerLog("Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=200 action=1"), 1);
  // Action 0 starts and action 1 stops: two starts but one stop, as the stop after 4999 ms never
  // reached the worker.
  EXPECT_EQ(CountInWorkerLog("Cmd 19 PLAY_CMD_CLIP_RECORD (532 bytes) key=200 action=0"), 2);
}

TEST_F(PlayRealMainWndTest, FullScreenCoversTheMonitorAndEscLeavesAfterTheGuard) {
  TestClock_Enable(50000);
  POINT cursor{0, 0};
  // The monitor is looked up from the cursor's position, and the page is expected to cover that
  // same one.
  GetCursorPos(&cursor);
  RECT monitor{};
  GetMonitorRect(monitor, &cursor);
  page.ProcHotKey(7, 0);
  ASSERT_EQ(page.IsFullScreen(), 1);
  // Full screen moves the page into another parent window, and leaving must give it back to the
  // host.
  HWND fullHost = ::GetParent(page.GetSafeHwnd());
  EXPECT_NE(fullHost, host->GetSafeHwnd());
  RECT r;
  page.GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, monitor.right - monitor.left);
  EXPECT_EQ(r.bottom - r.top, monitor.bottom - monitor.top);
  // The advances add up: Esc is swallowed 499 ms after entering, and leaves at 1099 ms once the
  // second row has moved the clock.
  const struct {
    DWORD advance;
    WPARAM key;
    int fullScreenAfter;
  } keys[] = {
      {499, VK_ESCAPE, 1},  // within the guard: swallowed
      {600, 'A', 1},        // other keys pass
      {0, VK_ESCAPE, 0},    // outside the guard: leaves
  };
  for (const auto& k : keys) {
    TestClock_Advance(k.advance);
    page.Grid().PostMessage(WM_KEYDOWN, k.key, 0);
    PumpLive();
    EXPECT_EQ(page.IsFullScreen(), k.fullScreenAfter) << k.key << " +" << k.advance;
  }
  EXPECT_EQ(::GetParent(page.GetSafeHwnd()), host->GetSafeHwnd());
  page.GetWindowRect(&r);
  RECT hostRect;
  host->GetWindowRect(&hostRect);
  EXPECT_EQ(r.left, hostRect.left);
  // The page returns to the width it had in the host, not to the monitor's.
  EXPECT_EQ(r.right - r.left, 644);
  EXPECT_TRUE(host->Of(kReinitMainUI).empty());
  // Embedded, leaving full screen re-initialises the saved parent.
  SetEmbeddedMode(1);
  // Each toggle is preceded by a second on the clock, which keeps it clear of the guard time.
  TestClock_Advance(1000);
  page.ToggleFullScreen();
  TestClock_Advance(1000);
  page.ToggleFullScreen();
  // The embedded mode is shared state, so it is switched back before the checks.
  SetEmbeddedMode(0);
  TestClock_Disable();
  // One notice for the whole test: entering full screen sends none, and neither did leaving it
  // while not embedded.
  EXPECT_EQ(host->Of(kReinitMainUI).size(), 1u);
}

TEST_F(PlayRealMainWndTest, EveryBarCodeReachesTheWorkerWithItsRecord) {
  ASSERT_EQ(page.Fun_PlayRealStart(Camera("live-bar-1"), 0), 1);
  ASSERT_TRUE(WaitStatus(0, ""));
  char instantStart[120], instantStop[120], impact[120];
  // These lines contain window handles, which differ from run to run, so they can only be built
  // once the windows exist.
  std::snprintf(instantStart, sizeof instantStart, "PLAY_CMD_INSTANT_PLAYBACK (28 bytes) key=200 start=1 result=%u video=%u",
                page.GetSafeHwnd(), page.Grid().GetCell(0)->VideoWnd().GetSafeHwnd());
  std::snprintf(instantStop, sizeof instantStop, "PLAY_CMD_INSTANT_PLAYBACK (28 bytes) key=200 start=0 result=%u",
                page.GetSafeHwnd());
  std::snprintf(impact, sizeof impact, "PLAY_CMD_ADD_IMPACT (40 bytes) key=200 main=%u code=live-bar-1",
                host->GetSafeHwnd());
  // The order matters for instant playback: 11 starts it, 14 to 17 act on it and 12 ends it. Code
  // 26 sends a complete start record again.
  const struct {
    int code;
    std::string line;
  } codes[] = {
      {6, "PLAY_CMD_DIGITAL_ZOOM (28 bytes) key=200 mode=0 "},
      {7, "PLAY_CMD_DIGITAL_ZOOM (28 bytes) key=200 mode=1 "},
      {8, "PLAY_CMD_ZOOM3D (28 bytes) key=200 mode=0 "},
      {9, "PLAY_CMD_ZOOM3D (28 bytes) key=200 mode=1 "},
      {11, instantStart},
      {14, "PLAY_CMD_INSTANT_PAUSE (8 bytes) key=200 value=1"},
      {15, "PLAY_CMD_INSTANT_PAUSE (8 bytes) key=200 value=0"},
      {16, "PLAY_CMD_FRAME_STEP (16 bytes)"},
      {17, "PLAY_CMD_FRAME_STEP (16 bytes)"},
      {12, instantStop},
      {25, impact},
      {26, "PLAY_CMD_REALPLAY_START (1956 bytes) key=200 kind=1"},
  };
  for (const auto& c : codes) {
    // The same text may already be in the log, and both frame steps share one line, so each code
    // must add exactly one to the count before the next is posted.
    const int before = CountInWorkerLog(c.line);
    page.PostMessage(WM_LIVE_BAR_COMMAND, static_cast<WPARAM>(c.code), 0);
    EXPECT_TRUE(SharedWorker().PumpUntil([&] { return CountInWorkerLog(c.line) == before + 1; }, 15000)) << c.code;
  }
  // 3D on needs the PTZ right and says so through the main dialog's notice; off needs none.
  SetVersionTag("DOLVEX1.0");
  CTaskInfoMgr::GetInstance()->SetPrivilege("live-bar-1", "quelt_010100");
  std::vector<std::string> errors;
  page.SetErrorNotify([&](const std::string& text) { errors.push_back(codepage::GbkToUtf8(text)); });
  const int on = CountInWorkerLog("PLAY_CMD_ZOOM3D (28 bytes) key=200 mode=0 ");
  const int off = CountInWorkerLog("PLAY_CMD_ZOOM3D (28 bytes) key=200 mode=1 ");
  page.SendMessage(WM_LIVE_BAR_COMMAND, 8, 0);
  page.SendMessage(WM_LIVE_BAR_COMMAND, 9, 0);
  EXPECT_TRUE(SharedWorker().PumpUntil(
      [&] { return CountInWorkerLog("PLAY_CMD_ZOOM3D (28 bytes) key=200 mode=1 ") == off + 1; }, 15000));
  // The off record sent afterwards has arrived, so an unchanged count proves that the on command
  // was stopped by the missing right.
  EXPECT_EQ(CountInWorkerLog("PLAY_CMD_ZOOM3D (28 bytes) key=200 mode=0 "), on);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "\n\n错误:没有监控点(南门)的云台控制权限");
}

TEST_F(PlayRealMainWndTest, ATalkStartStopsTheOtherTalkingCellFirst) {
  ASSERT_EQ(page.Fun_PlayRealStart(Camera("live-talk-0"), 0), 1);
  ASSERT_EQ(page.Fun_PlayRealStart(Camera("live-talk-1"), 1), 1);
  ASSERT_TRUE(WaitStatus(1, ""));
  page.SendMessage(WM_LIVE_BAR_COMMAND, 27, 0);
  EXPECT_TRUE(page.Grid().IsCellTalking(0));
  // Only one cell may talk at a time, so this start ends the talk of cell 0 without a click there.
  page.SendMessage(WM_LIVE_BAR_COMMAND, 27, 1);
  EXPECT_FALSE(page.Grid().IsCellTalking(0));
  EXPECT_TRUE(page.Grid().IsCellTalking(1));
  page.SendMessage(WM_LIVE_BAR_COMMAND, 28, 1);
  EXPECT_FALSE(page.Grid().IsCellTalking(1));
  // The worker's log keeps the order: start 0, stop 0 (a bare record), start 1, stop 1.
  const char* prefix = "PLAY_CMD_VOICE_TALK (436 bytes) ";
  char order[4][80];
  std::snprintf(order[0], sizeof order[0], "%skey=200 main=%u action=0", prefix, host->GetSafeHwnd());
  // The stop forced by the other cell carries main=0, while the stop the user asks for, in the
  // last line, carries the host's handle.
  std::snprintf(order[1], sizeof order[1], "%skey=200 main=0 action=1", prefix);
  std::snprintf(order[2], sizeof order[2], "%skey=201 main=%u action=0", prefix, host->GetSafeHwnd());
  std::snprintf(order[3], sizeof order[3], "%skey=201 main=%u action=1", prefix, host->GetSafeHwnd());
  // Once the last line is there the log can be read a single time, as the three others must come
  // before it.
  ASSERT_TRUE(WaitWorkerLog(order[3]));
  const std::string log = ReadWorkerLog();
  size_t at = 0;
  for (const char* line : order) {
    // Each search begins where the previous line was found, so a line that is present but too
    // early counts as missing.
    at = log.find(line, at);
    EXPECT_NE(at, std::string::npos) << line;
    // After a miss there is no position to go on from, and the remaining lines would only fail as
    // well.
    if (at == std::string::npos) break;
  }
}

// wembar takes the server port, while vms takes the https port when one is set and otherwise the
// HTTP port. Both an empty value and -1 count as not set.
TEST(LiveStreamServiceTest, TheServiceTypeChoosesKindPortAndHttpsFlag) {
  const struct {
    const char* type;
    const char* https;
    int result, kind, port, flag;
  } cases[] = {
      {"wembar", "", 1, 1, 7000, 0},
      {"vms", "-1", 1, 0, 80, 0},
      {"vms", "", 1, 0, 80, 0},  // no extension: the HTTP port, never port 0 with https
      {"vms", "443", 1, 0, 443, 1},
      {"ketmo", "443", 0, -5, 0, 0},
  };
  for (const auto& c : cases) {
    app_server_s server{};
    std::snprintf(server.appTypeCode, sizeof server.appTypeCode, "%s", c.type);
    std::snprintf(server.https, sizeof server.https, "%s", c.https);
    std::snprintf(server.ip, sizeof server.ip, "10.0.0.9");
    std::snprintf(server.serverPort, sizeof server.serverPort, "7000");
    std::snprintf(server.httpPort, sizeof server.httpPort, "80");
    std::snprintf(server.domainCode, sizeof server.domainCode, "d1");
    STREAM_SERVICE_INFO service;
    // No accepted row expects -5, so a call that succeeds without setting the kind is caught.
    int32_t kind = -5;
    ASSERT_EQ(StreamServiceOf(server, service, kind), c.result) << c.type << c.https;
    // For a refused type only the return value is checked, because the service record is not meant
    // to be used then.
    if (!c.result) continue;
    EXPECT_EQ(kind, c.kind) << c.type;
    EXPECT_EQ(service.port, c.port) << c.type << c.https;
    EXPECT_EQ(service.httpsFlag, c.flag) << c.type << c.https;
    EXPECT_EQ(service.address, "10.0.0.9");
    EXPECT_EQ(service.domainCode, "d1");
  }
}

}  // namespace
