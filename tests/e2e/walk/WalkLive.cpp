// The operator's walk over the live page: four cameras play from the
// platform's live link, and each control of the page is used by the
// pointer and the keyboard: the split layouts, full screen and Esc, the
// cells' bar buttons, the PTZ panel with its presets, cruise editor and
// lock, the video parameters, snapshots and clips, the camera list and the
// wall.
#include <chrono>
#include <string>

#include "WalkSupport.h"

namespace fs = std::filesystem;
using namespace walk;

namespace {

constexpr size_t npos = std::string::npos;

// The live page's toolbar along the bottom of the play area, and the
// layout pop-up over its layout button (the current layout at the bottom).
constexpr Place kLayoutButton{18, 664}, kToolSnap{78, 664}, kToolRecord{128, 664}, kStopAll{188, 664};
constexpr Place kFullScreen{590, 664};
constexpr Area kLayoutPopUp{8, 560, 60, 676};
// The pop-up's rows: the other two layouts by their number of cells, the
// current one at the bottom.
constexpr Place PopUpRow(int row) { return Place{33, 576 + 40 * row}; }
Place LayoutButton(int current, int wanted) {
  int row = 0;
  for (int layout : {1, 4, 9}) {
    if (layout == wanted) return PopUpRow(layout == current ? 2 : row);
    if (layout != current) ++row;
  }
  return PopUpRow(2);
}
// The first cell's bar: buttons 20 wide, 5 apart, from x 5, over its top;
// those a camera without presets shows, packed from the left.
constexpr Place BarButton(int index) { return Place{5 + 25 * index + 10, 71}; }
constexpr Place kBarSnap = BarButton(0), kBarRecord = BarButton(1), kBarZoom = BarButton(2), kBarPtz = BarButton(4),
                kBarVideoParam = BarButton(5), kBarToWall = BarButton(7);
// At the bar's right end.
constexpr Place kBarRestart{342, 71}, kBarStop{367, 71}, kBarBackPlay{387, 71};
// The first cell's picture (its yellow bar) and the fourth cell's.
constexpr Place kCell0Yellow{85, 150}, kCell3Yellow{477, 450};
// With nine cells, the fourth cell's yellow bar lies here (a block of
// the first cell's lower band with four).
constexpr Place kNineCell3Yellow{60, 330};
// With one cell, its picture's yellow bar lies here.
constexpr Place kOneCellYellow{200, 300};
// The camera list's tools on the live page and its cameras' rows.
constexpr Place kPanePtz{991, 110};
constexpr Place CameraRow(int row) { return Place{844, 165 + 24 * row}; }
// The PTZ panel at the bottom right of the window (223 x 255): its title
// bar and controls.
constexpr int kPanelLeft = 1024 - 223, kPanelTop = 680 - 255;
constexpr Place InPanel(int x, int y) { return Place{kPanelLeft + x, kPanelTop + y}; }
constexpr Place kPanelTitle = InPanel(100, 12), kPanelUp = InPanel(52, 24 + 20), kPanelClose = InPanel(208, 12);
constexpr Place kPanelCall = InPanel(145, 24 + 190 + 16), kPanelSet = InPanel(192, 24 + 190 + 16);
constexpr Place kCruiseRadio = InPanel(111, 24 + 175), kPresetRadio = InPanel(40, 24 + 175);
constexpr Place kLockCheck = InPanel(20, 24 + 149), kLockTime = InPanel(118, 24 + 149);
// The lock time's pop-up over the panel, and the notice box's 确定 (its
// one button) centred over the main window.
constexpr Place kLockMinutes{931, 545}, kLockOk{930, 571}, kNoticeOk{512, 401};
constexpr Place kPresetEdit = InPanel(97, 24 + 190 + 16), kPresetList = InPanel(37, 24 + 190 + 16);
// The first row of the preset list opened from that combo.
constexpr Place kPresetListRow = InPanel(30, 24 + 190 + 16 + 25);
// The top arrow the cell's PTZ check puts over its picture.
constexpr Place kCellUpArrow{198, 95};

class WalkLive : public WalkCase {
 protected:
  static void SetUpTestSuite() { Walk::Begin({"live4"}); }
  void SetUp() override {
    WalkCase::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(w().Click(kLiveTab));
    ASSERT_TRUE(w().Click(kCameraTab));
    ASSERT_TRUE(w().WaitScreen(FourPlaying, &screen_))
        << "the four live cells do not play: " << Sum(screen_.YellowPerCell()) << " pattern pixels";
  }
  bool PanelShown(const ScreenCells& s) { return Near(w().At(s, kPanelTitle), kTitleBlue, 8); }
  // The PTZ panel opened from the pane's PTZ button, for the panel's cases.
  void OpenPanel() {
    if (PanelShown(w().Screen())) return;
    ASSERT_TRUE(w().Click(kPanePtz));
    ASSERT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return PanelShown(s); }, &screen_))
        << "no PTZ panel: " << std::hex << w().At(screen_, kPanelTitle) << " at its title";
  }
  int PopUpPixels(const ScreenCells& s) {
    return w().Count(s, kLayoutPopUp, [](uint32_t rgb) {
      const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
      return r >= 225 && g >= 225 && b >= 230 && b >= r && !(r == 255 && g == 255 && b == 255);
    });
  }
  // The notice box (380 x 190, centred): its title bar and its 确定.
  bool NoticeShown(const ScreenCells& s) {
    return Near(w().At(s, {400, 258}), 0x243D63, 16) && Near(w().At(s, {490, 401}), 0x3B7AD1, 24);
  }
  size_t Files(const fs::path& folder, const char* extension) { return Walk::FilesIn(folder, extension).size(); }
  ScreenCells screen_;
};

}  // namespace

// Each layout of the pop-up, chosen by a click over the playing cells: one
// cell, nine (the four cameras in smaller cells), four again.
TEST_F(WalkLive, TheLayoutPopUpGivesEachLayoutOverPlayingCells) {
  const struct {
    int cells;
    std::function<bool(const ScreenCells&)> shown;
  } layouts[] = {
      {1, [&](const ScreenCells& s) { return Yellow(w().At(s, kOneCellYellow)) && s.ClockPerCell().size() == 1; }},
      // The fourth camera in the second row's first cell.
      {9, [&](const ScreenCells& s) { return s.ClockPerCell().size() == 4 && Yellow(w().At(s, kNineCell3Yellow)); }},
      {4, [&](const ScreenCells& s) { return FourPlaying(s) && Yellow(w().At(s, kCell3Yellow)); }},
  };
  int current = 4;
  for (const auto& layout : layouts) {
    const std::string name = std::to_string(layout.cells);
    ASSERT_TRUE(w().Click(kLayoutButton));
    ASSERT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return PopUpPixels(s) > 1500; }, &screen_))
        << "no layout pop-up over the playing cells: " << PopUpPixels(screen_) << " pixels of its buttons";
    w().Shot("live_layout_popup_from_" + std::to_string(current));
    ASSERT_TRUE(w().Click(LayoutButton(current, layout.cells)));
    EXPECT_TRUE(w().WaitScreen(layout.shown, &screen_))
        << "the layout " << name << " did not show: " << screen_.ClockPerCell().size() << " pictures, "
        << Sum(screen_.YellowPerCell()) << " pattern pixels";
    w().Shot("live_layout_" + name);
    current = layout.cells;
  }
}

// The toolbar's full screen check: the cells cover the screen, and Esc
// brings the window back as it was.
TEST_F(WalkLive, FullScreenShowsTheCellsOverTheScreenAndEscBringsTheWindowBack) {
  const int window = Sum(screen_.YellowPerCell());
  ASSERT_TRUE(w().Click(kFullScreen));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return Sum(s.YellowPerCell()) > window * 2; }, &screen_))
      << "the cells did not grow over the screen: " << Sum(screen_.YellowPerCell()) << " pattern pixels, "
      << window << " in the window";
  const auto grown = std::chrono::steady_clock::now();
  w().Shot("live_full_screen");
  // An Esc within half a second of the toggle is taken for the press that
  // made it and changes nothing: the key comes after that.
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - grown);
  if (since.count() < 600) w().Pause(600 - static_cast<int>(since.count()));
  ASSERT_TRUE(w().Key({"Escape"}));
  EXPECT_TRUE(w().WaitScreen(
      [&](const ScreenCells& s) { return FourPlaying(s) && Sum(s.YellowPerCell()) < window * 3 / 2; }, &screen_))
      << "Esc did not bring the window back: " << Sum(screen_.YellowPerCell()) << " pattern pixels";
  w().Shot("live_full_screen_esc");
}

// The snapshot buttons of the first cell's bar and of the toolbar (the
// selected cell): a picture each in the picture folder.
TEST_F(WalkLive, TheSnapshotButtonsWriteAPictureOfTheCell) {
  for (const Place button : {kBarSnap, kToolSnap}) {
    const size_t before = Files(w().Pictures(), ".jpg");
    ASSERT_TRUE(w().Click(button));
    EXPECT_TRUE(w().WaitFor([&] { return Files(w().Pictures(), ".jpg") == before + 1; }))
        << "no picture in " << w().Pictures() << " after a click at " << button.x << "," << button.y;
    // Pictures are named by the second they were taken in.
    w().Pause(1100);
  }
  w().Shot("live_snapshots");
}

// The record buttons of the first cell's bar and of the toolbar: a clip of
// more than the five seconds a clip lasts at least, each.
TEST_F(WalkLive, TheRecordButtonsWriteAClip) {
  for (const Place button : {kBarRecord, kToolRecord}) {
    const size_t before = Files(w().Clips(), ".mp4");
    ASSERT_TRUE(w().Click(button));
    w().Pause(5500);
    ASSERT_TRUE(w().Click(button));
    EXPECT_TRUE(w().WaitFor([&] { return Files(w().Clips(), ".mp4") == before + 1; }))
        << "no clip in " << w().Clips() << " after clicks at " << button.x << "," << button.y;
  }
  w().Shot("live_clips");
}

// The video parameters dialog from the cell's bar: each of its pages, then
// 取消 closes it.
TEST_F(WalkLive, TheVideoParametersDialogShowsEachPageAndClosesWithCancel) {
  ASSERT_TRUE(w().Click(kBarVideoParam));
  ASSERT_TRUE(w().WaitDialog(460, 300)) << "no video parameters dialog";
  // The pages' radios down the left; the colour page has its sliders'
  // blue knobs, the others their check box at the top.
  for (int page = 1; page < 8; ++page) {
    ASSERT_TRUE(w().Click(InDialog(460, 300, {40, 52 + 28 * page})));
    w().Pause(150);
  }
  w().Shot("live_video_param_last_page");
  ASSERT_TRUE(w().Click(InDialog(460, 300, {405, 275})));
  EXPECT_TRUE(w().WaitDialog(460, 300, false)) << "the dialog stayed after 取消";
  // The values it sent (its defaults, untouched) leave the picture as it was.
  EXPECT_TRUE(w().WaitScreen(FourPlaying, &screen_))
      << "the cells' pictures changed after the dialog: " << ::testing::PrintToString(screen_.YellowPerCell())
      << " pattern pixels per cell";
}

// An up arrow held at `arrow` turns the camera at the access gateway, and
// released stops it.
void HoldTurnsUp(Place arrow) {
  Walk& w = Walk::Get();
  const size_t mark = w.JournalMark();
  ASSERT_TRUE(w.MoveTo(arrow));
  ASSERT_TRUE(Xdotool(xdo::Down()));
  EXPECT_TRUE(w.WaitFor([&] { return w.JournalSince(mark).find("command=21 stop=0") != npos; }))
      << w.JournalSince(mark);
  ASSERT_TRUE(Xdotool(xdo::Up()));
  EXPECT_TRUE(w.WaitFor([&] { return w.JournalSince(mark).find("command=21 stop=1") != npos; }))
      << w.JournalSince(mark);
}

// The PTZ panel from the pane: its up arrow held turns the camera at the
// access gateway, released stops it; its X closes it.
TEST_F(WalkLive, ThePtzPanelsArrowTurnsTheCameraAndStopsOnRelease) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  w().Shot("live_ptz_panel");
  ASSERT_NO_FATAL_FAILURE(HoldTurnsUp(kPanelUp));
  ASSERT_TRUE(w().Click(kPanelClose));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return !PanelShown(s); })) << "the panel stayed after its X";
}

// The cell bar's PTZ check puts arrows over the picture; the top one held
// turns the camera up, and the check again takes them off.
TEST_F(WalkLive, TheCellsPtzArrowsTurnTheCamera) {
  const auto arrowShown = [&](const ScreenCells& s) {
    return w().Count(s, {190, 88, 206, 104}, [](uint32_t rgb) { return Near(rgb, 0xC0C0C0, 40); }) > 60;
  };
  ASSERT_TRUE(w().Click(kBarPtz));
  ASSERT_TRUE(w().WaitScreen(arrowShown)) << "no arrows over the cell after its PTZ check";
  w().Shot("live_cell_ptz");
  ASSERT_NO_FATAL_FAILURE(HoldTurnsUp(kCellUpArrow));
  ASSERT_TRUE(w().Click(kBarPtz));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return !arrowShown(s); })) << "the arrows stayed";
}

// A preset number typed in the panel and set under a typed name, then
// called: the camera goes to it at the gateway.
TEST_F(WalkLive, ThePanelsPresetIsSetUnderATypedNameAndCalled) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  ASSERT_TRUE(w().Click(kPresetRadio));
  const size_t mark = w().JournalMark(), worker = w().WorkerMark();
  // The camera's lists, asked for when its cell was selected in the case
  // before, empty the edit when they come: come after the number was
  // typed, they leave 设置 no number, and a person types it again.
  bool opened = false;
  for (int tries = 0; tries < 3 && !opened; ++tries) {
    ASSERT_TRUE(w().Click(kPresetEdit));
    ASSERT_TRUE(w().Key({"ctrl+a", "BackSpace"}));
    ASSERT_TRUE(w().Type("3"));
    ASSERT_TRUE(w().Click(kPanelSet));
    opened = w().WaitDialog(300, 176, true, 5000) || w().DialogShown(w().Screen(), 300, 176);
  }
  ASSERT_TRUE(opened) << "no preset dialog after 设置";
  ASSERT_TRUE(w().Click(InDialog(300, 176, {190, 84})));
  ASSERT_TRUE(w().Key({"ctrl+a", "BackSpace"}));
  ASSERT_TRUE(w().Type("Gate"));
  w().Shot("live_preset_set");
  ASSERT_TRUE(w().Click(InDialog(300, 176, {165, 149})));
  EXPECT_TRUE(w().WaitDialog(300, 176, false)) << "the preset dialog stayed after 保存";
  EXPECT_TRUE(w().WaitFor([&] { return w().JournalSince(mark).find("command=8 ") != npos; }))
      << "the preset was not set at the gateway\n" << w().JournalSince(mark) << w().WorkerSince(worker);
  // The saved preset comes into the panel's list (it opens below the
  // combo, its one row under the panel's bottom edge, dark text on white):
  // chosen there, its name stands in the panel's edit. The list is asked
  // for again after the save and may come while it is open: as a person
  // would, it is opened again until the choice stays.
  const Area row{kPresetListRow.x - 20, kPresetListRow.y - 8, kPresetListRow.x + 20, kPresetListRow.y + 8};
  const Area edit{kPresetEdit.x - 20, kPresetEdit.y - 6, kPresetEdit.x + 20, kPresetEdit.y + 6};
  const auto dark = [](uint32_t rgb) { return (rgb & 0xFF) < 0x80 && (rgb >> 8 & 0xFF) < 0x80; };
  const auto white = [](uint32_t rgb) { return rgb == 0xFFFFFF; };
  const auto listed = [&](const ScreenCells& s) { return w().Count(s, row, white) > 200 && w().Count(s, row, dark) > 15; };
  const auto chosen = [&](const ScreenCells& s) { return w().Count(s, edit, dark) > 10; };
  bool shown = false, stays = false;
  ScreenCells last;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
  while (!stays && std::chrono::steady_clock::now() < until) {
    ASSERT_TRUE(w().Click(kPresetList));
    shown = w().WaitScreen(listed, &last, 3000);
    if (!shown) {
      ASSERT_TRUE(w().Key({"Escape"}));
      continue;
    }
    w().Shot("live_preset_list");
    ASSERT_TRUE(w().Click(kPresetListRow));
    stays = w().WaitScreen(chosen, &last, 2000);
    if (stays) {
      w().Pause(500);
      stays = chosen(w().Screen());
    }
  }
  ASSERT_TRUE(shown) << "the saved preset is not in the panel's list: " << w().Count(last, row, white) << " white and "
                     << w().Count(last, row, dark) << " dark pixels in its row";
  ASSERT_TRUE(stays) << "the chosen preset's name does not stay in the panel's edit";
  const size_t called = w().JournalMark(), calledAtWorker = w().WorkerMark();
  ASSERT_TRUE(w().Click(kPanelCall));
  EXPECT_TRUE(w().WaitFor([&] { return w().JournalSince(called).find("command=39 ") != npos; }))
      << "the chosen preset was not called at the gateway\n" << w().JournalSince(mark) << w().WorkerSince(worker);
  // The name stands for the number it was saved under.
  EXPECT_NE(w().WorkerSince(calledAtWorker).find("command=39 action=0 param=3 "), npos)
      << "the call is not for preset 3\n" << w().WorkerSince(calledAtWorker);
  w().Shot("live_preset_call");
}

// The cruise editor from the panel's cruise page: 添加 adds a point to the
// path, 取消 closes it.
TEST_F(WalkLive, TheCruiseEditorAddsAPointAndCloses) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  ASSERT_TRUE(w().Click(kCruiseRadio));
  ASSERT_TRUE(w().Click(kPanelSet));
  ASSERT_TRUE(w().WaitDialog(380, 380)) << "no cruise editor";
  const Area rows{InDialog(380, 380, {16, 128}).x, InDialog(380, 380, {16, 128}).y, InDialog(380, 380, {298, 150}).x,
                  InDialog(380, 380, {298, 150}).y};
  const auto white = [](uint32_t rgb) { return rgb == 0xFFFFFF; };
  const int empty = w().Count(w().Screen(), rows, white);
  ASSERT_TRUE(w().Click(InDialog(380, 380, {337, 115})));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return w().Count(s, rows, white) < empty * 8 / 10; }))
      << "添加 added no row";
  w().Shot("live_cruise_editor");
  ASSERT_TRUE(w().Click(InDialog(380, 380, {331, 355})));
  EXPECT_TRUE(w().WaitDialog(380, 380, false)) << "the editor stayed after 取消";
  ASSERT_TRUE(w().Click(kPresetRadio));
}

// The panel's lock: 时长 opens the lock time, a typed number of minutes
// and 确定 keep it; 锁定云镜 locks the camera at the gateway and tells so in
// a notice box, unchecked unlocks it.
TEST_F(WalkLive, ThePtzLockTakesATypedTimeAndLocksTheCamera) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const size_t mark = w().JournalMark(), worker = w().WorkerMark();
  ASSERT_TRUE(w().Click(kLockTime));
  w().Pause(600);
  ASSERT_TRUE(w().Click(kLockMinutes));
  ASSERT_TRUE(w().Key({"ctrl+a", "BackSpace"}));
  ASSERT_TRUE(w().Type("5"));
  w().Shot("live_ptz_lock_time");
  ASSERT_TRUE(w().Click(kLockOk));
  for (const char* command : {"command=200 ", "command=201 "}) {
    ASSERT_TRUE(w().Click(kLockCheck));
    EXPECT_TRUE(w().WaitFor([&] { return w().JournalSince(mark).find(command) != npos; }))
        << "no " << command << "at the gateway\n" << w().JournalSince(mark) << w().WorkerSince(worker);
    // The notice box that tells it, closed with its 确定.
    EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return NoticeShown(s); })) << "no notice box after the lock check";
    w().Shot(std::string("live_ptz_lock_notice_") + std::string(command).substr(8, 3));
    ASSERT_TRUE(w().Click(kNoticeOk));
    EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return !NoticeShown(s); })) << "the notice box stayed after its 确定";
  }
}

// The cell's restart plays its camera again; its stop ends the picture
// and empties the cell (its bar goes with the camera), where the list's
// camera double-clicked plays again.
TEST_F(WalkLive, TheCellBarsRestartAndStopAndTheListsCameraInTheEmptyCell) {
  size_t worker = w().WorkerMark();
  ASSERT_TRUE(w().Click(kBarRestart));
  EXPECT_TRUE(w().WaitFor([&] { return CountOf(w().WorkerSince(worker), "Cmd 12 ") == 1; }))
      << "no new start at the worker after the restart\n" << w().WorkerSince(worker);
  EXPECT_TRUE(w().WaitScreen(FourPlaying)) << "the first cell did not play again after its restart";
  w().Shot("live_bar_restart");
  ASSERT_TRUE(w().Click(kBarStop));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return !Yellow(w().At(s, kCell0Yellow)); }))
      << "the first cell still shows its picture after its stop";
  w().Shot("live_bar_stop");
  worker = w().WorkerMark();
  ASSERT_TRUE(w().DoubleClick(CameraRow(0)));
  EXPECT_TRUE(w().WaitScreen(FourPlaying)) << "the first camera does not play again after its double click";
  EXPECT_EQ(CountOf(w().WorkerSince(worker), "Cmd 12 "), 1) << w().WorkerSince(worker);
}

// 全部停止 ends every cell; a camera double-clicked in the list plays live
// in the selected cell; the platform's link then plays the four again.
TEST_F(WalkLive, StopAllEndsEveryCellAndAListedCameraPlaysInTheSelectedCell) {
  ASSERT_TRUE(w().Click(kStopAll));
  EXPECT_TRUE(w().WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) < kBarPixels; }))
      << "cells still play after 全部停止";
  w().Shot("live_stop_all");
  ASSERT_TRUE(w().DoubleClick(CameraRow(2)));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) {
    return Sum(s.YellowPerCell()) >= kBarPixels && s.ClockPerCell().size() == 1;
  }, &screen_)) << "the camera does not play in one cell after its double click: " << screen_.ClockPerCell().size()
                << " pictures";
  w().Shot("live_list_played");
  const pid_t later = w().Open("live4", "live4_again");
  EXPECT_EQ(w().Box().WaitExit(later, kLimitMs), 0) << "the link was not handed to the running client";
  EXPECT_TRUE(w().WaitScreen(FourPlaying)) << "the link did not play the four cameras again";
}

// The cell's to-wall button opens the wall dialog; a wall window chosen
// and confirmed shows the camera at the decoder.
TEST_F(WalkLive, ACellsCameraGoesToTheWallAndComesOff) {
  const std::string dialog = "上墙";
  const size_t mark = w().JournalMark();
  ASSERT_TRUE(w().Click(kBarToWall));
  ASSERT_TRUE(w().WaitMapped(dialog)) << "no wall dialog";
  ASSERT_TRUE(w().WaitFor([&] { return w().JournalSince(mark).find("wall GET /api/tvwall/data") != npos; }))
      << w().JournalSince(mark);
  // The wall's right screen (window 111) drawn in the dialog, then chosen.
  const auto wallDrawn = [&](const ScreenCells& s) {
    int left = 0, top = 0, n = 0;
    if (!w().OriginOf(dialog, left, top)) return false;
    for (int y = top + 84; y < top + 84 + 298; y += 2)
      for (int x = left + 316; x < left + 316 + 300; x += 2) n += s.Pixel(x, y) == 0x262626;
    return n > 150 * 149 / 2;
  };
  ASSERT_TRUE(w().WaitScreen(wallDrawn)) << "the wall's screen is not drawn in the dialog";
  ASSERT_TRUE(w().Click({316 + 150, 84 + 149}, "1", dialog));
  w().Pause(500);
  w().Shot("live_to_wall_dialog");
  ASSERT_TRUE(w().Click({630, 568}, "1", dialog));
  EXPECT_TRUE(w().WaitFor([&] { return w().JournalSince(mark).find("wall decoder channel 2 picture") != npos; }))
      << w().JournalSince(mark);
  EXPECT_TRUE(w().WaitMapped(dialog, false));
  ASSERT_TRUE(w().Click(kBarToWall));
  EXPECT_TRUE(w().WaitFor([&] { return w().JournalSince(mark).find("wall decoder channel 2 stops") != npos; }))
      << w().JournalSince(mark);
}

// The cell bar's 3D positioning: a rectangle dragged over the picture
// steers the camera at the gateway (a 3D zoom with that rectangle, each
// edge in 0..255 of the first cell's video window, 389 x 265 from (2, 86)).
TEST_F(WalkLive, The3dPositioningSteersTheCameraToADraggedRectangle) {
  const size_t mark = w().JournalMark(), worker = w().WorkerMark();
  // Checked, the button is filled blue (lighter under the pointer).
  const auto checked = [&](const ScreenCells& s) {
    const auto blue = [](uint32_t rgb) { return Near(rgb, 0x2B6CC4, 24) || Near(rgb, 0x4A88DE, 24); };
    return w().Count(s, {82, 63, 98, 79}, blue) > 120;
  };
  ASSERT_TRUE(w().Click(BarButton(3)));
  ASSERT_TRUE(w().WaitScreen(checked, &screen_)) << "the 3D positioning button does not look checked";
  ASSERT_TRUE(w().Drag({120, 120}, {220, 200}));
  const auto scaled = [](int at, int from, int size) { return (at - from) * 255 / size; };
  const std::string wanted = "command=99 stop=0 speed=4 rect=" + std::to_string(scaled(120, 2, 389)) + "," +
                             std::to_string(scaled(120, 86, 265)) + "," + std::to_string(scaled(220, 2, 389)) + "," +
                             std::to_string(scaled(200, 86, 265));
  EXPECT_TRUE(w().WaitFor([&] { return w().JournalSince(mark).find(wanted) != npos; }))
      << "the gateway saw no 3D zoom " << wanted << ":\n"
      << w().JournalSince(mark) << "\nthe worker's log:\n"
      << w().WorkerSince(worker);
  w().Shot("live_3d_positioning");
  ASSERT_TRUE(w().Click(BarButton(3)));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return !checked(s); }, &screen_))
      << "the 3D positioning button stays checked";
}

// The cell bar's instant playback: the cell plays its last seconds again
// and its bar shows how far (the status over the bar's right end); the
// button again goes back to live.
TEST_F(WalkLive, TheInstantPlaybackPlaysTheLastSecondsAndGoesBackToLive) {
  const ScreenCells before = w().Screen();
  int left = 0, top = 0;
  ASSERT_TRUE(w().Origin(left, top));
  const auto changed = [&](const ScreenCells& s) {
    int n = 0;
    for (int y = 62; y < 82; ++y)
      for (int x = 296; x < 378; ++x) n += s.Pixel(left + x, top + y) != before.Pixel(left + x, top + y);
    return n;
  };
  const auto status = [&](const ScreenCells& s) { return changed(s) > 60; };
  ASSERT_TRUE(w().Click(kBarBackPlay));
  EXPECT_TRUE(w().WaitScreen(status)) << "no instant playback status on the bar";
  w().Shot("live_instant_playback");
  // The second click may come within the double-click time of the first.
  ASSERT_TRUE(w().Click(kBarBackPlay));
  ScreenCells last;
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return !status(s) && FourPlaying(s); }, &last))
      << "the bar still shows the instant playback after the second click: " << changed(last)
      << " pixels changed at the bar's right end, " << Sum(last.YellowPerCell()) << " pattern pixels";
  w().Shot("live_instant_playback_back_to_live");
}

// The cell bar's digital zoom: a rectangle dragged over the picture shows
// that part over the whole cell (the first cell's yellow bar grows); the
// check again shows the whole picture.
TEST_F(WalkLive, TheDigitalZoomShowsADraggedPartOverTheCell) {
  // The second cell shows the same pattern at the same size all along.
  const auto first = [](const ScreenCells& s) { return s.YellowPerCell()[0]; };
  const auto beside = [](const ScreenCells& s) { return s.YellowPerCell()[1]; };
  // A case before may have left the first cell in its instant playback,
  // whose bar has no record button (red): its button again brings back
  // the live bar.
  const auto liveBar = [&](const ScreenCells& s) { return Near(w().At(s, kBarRecord), 0xE04848, 24); };
  if (!liveBar(screen_)) {
    ASSERT_TRUE(w().Click(kBarBackPlay));
    const bool live = w().WaitScreen([&](const ScreenCells& s) { return FourPlaying(s) && liveBar(s); }, &screen_);
    w().Shot("live_digital_zoom_before");
    ASSERT_TRUE(live) << "the first cell has no live bar: " << std::hex << w().At(screen_, kBarRecord)
                      << " at its record button";
  }
  ASSERT_TRUE(w().Click(kBarZoom));
  w().Pause(300);
  // Over the left part of the yellow bar and the bars beside it.
  ASSERT_TRUE(w().Drag({70, 100}, {230, 220}));
  const bool zoomed = w().WaitScreen([&](const ScreenCells& s) { return first(s) > beside(s) * 2; }, &screen_, 10000);
  w().Shot("live_digital_zoom");
  EXPECT_TRUE(zoomed) << "the dragged part did not show over the first cell: " << first(screen_)
                      << " yellow pixels, " << beside(screen_) << " in the second cell";
  ASSERT_TRUE(w().Click(kBarZoom));
  const bool back = w().WaitScreen(
      [&](const ScreenCells& s) { return FourPlaying(s) && first(s) < beside(s) * 5 / 4; }, &screen_, 10000);
  w().Shot("live_digital_zoom_off");
  EXPECT_TRUE(back) << "the check again did not show the whole picture: " << first(screen_)
                    << " yellow pixels in the first cell, " << beside(screen_) << " in the second";
  if (!back) {
    // The four cameras from the platform's link again, for the cases after.
    const pid_t later = w().Open("live4", "live4_after_zoom");
    w().Box().WaitExit(later, kLimitMs);
  }
}

// A notice box of the page is the client's modal box: the platform's
// web-form link plays a camera that may only be watched live in the second
// cell, whose bar's 录像 shows the refusal; while it is up, a second click
// on 录像 stacks no second box and the playback tab takes no click, and its
// 确定 closes it. The four cameras play again from their link after.
TEST_F(WalkLive, TheClipRefusalIsAModalNoticeBox) {
  constexpr Place kSecondRecord{kBarRecord.x + 392, kBarRecord.y};
  const pid_t link = w().Open("sso_form_live_only", "live_only");
  EXPECT_EQ(w().Box().WaitExit(link, kLimitMs), 0) << "the link was not handed to the running client";
  // The link's two cameras take the first two cells and the others go:
  // the second cell plays once the last two are empty (until then it may
  // still show the picture it had).
  constexpr Place kYellows[] = {{kCell3Yellow.x, kCell0Yellow.y}, {kCell0Yellow.x, kCell3Yellow.y}, kCell3Yellow};
  const auto liveOnlyPlays = [&](const ScreenCells& s) {
    return Yellow(w().At(s, kYellows[0])) && !Yellow(w().At(s, kYellows[1])) && !Yellow(w().At(s, kYellows[2]));
  };
  ASSERT_TRUE(w().WaitScreen(liveOnlyPlays, &screen_))
      << "the live-only camera does not play in the second cell alone: " << std::hex << w().At(screen_, kYellows[0])
      << ", " << w().At(screen_, kYellows[1]) << " and " << w().At(screen_, kYellows[2])
      << " where the cells after the first show their yellow bar";
  const size_t worker = w().WorkerMark();
  ASSERT_TRUE(w().Click(kSecondRecord));
  ASSERT_TRUE(w().WaitDialog(360, 180)) << "no refusal after 录像";
  w().Shot("live_clip_refused");
  ASSERT_TRUE(w().Click(kSecondRecord));
  ASSERT_TRUE(w().Click(kPlaybackTab));
  w().Pause(500);
  w().Shot("live_clip_refused_clicked_under");
  ASSERT_TRUE(w().Click(InDialog(360, 180, {180, 149})));
  EXPECT_TRUE(w().WaitDialog(360, 180, false)) << "the box stayed after its 确定";
  // No second box under it, for two seconds after.
  const auto since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - since < std::chrono::seconds(2)) {
    screen_ = w().Screen();
    ASSERT_FALSE(w().DialogShown(screen_, 360, 180)) << "a second box was under the first";
  }
  EXPECT_TRUE(liveOnlyPlays(screen_)) << "the click on the playback tab went through";
  w().Shot("live_clip_refused_closed");
  EXPECT_EQ(CountOf(w().WorkerSince(worker), "Cmd 19 "), 0) << "a clip was asked of the worker\n"
                                                             << w().WorkerSince(worker);
  const size_t again = w().WorkerMark();
  const pid_t later = w().Open("live4", "live4_after_refusal");
  EXPECT_EQ(w().Box().WaitExit(later, kLimitMs), 0) << "the link was not handed to the running client";
  const bool four = w().WaitScreen(FourPlaying, &screen_);
  if (!four) w().Shot("live_four_again_missing");
  EXPECT_TRUE(four) << "the four cameras do not play again from their link: pattern pixels per cell "
                    << ::testing::PrintToString(screen_.YellowPerCell()) << "\n"
                    << w().WorkerSince(again);
}
