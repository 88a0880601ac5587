// The time bar as a window: painted from the colour table, pressed and
// double-clicked through the window system, its posts seen by a parent.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "LiveTestSupport.h"
#include "playback/CPlayBackTimeBar.h"

namespace {

// The tests run a real bar window inside an owner page that keeps the messages it gets. Input goes
// in with SendMessage, posted results are looked up after Pump, and painting is checked on pixels
// of a PNG of the owner; the bar sits at the page's origin, so bar and picture coordinates agree.
// Times are whole local hours of the current day, with tm_isdst at -1 so that mktime works out
// daylight saving itself.
uint32_t TodayAt(int hour) {
  const time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  tm.tm_hour = hour;
  tm.tm_min = tm.tm_sec = 0;
  tm.tm_isdst = -1;
  return static_cast<uint32_t>(std::mktime(&tm));
}

class TimeBarWindow : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    CColorMgr::GetInstance()->InitColorTable();
    CColorMgr::GetInstance()->SetSkinMode(GetParam());
    ASSERT_TRUE(owner.CreatePage(0, 0, 815, 110));
    // The width of 815 px is a 15 px label column and 800 px of track, which puts the centre line
    // at x 415. The height of 95 px is a 35 px ruler and four 15 px rows.
    ASSERT_TRUE(bar.CreateBar(&owner, RECT{0, 0, 815, 95}, 1001));
    CSkinTestDriver::Pump();
  }
  void TearDown() override {
    bar.DestroyWindow();
    owner.DestroyWindow();
    // The colour manager is a singleton, so a mode left at 0 would carry over into later tests.
    CColorMgr::GetInstance()->SetSkinMode(1);
  }
  // Pumping after Invalidate lets the paint happen before the capture. The mode is part of the
  // file name, so the two parameter runs keep separate pictures.
  std::string Shot(const std::string& name) {
    bar.Invalidate(FALSE);
    CSkinTestDriver::Pump();
    const std::string path = ArtifactPath(name + "_mode" + std::to_string(GetParam()) + ".png");
    EXPECT_TRUE(SaveWindowPng(owner.GetSafeHwnd(), path.c_str()));
    return path;
  }

  CTestPage owner;
  CPlayBackTimeBar bar;
};

TEST_P(TimeBarWindow, PaintsSegmentsByTypeFromTheColourTable) {
  CColorMgr* colours = CColorMgr::GetInstance();
  bar.SetTrackCount(3);
  const uint32_t begin = TodayAt(8), end = TodayAt(16);
  for (int i = 0; i < 3; ++i) bar.SetTrackRange(i, begin, end);
  bar.AddTrackSegment(0, TodayAt(8), TodayAt(11), 0, 1);   // active type
  bar.AddTrackSegment(0, TodayAt(11), TodayAt(14), 0, 2);  // another type: grey
  bar.SetTrackActiveType(0, 1);
  bar.AddTrackSegment(1, TodayAt(12), TodayAt(13), 0, -1);
  // The fourth argument makes this a progress track: 0 and 300 are plain seconds, not times of
  // day.
  bar.AddTrackSegment(2, 0, 300, 1, -1);
  bar.SetTrackTime(2, 75);
  bar.SetSelectedTrack(1);
  bar.SetScaleLevel(3);
  bar.SetSyncTime(TodayAt(12));
  const std::string path = Shot("timebar_segments");
  // Rows start at 35 and are 15 px high, so adding 8 samples the middle of a row.
  const int row0 = 35 + 8, row1 = 50 + 8, row3 = 80 + 8;
  EXPECT_EQ(PngPixel(path, bar.TimeToX(TodayAt(9)), row0), colours->GetColor(11));
  EXPECT_EQ(PngPixel(path, bar.TimeToX(TodayAt(13)), row0), RGB(225, 227, 226));
  // 12:00 is the centre here, so 20 px to the right avoids sampling the centre line instead of the
  // segment.
  EXPECT_EQ(PngPixel(path, bar.TimeToX(TodayAt(12)) + 20, row1), colours->GetColor(11));
  EXPECT_EQ(PngPixel(path, bar.TimeToX(TodayAt(15)), row1), colours->GetColor(7));  // selected row
  EXPECT_EQ(PngPixel(path, bar.TimeToX(TodayAt(15)), row0), colours->GetColor(8));
  EXPECT_EQ(PngPixel(path, 100, 65 + 8), colours->GetColor(11));  // the progress row
  EXPECT_EQ(PngPixel(path, 100, row3), colours->GetColor(8));         // a row past the tracks
  EXPECT_EQ(PngPixel(path, 400, 5), colours->GetColor(0));            // ruler
  EXPECT_EQ(PngPixel(path, 300, 34), colours->GetColor(5));           // ruler base line
  EXPECT_EQ(PngPixel(path, bar.Model().CentreX(), 70), colours->GetColor(1));  // centre line
  EXPECT_EQ(PngPixel(path, 7, row0), colours->GetColor(9));                    // label column
}

TEST_P(TimeBarWindow, ClicksAndDoubleClicksReachTheOwner) {
  bar.SetTrackCount(2);
  bar.SetTrackRange(0, TodayAt(8), TodayAt(16));
  bar.SetScaleLevel(1);
  bar.SetSyncTime(TodayAt(10));
  // Drops whatever the setup calls sent, so the counts below cover the mouse input alone.
  owner.received.clear();
  const LPARAM at = MAKELPARAM(415 + 160, 50);  // 120 s right of the centre, track 1
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  bar.SendMessage(WM_LBUTTONUP, 0, at);
  bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  CSkinTestDriver::Pump();
  const auto selects = owner.Of(WM_SELECT_CELL);
  // One select for the whole sequence: the double-click adds a seek but no second select.
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0].wParam, static_cast<WPARAM>(bar.GetSafeHwnd()));
  EXPECT_EQ(selects[0].lParam, 1);
  const auto seeks = owner.Of(WM_TIMEBAR_SEEK);
  ASSERT_EQ(seeks.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(seeks[0].wParam), TodayAt(10) + 120);
  // In synchronised mode the seek carries -1 instead of a track index.
  EXPECT_EQ(static_cast<LONG>(seeks[0].lParam), -1);
  Shot("timebar_after_seek");
}

TEST_P(TimeBarWindow, PerTrackModeWithMarksAndPositions) {
  bar.SetTrackCount(4);
  for (int i = 0; i < 4; ++i) {
    bar.SetTrackRange(i, TodayAt(8), TodayAt(16));
    bar.AddTrackSegment(i, TodayAt(9 + i), TodayAt(11 + i), 0, -1);
  }
  bar.SetScaleLevel(4);
  bar.SetSyncTime(TodayAt(11));
  bar.SetSyncMode(0);
  for (int i = 0; i < 4; ++i) bar.SetTrackTime(i, TodayAt(10 + i));
  bar.SetMarkMode(1);
  // 9:30 to 10:30 lies within track 0's records of 9:00 to 11:00; a mark outside them would be
  // cleared at release.
  const int x0 = bar.TimeToX(TodayAt(9) + 1800), x1 = bar.TimeToX(TodayAt(10) + 1800);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, 40));
  bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1, 40));
  bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x1, 40));
  uint32_t b = 0, e = 0;
  EXPECT_EQ(bar.GetTrackMark(0, b, e), 1);
  const std::string path = Shot("timebar_per_track");
  // In per-track mode each row shows its own position: track 1 was set to 10 + 1 = 11:00.
  EXPECT_EQ(PngPixel(path, bar.TimeToX(TodayAt(11)), 50 + 8), CColorMgr::GetInstance()->GetColor(2));
  EXPECT_EQ(PngPixel(path, x0, 35 + 8), CColorMgr::GetInstance()->GetColor(3));
}

TEST_P(TimeBarWindow, ARightClickOnAPlayedTrackOpensTheRetrievalMenu) {
  OpenLiveSkin();
  CPlayBackTimeBar withMenu;
  ASSERT_TRUE(withMenu.CreateBar(&owner, RECT{0, 0, 815, 95}, 1002));
  withMenu.SetTrackCount(2);
  withMenu.SetTrackRange(0, TodayAt(8), TodayAt(16));
  // A track without a range shows no menu.
  withMenu.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 50 + 8));
  EXPECT_EQ(SkinMenu_GetOpenPopup(), 0u);
  withMenu.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 35 + 8));
  EXPECT_NE(SkinMenu_GetOpenPopup(), 0u);
  CSkinTestDriver::Pump();
  SaveWindowPng(SkinMenu_GetOpenPopup(), ArtifactPath("timebar_menu.png").c_str());
  owner.received.clear();
  for (WPARAM id : {501, 502, 503}) withMenu.SendMessage(WM_SKIN_MENU_COMMAND, id, 0);
  CSkinTestDriver::Pump();
  const auto tools = owner.Of(WM_TIMEBAR_TOOL);
  // Three commands give two posts: 501 becomes tool 1, 502 becomes tool 2, and 503 posts none.
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0].wParam, 1u);
  EXPECT_EQ(tools[1].wParam, 2u);
  EXPECT_EQ(tools[1].lParam, 0);
  // A menu left open would break the next mode's run, which expects no popup at its start.
  if (HWND open = SkinMenu_GetOpenPopup()) ::SendMessageA(open, WM_KEYDOWN, VK_ESCAPE, 0);
  withMenu.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(SkinModes, TimeBarWindow, ::testing::Values(1, 0));

}  // namespace
