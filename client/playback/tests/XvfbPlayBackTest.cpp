// The playback page on a real X server: xdotool's pointer double-clicks the
// time bar and presses the buttons of a cell's bar and of the toolbar as a
// person would, and the worker receives the seek and the pauses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "XServer.h"
#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "core/TaskInfoMgr.h"
#include "playback/CPlayBackMainWnd.h"
#include "solvind32/Solvind32.h"

namespace {

constexpr uint32_t kBegin = 1766714400;

// The screen point at the middle of a skin control of a window's form.
POINT ControlCentre(HWND wnd, const char* name) {
  CSkinCtrl* ctrl = SkinForm_FindControl(SkinForm_FromWindow(wnd), SKIN_FIND_CONTROL, name, true);
  RECT r{};
  SkinCtrl_GetRect(ctrl, &r);
  POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(wnd, &pt);
  return pt;
}

TEST(XvfbPlayBackTest, TheTimeBarAndTheButtonsReachTheWorker) {
  if (!XServer::Installed()) GTEST_SKIP() << "no Xvfb";
  XServer x;
  ASSERT_TRUE(x.Start());
  setenv("DISPLAY", x.Name().c_str(), 1);
  SharedWorker();
  OpenLiveSkin();
  CLaunchPlatformLock().Data().previousVersionTag = "KETMO1.X";
  CTestPage host;
  ASSERT_TRUE(host.CreatePage(20, 20, 900, 640));
  CPlayBackMainWnd page;
  ASSERT_NE(page.CreatePage(host.GetSafeHwnd(), 1, "PlayBack"), 0);
  page.MoveWindow(0, 0, 900, 640);
  page.ShowWindow(SW_SHOW);
  Display* dpy = XOpenDisplay(x.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(PumpAfxUntil([&] { return FindMapped(dpy, "LivePage") != 0; }, 20000));
  XCloseDisplay(dpy);
  // The grid and the time bar come back 100 ms after the page is shown.
  ASSERT_TRUE(PumpAfxUntil(
      [&] { return IsWindowVisible(page.Grid().GetSafeHwnd()) && IsWindowVisible(page.TimeBar().GetSafeHwnd()); },
      5000));

  TASK_BEGIN_INFO camera;
  camera.valid = 1;
  std::snprintf(camera.indexCode, sizeof camera.indexCode, "pb-x11");
  std::snprintf(camera.decoderTag, sizeof camera.decoderTag, "std264");
  std::memcpy(camera.platformAddress, "10.1.2.3", 8);
  camera.platformPort = 8080;
  ASSERT_EQ(page.Fun_PlayBackStart(camera, kBegin, kBegin + 3600, 0, 0), 1);
  ASSERT_TRUE(PumpAfxUntil([&] { return page.Model().Cell(0).state == 2; }, 15000));
  RedrawWindow(page.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

  // A double click on track 0 seeks the cell to the time under the pointer.
  const TimeBarModel& bar = page.TimeBar().Model();
  const uint32_t target = kBegin + 1200;
  POINT onTrack{bar.TimeToX(target), 35 + 7};
  page.TimeBar().ClientToScreen(&onTrack);
  const std::string seek = "Cmd 3 PLAY_CMD_PLAYBACK_SEEK (12 bytes) key=100 value=";
  const int seeks = CountInWorkerLog(seek);
  ASSERT_TRUE(XdoTool(xdo::Then(xdo::MoveTo(onTrack), xdo::Click("1", 2))));
  ASSERT_TRUE(PumpAfxUntil([&] { return CountInWorkerLog(seek) > seeks; }, 10000));
  const std::string log = ReadWorkerLog();
  const size_t at = log.rfind(seek);
  const long value = std::strtol(log.c_str() + at + seek.size(), nullptr, 10);
  EXPECT_NEAR(static_cast<double>(value), target, bar.GetVisibleSpan() / 100.0);
  EXPECT_NE(log.find(" mode=2", at), std::string::npos);

  // The cell bar's pause button pauses the cell; the toolbar's play box
  // then resumes every cell.
  HWND cellBar = page.Grid().GetCell(0)->PlaybackBar()->Wnd()->GetSafeHwnd();
  ASSERT_TRUE(XdoTool(xdo::ClickAt(ControlCentre(cellBar, "PBCtrlBarPause"))));
  EXPECT_TRUE(WaitWorkerLog("Cmd 5 PLAY_CMD_PLAYBACK_PAUSE (8 bytes) key=100 value=1"));
  ASSERT_TRUE(PumpAfxUntil([&] { return page.Model().Cell(0).state == 4; }, 5000));
  ASSERT_TRUE(XdoTool(xdo::ClickAt(ControlCentre(page.GetSafeHwnd(), "CheckBoxPlay"))));
  EXPECT_TRUE(WaitWorkerLog("Cmd 5 PLAY_CMD_PLAYBACK_PAUSE (8 bytes) key=-1 value=0"));
  EXPECT_TRUE(PumpAfxUntil([&] { return page.Model().Cell(0).state == 2; }, 5000));
  SaveArtifact(host.GetSafeHwnd(), "playback_page_x11");
  page.StopPlayBack(-1, 1);
  PumpLive();
  page.DestroyPage();
}

}  // namespace
