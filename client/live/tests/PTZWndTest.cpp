// The PTZ panel clicked through its skin form: the commands it hands to the
// live page, the flags it posts to the cell and what it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "PtzTestPage.h"
#include "common/StringConv.h"
#include "live/CPTZWnd.h"
#include "live/LiveMessages.h"

namespace {

// Gives the state of a playing camera with control privilege, shown in cell 3, so that a test
// changes just the field it is about. The name "Camera CAM001" and the 3 are the values the page
// is later expected to receive with each command.
PTZ_PANEL_STATE StateOf(const char* code, HWND cell) {
  PTZ_PANEL_STATE s;
  s.indexCode = code;
  s.cameraName = std::string("Camera ") + code;
  s.cellIndex = 3;
  s.privilege = 1;
  s.playing = 1;
  s.cellWnd = cell;
  return s;
}

// The expected text is a UTF-8 literal, while the box text is in the ANSI code page, so it is
// converted before the search. A box that was not shown gives false, whatever its text holds.
bool Has(const BoxAnswer& box, const char* utf8) { return box.shown && box.text.find(Utf8ToAnsi(utf8)) != std::string::npos; }

// The order in SetUp matters: the panel is created on the page's handle, and the state applied
// last carries the cell's handle, to which the panel posts its flags. PTZ commands are read from
// page.sent and flags from cell.received.
class PTZWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLiveSkin();
    ASSERT_TRUE(page.CreatePage());
    ASSERT_TRUE(cell.CreatePage(700, 40, 100, 80));
    ASSERT_TRUE(panel.CreatePanel(page.GetSafeHwnd()));
    panel.ShowPanel(page.GetSafeHwnd());
    panel.ApplyPanelState(StateOf("CAM001", cell.GetSafeHwnd()));
    PumpAfx();
  }
  void TearDown() override {
    panel.DestroyWindow();
    cell.DestroyWindow();
    page.DestroyWindow();
  }
  CSkinTestDriver Driver() { return CSkinTestDriver(panel.GetHWND()); }
  // The flags are posted, not sent, so the queue is pumped before reading. The cell's record is
  // not cleared in this fixture, so the result holds every flag since SetUp, in order. A test that
  // compares the whole list therefore also proves that no extra flag was posted.
  std::vector<WPARAM> Flags() {
    PumpAfx();
    std::vector<WPARAM> out;
    for (const PageMessage& m : cell.Of(WM_CELL_PTZ_FLAG)) out.push_back(m.wParam);
    return out;
  }
  // The answer has to be armed before the click, because a message box runs its own loop and the
  // click would not come back. Waiting for ScriptDone also keeps the local box alive while the
  // script still has to write to it.
  BoxAnswer ClickAnswering(const char* control) {
    BoxAnswer box;
    AnswerNextBox(&box);
    Driver().Click(control);
    PumpAfxUntil([] { return ScriptDone(); });
    return box;
  }

  CPtzPage page;
  CTestPage cell;
  CPTZWnd panel;
};

TEST_F(PTZWndTest, EachDirectionAndLensButtonSendsPressThenReleaseAtTheSliderSpeed) {
  Driver().MoveSlider("SLDSpeed", 6);
  // The position is read back instead of being taken as 6, so the checks below hold for whatever
  // position the slider settles on, provided it is at least 1.
  const int speed = SkinSlider_GetPos(Driver().Control("SLDSpeed"));
  ASSERT_GE(speed, 1);
  auto flags = cell.Of(WM_CELL_PTZ_FLAG);
  ASSERT_FALSE(flags.empty());
  // Moving the slider tells the cell too: flag 13 carries the speed in lParam, where the other
  // flags come in on and off pairs.
  EXPECT_EQ(flags.back().wParam, 13u);
  EXPECT_EQ(flags.back().lParam, speed);
  const struct {
    const char* control;
    int code;
  } cases[] = {{"BTNPZTUp", 21},      {"BTNPZTDown", 22},      {"BTNPZTLeft", 23},    {"BTNPZTRight", 24},
               {"BTNPTZUpLeft", 25},  {"BTNPTZUpRight", 26},   {"BTNPTZDownLeft", 27}, {"BTNPTZDownRight", 28},
               {"BTNZoom2", 11},      {"BTNZoom1", 12},        {"BTNFocus1", 14},      {"BTNFocus2", 13},
               {"BTNAperture2", 15},  {"BTNAperture1", 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    page.sent.clear();
    Driver().Press(c.control);
    Driver().Release(c.control);
    ASSERT_EQ(page.sent.size(), 2u);
    // The index doubles as the expected action: sent[0] is the press with action 0, sent[1] the
    // release with action 1. A param of -1 goes with these commands, which have no preset or path
    // number.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(page.sent[i].command, c.code);
      EXPECT_EQ(page.sent[i].action, i);
      EXPECT_EQ(page.sent[i].speed, speed);
      EXPECT_EQ(page.sent[i].param, -1);
      EXPECT_STREQ(page.sent[i].cameraName, "Camera CAM001");
      EXPECT_EQ(page.cells[i], 3);
    }
  }
  // The centre button is handled inside the panel: the first click hides the diagonal arrows, the
  // second shows them again, and the page gets no command.
  page.sent.clear();
  Driver().Click("BTNPTZCenter");
  EXPECT_TRUE(page.sent.empty());
  EXPECT_FALSE(Driver().Visible("BTNPTZUpLeft"));
  Driver().Click("BTNPTZCenter");
  EXPECT_TRUE(Driver().Visible("BTNPTZUpLeft"));
  SaveArtifact(panel.GetHWND(), "ptz_panel");
}

TEST_F(PTZWndTest, PresetNumbersArePulledIntoRangeAndLettersDisableTheCall) {
  // Numbers are pulled into 1 to 128, so 0 becomes 1 and 300 becomes 128. Letters stay as typed
  // but disable the call button. The case 57 has to stay last, because the call after the loop
  // sends what it leaves in the field.
  const struct {
    const char* typed;
    const char* shown;
    bool callable;
  } cases[] = {{"0", "1", true}, {"300", "128", true}, {"abc", "abc", false}, {"57", "57", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The field still holds the previous case's text. It is emptied so that the typed characters
    // are all it contains.
    SetCtrlText(Driver().Control("EDTPresetPoint"), "", 65001);
    Driver().Type("EDTPresetPoint", c.typed);
    Driver().Click("RDOPreset");
    EXPECT_EQ(Driver().Text("EDTPresetPoint"), c.shown);
    EXPECT_EQ(Driver().Enabled("BTNPTZExcute"), c.callable);
  }
  page.sent.clear();
  Driver().Click("BTNPTZExcute");
  ASSERT_EQ(page.sent.size(), 1u);
  EXPECT_EQ(page.sent[0].command, 39);
  EXPECT_EQ(page.sent[0].param, 57);
  EXPECT_EQ(page.sent[0].action, 0);
}

TEST_F(PTZWndTest, WithoutThePrivilegeEveryCommandIsRefusedWithTheCameraCode) {
  PTZ_PANEL_STATE s = StateOf("CAM777", cell.GetSafeHwnd());
  s.privilege = 0;
  panel.ApplyPanelState(s);
  // A valid preset is entered first so that the call button is enabled. The refusal below then
  // comes from the missing privilege and not from a disabled button.
  Driver().Type("EDTPresetPoint", "5");
  Driver().Click("RDOPreset");
  ASSERT_TRUE(Driver().Enabled("BTNPTZExcute"));
  for (const char* control : {"BTNPZTUp", "CHKPTZLight", "CHKPTZWiper", "CHKPTZAuto", "CHKPTZLock", "BTNPTZExcute"}) {
    SCOPED_TRACE(control);
    BoxAnswer box = ClickAnswering(control);
    EXPECT_TRUE(Has(box, "没有监控点(CAM777)的云台控制权限"));
  }
  // Being refused has two parts: nothing reached the page, and the light switch went back to
  // unchecked although it was clicked.
  EXPECT_TRUE(page.sent.empty());
  EXPECT_FALSE(Driver().Checked("CHKPTZLight"));
}

TEST_F(PTZWndTest, SwitchesSendTheirCodesAndMirrorTheCellFlags) {
  page.sent.clear();
  // Each switch is clicked twice, on and then off, which gives the code pairs 2 and -2 for the
  // light, 3 and -3 for the wiper, 200 and 201 for the lock.
  for (const char* control : {"CHKPTZLight", "CHKPTZLight", "CHKPTZWiper", "CHKPTZWiper", "CHKPTZLock", "CHKPTZLock"})
    Driver().Click(control);
  ASSERT_EQ(page.sent.size(), 6u);
  const int codes[] = {2, -2, 3, -3, 200, 201};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(page.sent[i].command, codes[i]) << i;
  EXPECT_EQ(page.sent[4].value16, 180);  // the default lock time, in seconds
  // The odd flag turns a state on and the next even one turns it off: 11 and 12 light, 9 and 10
  // wiper, 1 and 2 lock. The cell's selection record reads the same numbers.
  EXPECT_EQ(Flags(), (std::vector<WPARAM>{11, 12, 9, 10, 1, 2}));
  // The pair above ended unlocked, so this third click locks again. The caption then names the
  // next action, unlocking, and not the present state.
  Driver().Click("CHKPTZLock");
  EXPECT_TRUE(Driver().Checked("CHKPTZLock"));
  EXPECT_EQ(Driver().Text("CHKPTZLock"), Utf8ToAnsi("解锁"));
}

TEST_F(PTZWndTest, ACascadeCameraRefusesWiperAndLock) {
  PTZ_PANEL_STATE s = StateOf("CAM002", cell.GetSafeHwnd());
  s.cascadeLevel = 1;
  panel.ApplyPanelState(s);
  EXPECT_FALSE(Driver().Enabled("RDOCruise"));
  EXPECT_TRUE(Has(ClickAnswering("CHKPTZWiper"), "级联状态下不支持雨刷功能"));
  EXPECT_FALSE(Driver().Checked("CHKPTZWiper"));
  EXPECT_TRUE(Has(ClickAnswering("CHKPTZLock"), "级联不支持云台锁定/解锁"));
  // The list was not cleared in this test, so this also shows that creating the panel and applying
  // two states send no command.
  EXPECT_TRUE(page.sent.empty());
}

TEST_F(PTZWndTest, LocusStateStaysWithItsCameraAcrossCellSwitchesAndRefusesAutoScan) {
  Driver().Click("RDOLocus");
  Driver().Click("BTNStartLocus");
  ASSERT_EQ(page.sent.size(), 1u);
  EXPECT_EQ(page.sent[0].command, 34);
  EXPECT_EQ(page.sent[0].param, 0);
  EXPECT_TRUE(Driver().Visible("BTNStopLocus"));
  // Auto scan is refused while a track is being recorded. The count of 1 afterwards is still the
  // start command, so the refused click added nothing.
  EXPECT_TRUE(Has(ClickAnswering("CHKPTZAuto"), "正在录制轨迹，请先停止录制"));
  EXPECT_EQ(page.sent.size(), 1u);
  // Both states name the same cell window and differ in the camera code. The recording is
  // therefore remembered by camera: CAM003 shows the start button, and CAM001 gets its stop button
  // back.
  panel.ApplyPanelState(StateOf("CAM003", cell.GetSafeHwnd()));
  EXPECT_TRUE(Driver().Visible("BTNStartLocus"));
  EXPECT_FALSE(Driver().Visible("BTNStopLocus"));
  panel.ApplyPanelState(StateOf("CAM001", cell.GetSafeHwnd()));
  EXPECT_TRUE(Driver().Visible("BTNStopLocus"));
  SaveArtifact(panel.GetHWND(), "ptz_panel_locus");
  // A failed start comes back and is undone.
  panel.SendMessageA(WM_PTZ_REVERT, 34, 0);
  EXPECT_TRUE(Driver().Visible("BTNStartLocus"));
  // Flag 6 is the off partner of flag 5, so the cell's record drops the recording as well as the
  // panel.
  EXPECT_EQ(Flags().back(), 6u);
}

TEST_F(PTZWndTest, AMoveElsewhereShowsAutoScanStopped) {
  Driver().Click("CHKPTZAuto");
  ASSERT_EQ(page.sent.size(), 1u);
  EXPECT_EQ(page.sent[0].command, 29);
  EXPECT_TRUE(Driver().Checked("CHKPTZAuto"));
  // wParam is a pointer to the camera code, so the message is sent and handled before the call
  // returns. A code other than the panel's camera leaves the switch as it was.
  panel.SendMessageA(WM_PTZ_MOVED, WPARAM("OTHER"), 0);
  EXPECT_TRUE(Driver().Checked("CHKPTZAuto"));
  panel.SendMessageA(WM_PTZ_MOVED, WPARAM("CAM001"), 0);
  EXPECT_FALSE(Driver().Checked("CHKPTZAuto"));
  // Flag 3 came from the click and 4 from the move of CAM001. The command count stays at 1: the
  // panel just shows that the scan has ended and sends no stop of its own.
  EXPECT_EQ(Flags(), (std::vector<WPARAM>{3, 4}));
  EXPECT_EQ(page.sent.size(), 1u);
}

TEST_F(PTZWndTest, ThePanelSitsAtTheMainWindowsBottomRightAndFollowsIt) {
  RECT client{};
  ::GetClientRect(page.GetSafeHwnd(), &client);
  // The panel's top left is the page's bottom right less the panel's size, turned into screen
  // coordinates because GetWindowRect reports those.
  POINT corner{client.right - CPTZWnd::kWidth, client.bottom - CPTZWnd::kHeight};
  ::ClientToScreen(page.GetSafeHwnd(), &corner);
  RECT r{};
  panel.GetWindowRect(r);
  EXPECT_EQ(r.left, corner.x);
  EXPECT_EQ(r.top, corner.y);
  EXPECT_EQ(r.right - r.left, CPTZWnd::kWidth);
  EXPECT_EQ(r.bottom - r.top, CPTZWnd::kHeight);
  page.MoveWindow(100, 60, 600, 480);
  // PlacePanel is called after the move. corner still holds the old place, so the expected
  // position is that place shifted by 60 and 20.
  panel.PlacePanel(page.GetSafeHwnd());
  panel.GetWindowRect(r);
  EXPECT_EQ(r.left, corner.x + 60);
  EXPECT_EQ(r.top, corner.y + 20);
}

TEST_F(PTZWndTest, ACellThatDoesNotPlayDisablesThePanel) {
  // A default state names no playing cell. The whole form is disabled by it, and a click on a
  // switch sends nothing.
  PTZ_PANEL_STATE s;
  panel.ApplyPanelState(s);
  EXPECT_FALSE(Driver().Enabled("UIFPTZ"));
  page.sent.clear();
  Driver().Click("CHKPTZLight");
  EXPECT_TRUE(page.sent.empty());
}

}  // namespace

namespace {

TEST_F(PTZWndTest, ACruiseRunsAndStopsByItsNumberAndAFailedCommandIsUndone) {
  CSkinCtrl* combo = Driver().Control("CMBCruise");
  ASSERT_NE(combo, nullptr);
  // The path number 16 is stored as item data while the item's index is 0. A param of 16 below
  // proves that the command carries the data and not the index.
  SkinCombo_SetItemData(combo, SkinCombo_AddItem(combo, "Path 16", 65001), 16);
  Driver().Click("RDOCruise");
  Driver().Select("CMBCruise", 0);
  EXPECT_EQ(Driver().Text("EDTCruise"), "Path 16");
  EXPECT_FALSE(Driver().Enabled("EDTCruise"));
  // The preset and cruise forms both have a button of this name, so it is looked up inside the
  // cruise form. The click is then sent to the panel with the control's pointer instead of by
  // name.
  CSkinCtrl* run = SkinCtrl_FindChild(Driver().Control("UIFCruise"), "BTNPTZExcute");
  ASSERT_NE(run, nullptr);
  auto clickRun = [&] {
    panel.SendMessageA(WM_SKIN_CLICKED, WPARAM(run), 0);
    PumpAfx();
  };
  // The steps build on each other and must keep their order: run, failed run undone, run again,
  // stop, failed stop undone. An undone 37 shows the path as idle again, and an undone 38 shows it
  // as running again. The lambdas capture nothing, so that they fit a plain function pointer, and
  // get the click as an argument.
  const struct {
    void (*step)(CPTZWnd&, const std::function<void()>&);
    int sent;  // 0: nothing sent
    const char* caption;
  } steps[] = {
      {[](CPTZWnd&, const std::function<void()>& click) { click(); }, 37, "停止"},
      {[](CPTZWnd& p, const std::function<void()>&) { p.SendMessageA(WM_PTZ_REVERT, 37, 0); }, 0, "调用"},
      {[](CPTZWnd&, const std::function<void()>& click) { click(); }, 37, "停止"},
      {[](CPTZWnd&, const std::function<void()>& click) { click(); }, 38, "调用"},
      {[](CPTZWnd& p, const std::function<void()>&) { p.SendMessageA(WM_PTZ_REVERT, 38, 0); }, 0, "停止"},
  };
  for (const auto& s : steps) {
    page.sent.clear();
    s.step(panel, clickRun);
    if (s.sent) {
      ASSERT_EQ(page.sent.size(), 1u);
      EXPECT_EQ(page.sent[0].command, s.sent);
      EXPECT_EQ(page.sent[0].param, 16);
    } else {
      EXPECT_TRUE(page.sent.empty());
    }
    EXPECT_EQ(SkinCtrl_GetText(run, 65001), s.caption);
    // The path can be chosen only while none runs, so the combo is enabled exactly when the
    // caption offers to call one.
    EXPECT_EQ(Driver().Enabled("CMBCruise"), std::string(s.caption) == "调用");
  }
  // The running path stays with its camera.
  panel.ApplyPanelState(StateOf("CAM004", cell.GetSafeHwnd()));
  // The last step left CAM001's path running. CAM004 shows an idle button all the same, and going
  // back to CAM001 brings the stop caption back.
  EXPECT_EQ(SkinCtrl_GetText(run, 65001), "调用");
  panel.ApplyPanelState(StateOf("CAM001", cell.GetSafeHwnd()));
  EXPECT_EQ(SkinCtrl_GetText(run, 65001), "停止");
  SaveArtifact(panel.GetHWND(), "ptz_panel_cruise");
}

}  // namespace
