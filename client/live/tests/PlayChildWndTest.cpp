// Play cells inside a real grid: the bar band, the camera record, the
// video's placement and the worker commands of the video's gestures, read
// back from the real worker's command log.
#include <gtest/gtest.h>

#include <cstdio>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "core/LaunchPlatformData.h"
#include "core/TaskInfoMgr.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultMsg.h"
#include "live/LiveMessages.h"
#include "winapi/Input.h"

namespace {

// Takes seven numbers for any format. The two formats used with it have six conversions, and
// printf functions ignore surplus arguments, so the callers end with a 0 that is not printed.
std::string Line(const char* format, int a, int b, int c, int d, int e, int f, int g) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b, c, d, e, f, g);
  return text;
}

// Page and grid are built by Build and not by SetUp, because each test needs its own size and one
// test builds several times. The cell pointer is borrowed from the grid and is dead once the grid
// is reset.
class PlayChildWndTest : public ::testing::Test {
 protected:
  // A grid of one window gives its cell the grid's client size less 4.
  void Build(int cellWidth, int cellHeight) {
    page = std::make_unique<CTestPage>();
    grid = std::make_unique<CPlayMultiWnd>();
    // The 4 extra pixels make up for the frame: a cell of 400 by 328 needs a page and a grid of
    // 404 by 332.
    ASSERT_TRUE(page->CreatePage(60, 40, cellWidth + 4, cellHeight + 4));
    RECT r{0, 0, cellWidth + 4, cellHeight + 4};
    ASSERT_TRUE(grid->Create(nullptr, "PlayMultiWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, page.get(), 1));
    grid->SetArrangeMode(0);
    PumpLive();
    cell = grid->GetCell(0);
  }
  void SetUp() override { SharedWorker(); }
  // The grid goes first because its window is a child of the page's. The application type is
  // shared by the whole process and is cleared so that the next test does not inherit it.
  void TearDown() override {
    grid.reset();
    page.reset();
    CLaunchPlatformLock().Data().appType.clear();
  }
  // Turns the video's screen rectangle into the cell's client coordinates, so a top of 0 means no
  // bar and a top of 28 means the video starts right under the bar.
  RECT VideoRect() {
    RECT r;
    cell->VideoWnd().GetWindowRect(&r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    cell->ScreenToClient(&tl);
    cell->ScreenToClient(&br);
    return RECT{tl.x, tl.y, br.x, br.y};
  }
  // The impact flag is set for each camera, so where the bar's button 11 is off, the cause is not
  // the camera record.
  TASK_BEGIN_INFO Camera(const char* code, const char* name) {
    TASK_BEGIN_INFO rec;
    std::snprintf(rec.indexCode, sizeof rec.indexCode, "%s", code);
    std::snprintf(rec.cameraName, sizeof rec.cameraName, "%s", name);
    rec.impactFlag = 1;
    return rec;
  }

  // A member's constructor runs before SetUp, so the skin and the colour table are open before
  // Build creates a grid.
  struct Skin {
    Skin() { OpenLiveSkin(); }
  } skin;
  std::unique_ptr<CTestPage> page;
  std::unique_ptr<CPlayMultiWnd> grid;
  CPlayChildWnd* cell = nullptr;
};

TEST_F(PlayChildWndTest, PlayingPutsTheBarAboveTheVideo) {
  Build(400, 328);
  CWnd* bar = cell->CurrentBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->IsWindowVisible());
  EXPECT_EQ(VideoRect().top, 0);
  grid->SetCellInfo(0, Camera("cam-1", "Gate"));
  // Playing shows the bar and takes its 28 pixels from the video: of a cell 328 high the video
  // keeps 28 to 328, which is 300.
  grid->SetCellPlaying(0, 1, 0);
  PumpLive();
  EXPECT_TRUE(bar->IsWindowVisible());
  RECT b;
  bar->GetClientRect(&b);
  EXPECT_EQ(b.bottom, 28);
  EXPECT_EQ(b.right, 400);
  EXPECT_EQ(VideoRect().top, 28);
  EXPECT_EQ(VideoRect().bottom, 328);
  EXPECT_EQ(cell->VideoWnd().IsObscured(), 0);  // the bar only borders the video
  EXPECT_EQ(cell->LiveBar()->GetButtonFlag(11), 1);
  grid->SetCellText(0, "playing");
  RedrawWindow(page->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpLive();
  ASSERT_TRUE(SaveWindowPng(page->GetSafeHwnd(), ArtifactPath("play_cell_live_playing.png").c_str()));
  // Stopping undoes more than the layout: the record's camera code and the video's title are
  // emptied, the bar is hidden, and the video gets the full height back.
  grid->SetCellPlaying(0, 0, 0);
  TASK_BEGIN_INFO out;
  grid->GetCellInfo(0, out);
  EXPECT_STREQ(out.indexCode, "");
  EXPECT_STREQ(cell->VideoWnd().GetTitle(), "");
  EXPECT_FALSE(bar->IsWindowVisible());
  EXPECT_EQ(VideoRect().top, 0);
}

TEST_F(PlayChildWndTest, PelmoraCellsGetNeitherGridTrackNorWallNorImpact) {
  Build(400, 328);
  // The type is set before the record and the playing state, so that the bar's buttons are worked
  // out for this platform. Button 11 is on for an ordinary cell with the same impact flag and has
  // to be off here.
  CLaunchPlatformLock().Data().appType = "pelmora";
  grid->SetCellInfo(0, Camera("cam-2", "Yard"));
  grid->SetCellPlaying(0, 1, 0);
  for (int f : {9, 10, 11}) EXPECT_EQ(cell->LiveBar()->GetButtonFlag(f), 0) << f;
  for (int f : {0, 1, 2, 3, 4, 5, 6, 12, 13}) EXPECT_EQ(cell->LiveBar()->GetButtonFlag(f), 1) << f;
  EXPECT_EQ(cell->LiveBar()->GetButtonFlag(7), 0);
}

struct AdaptCase {
  int cellWidth, cellHeight, playing, pictureWidth, pictureHeight;
  RECT expected;
};

TEST_F(PlayChildWndTest, KeepingTheAspectRatioPlacesTheVideo) {
  // The first picture has 400 by 300 under the bar: 300 * 704 / 576 gives 366 wide, and (400 -
  // 366) / 2 = 17 on the left. The second has no bar: 400 * 1080 / 1920 gives 225 high, and (400 -
  // 225) / 2 rounds down to 87 at the top.
  const AdaptCase cases[] = {
      {400, 328, 1, 704, 576, {17, 28, 383, 328}},
      {400, 400, 0, 1920, 1080, {0, 87, 400, 312}},
  };
  for (const AdaptCase& c : cases) {
    Build(c.cellWidth, c.cellHeight);
    grid->SetAdaptWnd(0);
    if (c.playing) grid->SetCellPlaying(0, 1, 0);
    cell->VideoWnd().SendMessage(WM_VIDEO_SIZE, WPARAM(c.pictureWidth), c.pictureHeight);
    PumpLive();
    RECT r = VideoRect();
    EXPECT_EQ(r.left, c.expected.left) << c.pictureWidth;
    EXPECT_EQ(r.top, c.expected.top) << c.pictureWidth;
    EXPECT_EQ(r.right, c.expected.right) << c.pictureWidth;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.pictureWidth;
    // Build replaces the page before the grid, which would destroy the old page under a living
    // grid. TearDown takes them down in the right order, and the framework's own call at the end
    // finds both pointers empty.
    TearDown();
  }
}

TEST_F(PlayChildWndTest, DigitalZoomGesturesReachTheWorker) {
  // Less the 28 pixel bar, the video is 320 by 240, which is the size the worker's log lines must
  // show.
  Build(320, 268);
  grid->SetCellPlaying(0, 1, 0);
  cell->PostMessage(WM_LIVE_BAR_COMMAND, 6, 0);
  PumpLive();
  ASSERT_TRUE(cell->VideoWnd().IsDigitalZoomMode());
  HWND video = cell->VideoWnd().GetSafeHwnd();
  PostMessageA(video, WM_LBUTTONDOWN, MK_LBUTTON, MakePair(10, 20));
  PostMessageA(video, WM_LBUTTONUP, 0, MakePair(30, 40));
  PumpLive();
  const char* format = "Cmd 21 PLAY_CMD_DIGITAL_ZOOM (28 bytes) key=%d mode=%d at=%d,%d size=%dx%d";
  // Key 200 belongs to cell 0. The press is logged as mode 2 and the release as mode 3, each with
  // its own point in the video's pixels and the window size to scale it by.
  EXPECT_TRUE(WaitWorkerLog(Line(format, 200, 2, 10, 20, 320, 240, 0)));
  EXPECT_TRUE(WaitWorkerLog(Line(format, 200, 3, 30, 40, 320, 240, 0)));
  // Turning 3D positioning on ends digital zoom, and wheel turns then do nothing.
  cell->PostMessage(WM_LIVE_BAR_COMMAND, 8, 0);
  PumpLive();
  EXPECT_FALSE(cell->VideoWnd().IsDigitalZoomMode());
  EXPECT_TRUE(cell->VideoWnd().Is3DZoomMode());
  // Just the low byte of the field is compared, so the check says nothing about the higher bits.
  EXPECT_EQ(cell->GetSelectInfo()->zoom3D & 0xFF, 1u);
}

TEST_F(PlayChildWndTest, ThreeDPositioningScalesAndClampsToTheWindow) {
  Build(320, 268);
  grid->SetCellPlaying(0, 1, 0);
  cell->PostMessage(WM_LIVE_BAR_COMMAND, 8, 0);
  PumpLive();
  HWND video = cell->VideoWnd().GetSafeHwnd();
  PostMessageA(video, WM_LBUTTONDOWN, MK_LBUTTON, MakePair(0, 0));
  PostMessageA(video, WM_LBUTTONUP, 0, MakePair(320, 240));
  PumpLive();
  const char* format = "Cmd 22 PLAY_CMD_ZOOM3D (28 bytes) key=%d mode=%d from=%d,%d to=%d,%d";
  // Points are scaled to 0 to 255 in both directions: 320 * 255 / 320 and 240 * 255 / 240 both
  // give 255. One command carries both ends of the drag.
  EXPECT_TRUE(WaitWorkerLog(Line(format, 200, 3, 0, 0, 255, 255, 0)));
  // A captured drag that ends past the window's edges stays inside it.
  PostMessageA(video, WM_LBUTTONDOWN, MK_LBUTTON, MakePair(160, 120));
  PostMessageA(video, WM_LBUTTONUP, 0, MakePair(-30, 900));
  PumpLive();
  // The start, 160 of 320 and 120 of 240, is 127.5 and is cut to 127. The end is clamped before
  // scaling: -30 becomes 0, and 900 becomes 240, so 255. The -30 must be read as a signed 16-bit
  // value; unsigned it would be 65506 and end at the right edge.
  EXPECT_TRUE(WaitWorkerLog(Line(format, 200, 3, 127, 127, 0, 255, 0)));
}

TEST_F(PlayChildWndTest, OverlayArrowSendsOnePressAndOneRelease) {
  Build(400, 328);
  grid->SetCellInfo(0, Camera("cam-ptz", "Dome"));
  grid->SetCellPlaying(0, 1, 0);
  cell->PostMessage(WM_LIVE_BAR_COMMAND, 4, 0);
  PumpLive();
  CPTZButton* up = cell->VideoWnd().GetPTZButton(4);
  ASSERT_NE(up, nullptr);
  ASSERT_TRUE(up->IsWindowVisible());
  EXPECT_EQ(up->GetCode(), 21);
  RedrawWindow(page->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpLive();
  ASSERT_TRUE(SaveWindowPng(page->GetSafeHwnd(), ArtifactPath("play_cell_ptz_buttons.png").c_str()));
  RECT r;
  up->GetWindowRect(&r);
  const std::string press = "Cmd 23 PLAY_CMD_PTZ (284 bytes) key=200 command=21 action=0";
  const std::string release = "Cmd 23 PLAY_CMD_PTZ (284 bytes) key=200 command=21 action=1";
  // The worker and its log are shared by the tests, so these lines may already be there. The
  // counts are compared with their values before the gesture and not with 1.
  int pressesBefore = CountInWorkerLog(press), releasesBefore = CountInWorkerLog(release);
  InjectMouseInput(WM_MOUSEMOVE, r.left + 8, r.top + 8);
  InjectMouseInput(WM_LBUTTONDOWN, r.left + 8, r.top + 8);
  // Moving while the button is held must not repeat the press command, which the count of exactly
  // one more press checks.
  for (int i = 0; i < 5; ++i) InjectMouseInput(WM_MOUSEMOVE, r.left + 8 + i, r.top + 8);
  PumpLive();
  EXPECT_TRUE(up->IsHovered());
  // Hovered, the button fills with colour 16; left again, with colour 15.
  auto corner = [&] {
    RedrawWindow(up->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const std::string png = ArtifactPath("ptz_button.png");
    SaveWindowPng(page->GetSafeHwnd(), png.c_str());
    POINT pt{r.left, r.top};
    page->ScreenToClient(&pt);
    return PngPixel(png, pt.x, pt.y);
  };
  EXPECT_EQ(corner(), CColorMgr::GetInstance()->GetColor(16));
  InjectMouseInput(WM_LBUTTONUP, r.left + 8, r.top + 8);
  PumpLive();
  EXPECT_TRUE(WaitWorkerLog(release));
  EXPECT_EQ(CountInWorkerLog(press), pressesBefore + 1);
  EXPECT_EQ(CountInWorkerLog(release), releasesBefore + 1);
  InjectMouseInput(WM_MOUSEMOVE, r.left + 100, r.top + 100);
  // The button learns that the mouse has left some time after the move, so the test pumps until
  // the hover state is gone before it reads the colour.
  EXPECT_TRUE(PumpAfxUntil([&] { return !up->IsHovered(); }));
  EXPECT_EQ(corner(), CColorMgr::GetInstance()->GetColor(15));
}

TEST_F(PlayChildWndTest, APressWithoutPtzPrivilegeIsToldAndOnlyTheStopIsSent) {
  Build(400, 328);
  // This tag is also shared by the process, and TearDown does not clear it, so the test does so in
  // its last line.
  CLaunchPlatformLock().Data().previousVersionTag = "DOLVEX1.0";
  CTaskInfoMgr::GetInstance()->SetPrivilege("cam-nopriv", "quelt_010100");
  grid->SetCellInfo(0, Camera("cam-nopriv", "Lobby"));
  grid->SetCellPlaying(0, 1, 0);
  BoxAnswer answer;
  // The box opens inside the SendMessage below, which would not return without an answer armed
  // beforehand.
  AnswerNextBox(&answer);
  cell->SendMessage(WM_PTZ_BUTTON, 22, 0);
  EXPECT_TRUE(answer.shown);
  EXPECT_NE(answer.text.find("Lobby"), std::string::npos);
  // The stop passes without privilege, so a movement that has already started can still be ended.
  cell->SendMessage(WM_PTZ_BUTTON, 22, 1);
  EXPECT_TRUE(WaitWorkerLog("Cmd 23 PLAY_CMD_PTZ (284 bytes) key=200 command=22 action=1"));
  // This counts over the whole log, so it holds as long as no other test logs a press of command
  // 22 for cell 0 in it.
  EXPECT_EQ(CountInWorkerLog("key=200 command=22 action=0"), 0);
  CLaunchPlatformLock().Data().previousVersionTag.clear();
}

TEST_F(PlayChildWndTest, TimeCorrectionClosedTurnsPauseOffAndTellsThePage) {
  Build(400, 328);
  cell->PostMessage(WM_TIME_CORRECTION_CLOSED, 0, 0);
  PumpLive();
  auto posted = page->Of(WM_PLAYBACK_BAR_COMMAND);
  ASSERT_EQ(posted.size(), 1u);
  // Command 13 with a value of 0 reports to the page that pause is off.
  EXPECT_EQ(posted[0].wParam, 13u);
  EXPECT_EQ(posted[0].lParam, 0);
}

TEST_F(PlayChildWndTest, PtzPanelFlagsLandInTheSelectionRecord) {
  Build(400, 328);
  // Each row names the on flag and the record's field. The loop sends the flag and expects 1, then
  // the next number and expects 0: flag 9 sets the wiper and 10 clears it. Member pointers let one
  // loop check all the fields.
  const struct {
    int which;
    const uint8_t CELL_SELECT_INFO::*field;
  } flags[] = {{1, &CELL_SELECT_INFO::ptzLock},        {3, &CELL_SELECT_INFO::autoScan},
               {5, &CELL_SELECT_INFO::locusRecording}, {7, &CELL_SELECT_INFO::locusPlaying},
               {9, &CELL_SELECT_INFO::wiper},          {11, &CELL_SELECT_INFO::light}};
  for (const auto& f : flags) {
    cell->SendMessage(WM_CELL_PTZ_FLAG, WPARAM(f.which), 0);
    EXPECT_EQ(cell->GetSelectInfo()->*f.field, 1) << f.which;
    cell->SendMessage(WM_CELL_PTZ_FLAG, WPARAM(f.which + 1), 0);
    EXPECT_EQ(cell->GetSelectInfo()->*f.field, 0) << f.which;
  }
  // The speed is read from a function that takes no cell, unlike the flags above, which are kept
  // in the cell's record.
  cell->SendMessage(WM_CELL_PTZ_FLAG, 13, 7);
  EXPECT_EQ(GetLivePtzSpeed(), 7);
  // The page's stop-all resets the record but keeps the cell's window.
  grid->SetCellInfo(0, Camera("cam-sel", "Hall"));
  // The lock is set beforehand so that the 0 expected after the reset shows that it was cleared.
  cell->SendMessage(WM_CELL_PTZ_FLAG, 1, 0);
  grid->SetCellFlag(0, 2);
  grid->SetCellBarState(0, 14, 6, 0);
  CELL_SELECT_INFO* info = grid->GetCellState(0);
  EXPECT_EQ(info->key, -1);
  EXPECT_STREQ(info->indexCode, "");
  EXPECT_EQ(info->ptzLock, 0);
  EXPECT_EQ(info->cascadeLevel, 0);
  EXPECT_EQ(info->cellWnd, cell->GetSafeHwnd());
}

TEST_F(PlayChildWndTest, TheVideoTheWorkerDrawsIsNotPaintedOverUnlessObscured) {
  Build(352, 288);
  CSinglePlayWnd& video = cell->VideoWnd();
  video.SetTitle("Drawn", "");
  // The window paints its title before the worker is started: the stand-in
  // worker draws its picture once, and a paint still pending when that
  // picture arrives (a busy machine runs the worker first) covers it.
  video.UpdateWindow();
  REALPLAY_START_INFO start;
  start.windowKey = 200;
  start.resultWnd = SharedWorker().Wnd();
  start.camera.videoWnd = video.GetSafeHwnd();
  std::snprintf(start.camera.indexCode, sizeof start.camera.indexCode, "cam-draw");
  ASSERT_EQ(CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_REALPLAY_START, &start, sizeof start), 1);
  const std::string png = ArtifactPath("video_window_worker_drawing.png");
  const COLORREF bar = RGB(192, 192, 192), background = CColorMgr::GetInstance()->GetColor(12);
  // The cell starts 2 pixels inside the page, so this reads the point 20, 200 of the video. The
  // cell was never set to playing, so there is no bar to add to the height.
  auto probe = [&] {
    SaveWindowPng(page->GetSafeHwnd(), png.c_str());
    return PngPixel(png, 2 + 20, 2 + 200);
  };
  ASSERT_TRUE(PumpAfxUntil([&] { return probe() == bar; }, kWorkerAnswerMs))
      << "no worker picture in " << kWorkerAnswerMs / 1000 << " s: the pixel is 0x" << std::hex << probe()
      << std::dec << "; the worker's log:\n" << ReadWorkerLog();

  int32_t drawing = 1;
  // The structure points at the variable and does not copy it, so setting drawing to 0 later and
  // sending the same structure again tells the window the opposite.
  COPYDATASTRUCT cds{11, sizeof drawing, &drawing};
  video.SendMessage(WM_COPYDATA, 0, LPARAM(&cds));
  EXPECT_EQ(video.IsWorkerDrawing(), 1);
  // The window is forced to repaint. The worker's grey is still there afterwards, so the window
  // left its area alone while the worker draws.
  RedrawWindow(video.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpLive();
  EXPECT_EQ(probe(), bar);
  SaveWindowPng(page->GetSafeHwnd(), ArtifactPath("video_window_worker_picture_kept.png").c_str());

  // A window over the page obscures the video: the window paints again.
  CTestPage cover;
  // In page coordinates the cover takes 200 to 300 across and 100 to 200 down, clear of the probed
  // point at 22, 202. A change of colour there comes from the video window's own painting and not
  // from the cover.
  ASSERT_TRUE(cover.CreatePage(60 + 200, 40 + 100, 100, 100));
  // The flag changes some time after the cover appears, so it is polled here, and again once the
  // cover is gone.
  ASSERT_TRUE(PumpAfxUntil([&] { return video.IsObscuredFlag() == 1; }));
  RedrawWindow(video.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpLive();
  EXPECT_EQ(probe(), background);
  cover.DestroyWindow();
  ASSERT_TRUE(PumpAfxUntil([&] { return video.IsObscuredFlag() == 0; }));

  // Uncovered, the window showed the worker's last picture again; told the
  // worker no longer draws, it paints itself, and the worker's next picture
  // is what comes over it.
  drawing = 0;
  video.SendMessage(WM_COPYDATA, 0, LPARAM(&cds));
  RedrawWindow(video.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpLive();
  ASSERT_EQ(probe(), background);
  // One start command draws one picture, so a second start is needed to bring the grey back over
  // the window's own background.
  ASSERT_EQ(CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_REALPLAY_START, &start, sizeof start), 1);
  ASSERT_TRUE(PumpAfxUntil([&] { return probe() == bar; }, kWorkerAnswerMs));
  RedrawWindow(video.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpLive();
  // The worker is no longer marked as drawing, so a repaint covers its new picture, unlike the
  // repaint earlier in this test.
  EXPECT_EQ(probe(), background);
}

}  // namespace
