// The PTZ panel's preset and cruise-path lists from the testbed's
// video-management service, reached through the "vms" application server
// of the platform the client connects to.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "PlatformTestBed.h"
#include "PtzTestPage.h"
#include "ModalSteps.h"
#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "core/TaskInfoMgr.h"
#include "live/CPTZWnd.h"

// The platform's test bed forgets the launch values with this; the core
// tests' own version also moves the process log, which the worker of the
// other live tests must keep.
namespace launchtest {
// Runs the PTZ panel under a recording page against a test service that counts requests. Showing a
// camera starts a load that asks for presets and then cruise paths, and the result returns as a
// posted message, so the tests pump until the combos fill. The editor tests queue steps before a
// call that returns only when the dialog ends; a step returns false to be tried again and true
// when done. Control text is GBK, expected text UTF-8. The function here puts the shared launch
// values back to their defaults under their lock.
void ResetLaunchPlatformData() {
  CLaunchPlatformLock lock;
  lock.Data() = LAUNCH_PLATFORM_DATA{};
}
}  // namespace launchtest

namespace {

class PtzListsTest : public platformtest::PlatformTestBed {
 protected:
  void SetUp() override {
    // The test bed must be up before Connect, and the connection must stand before a panel can ask
    // for lists.
    PlatformTestBed::SetUp();
    ASSERT_EQ(Connect(), 1);
    vms_.KeepPresets();
    OpenLiveSkin();
    ASSERT_TRUE(page.CreatePage());
    ASSERT_TRUE(panel.CreatePanel(page.GetSafeHwnd()));
    panel.ShowPanel(page.GetSafeHwnd());
  }
  void TearDown() override {
    // The panel goes first because it uses the page, and the test bed last because the panel's
    // loads are addressed to it.
    panel.DestroyWindow();
    page.DestroyWindow();
    PlatformTestBed::TearDown();
  }
  // Successive calls differ only in the camera code, so a second Show is a pure camera switch on
  // cell 0.
  void Show(const char* code) {
    PTZ_PANEL_STATE state;
    state.indexCode = code;
    state.cellIndex = 0;
    state.privilege = 1;
    state.playing = 1;
    panel.ApplyPanelState(state);
  }
  // The combo's entries as "number:name" (UTF-8).
  std::vector<std::string> Entries(const char* frame, const char* combo) {
    CSkinCtrl* c = SkinCtrl_FindChild(CSkinTestDriver(panel.GetHWND()).Control(frame), combo);
    std::vector<std::string> out;
    // A combo that is not found gives an empty list, so a wait on its size runs into its time
    // limit instead of using a null control.
    for (int i = 0; c && i < SkinCombo_GetCount(c); ++i)
      out.push_back(std::to_string(SkinCombo_GetItemData(c, i)) + ":" + SkinCombo_GetItemText(c, i, 65001));
    return out;
  }

  CPtzPage page;
  CPTZWnd panel;
};

// Builds the expected cruise combo: numbers 1 to 8 with their default names, one of them
// optionally renamed. The default of 0 matches no number; DefaultCruises(3, "x") gives "3:x" in
// third place and leaves the other seven alone.
std::vector<std::string> DefaultCruises(int replaced = 0, const std::string& name = "") {
  std::vector<std::string> out;
  for (int i = 1; i <= 8; ++i)
    out.push_back(std::to_string(i) + ":" + (i == replaced ? name : "巡航路径" + std::to_string(i)));
  return out;
}

TEST_F(PtzListsTest, AnEmptyAnswerGivesNoPresetsAndTheEightDefaultCruises) {
  // Taken before Show, so requests made while connecting do not count.
  const size_t before = vms_.RequestCount();
  Show("LIST-EMPTY");
  // Waits on the cruise combo because the preset combo is empty before and after this load and
  // could not signal its end.
  ASSERT_TRUE(PumpAfxUntil([&] { return Entries("UIFCruise", "CMBCruise").size() == 8u; }, 15000));
  EXPECT_EQ(vms_.RequestCount(), before + 2);  // presets, then cruise paths
  EXPECT_TRUE(Entries("UIFPreset", "CMBPresetPoint").empty());
  EXPECT_EQ(Entries("UIFCruise", "CMBCruise"), DefaultCruises());
  EXPECT_EQ(CSkinTestDriver(panel.GetHWND()).Text("EDTCruise"), codepage::Utf8ToGbk("巡航路径1"));
}

TEST_F(PtzListsTest, ServiceNamesFillTheCombosAndTheCruiseNumbersKeepTheirPlaces) {
  // The second argument separates the two kinds of row: 0 is a preset, 1 a cruise path.
  vms_.AddPreset("LIST-1", 0, 1, "大门");
  vms_.AddPreset("LIST-1", 0, 4, "停车场");
  vms_.AddPreset("LIST-1", 1, 3, "外围巡航");
  // Number 12 lies beyond the eight cruise places, so this name must not turn up in the combo.
  vms_.AddPreset("LIST-1", 1, 12, "不显示");
  vms_.AddPreset("LIST-2", 0, 9, "别的相机");
  Show("LIST-1");
  ASSERT_TRUE(PumpAfxUntil([&] { return Entries("UIFPreset", "CMBPresetPoint").size() == 2u; }, 15000));
  EXPECT_EQ(Entries("UIFPreset", "CMBPresetPoint"), (std::vector<std::string>{"1:大门", "4:停车场"}));
  EXPECT_EQ(Entries("UIFCruise", "CMBCruise"), DefaultCruises(3, "外围巡航"));
  EXPECT_EQ(panel.Presets().size(), 2u);
  EXPECT_EQ(panel.Cruises().size(), 8u);
  // A load for a camera no longer shown is dropped when it arrives.
  auto stale = new PTZ_LISTS_RESULT;
  // The result names LIST-2 while the panel shows LIST-1. Its row is well formed, so if the panel
  // took it, the preset combo would read "9:x". The test gives the object away with the post and
  // does not touch it again.
  std::snprintf(stale->indexCode, sizeof stale->indexCode, "LIST-2");
  stale->presets = ParsePtzRows("<rows><row type=\"0\" presetId=\"9\" name=\"x\" indexNo=\"9\"/></rows>");
  ::PostMessageA(panel.GetHWND(), WM_PTZ_LISTS_LOADED, reinterpret_cast<WPARAM>(stale), 0);
  PumpAfx();
  EXPECT_EQ(Entries("UIFPreset", "CMBPresetPoint"), (std::vector<std::string>{"1:大门", "4:停车场"}));
  // Switching cameras loads the other camera's names.
  Show("LIST-2");
  ASSERT_TRUE(PumpAfxUntil([&] { return Entries("UIFPreset", "CMBPresetPoint").size() == 1u; }, 15000));
  EXPECT_EQ(Entries("UIFPreset", "CMBPresetPoint"), (std::vector<std::string>{"9:别的相机"}));
  // Place 3 is back to its default name: nothing of the previous camera's cruise list is left
  // over.
  EXPECT_EQ(Entries("UIFCruise", "CMBCruise"), DefaultCruises());
}

// While one load is at the service, camera switches replace the load that
// waits: only the last camera's lists are asked for next.
TEST_F(PtzListsTest, AtMostOneLoadWaitsBehindTheRunningOne) {
  // Only the last camera has a preset, so one entry in the combo proves that its load has arrived.
  vms_.AddPreset("WAIT-D", 0, 2, "最后");
  const size_t before = vms_.RequestCount();
  // The hold must be on before the first Show; otherwise that load could finish before the
  // switches come.
  vms_.HoldLists(true);
  Show("WAIT-A");
  // The first request has to be at the service before the other cameras are shown. Until then
  // WAIT-A might itself be the waiting load and be replaced.
  ASSERT_TRUE(PumpAfxUntil([&] { return vms_.RequestCount() == before + 1; }, 15000));
  for (const char* code : {"WAIT-B", "WAIT-C", "WAIT-D"}) Show(code);
  vms_.HoldLists(false);
  ASSERT_TRUE(PumpAfxUntil([&] { return Entries("UIFPreset", "CMBPresetPoint").size() == 1u; }, 15000));
  EXPECT_EQ(Entries("UIFPreset", "CMBPresetPoint"), (std::vector<std::string>{"2:最后"}));
  // One more switch: its load follows directly, so nothing else waited.
  Show("WAIT-E");
  // Each load makes two requests, so the three loads expected here (A, D and E) make six. A load
  // for B or C would push E's requests out of the first six and show in the list below.
  ASSERT_TRUE(PumpAfxUntil([&] { return vms_.RequestCount() == before + 6; }, 15000));
  std::vector<std::string> asked;
  const std::vector<std::string> requests = vms_.Requests();
  for (size_t i = before; i < requests.size(); ++i) {
    const size_t at = requests[i].find("WAIT-");
    // Six characters take in "WAIT-" and the letter after it. A request without a camera code
    // becomes "?" and fails the comparison.
    asked.push_back(at == std::string::npos ? "?" : requests[i].substr(at, 6));
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"WAIT-A", "WAIT-A", "WAIT-D", "WAIT-D", "WAIT-E", "WAIT-E"}));
}

TEST_F(PtzListsTest, ThePresetEditorProposesAFreeNumberRefusesBadNamesAndSaves) {
  CTaskInfoMgr::GetInstance()->SetPrivilege("LIST-ED", "quelt_010100,quelt_010200");
  vms_.AddPreset("LIST-ED", 0, 1, "大门");
  vms_.AddPreset("LIST-ED", 0, 2, "后门");
  // Numbers 1, 2 and 4 are taken, which leaves 3 as the lowest free one for the editor to propose.
  vms_.AddPreset("LIST-ED", 0, 4, "停车场");
  Show("LIST-ED");
  ASSERT_TRUE(PumpAfxUntil([&] { return Entries("UIFPreset", "CMBPresetPoint").size() == 3u; }, 15000));
  CSkinTestDriver panelDriver(panel.GetHWND());
  CSkinCtrl* presetEdit = SkinCtrl_FindChild(panelDriver.Control("UIFPreset"), "EDTPresetPoint");
  SkinEdit_SetText(presetEdit, "abc");  // neither a preset name nor a number
  struct Seen {
    std::string number, name, afterColon, afterTyping, duplicate;
  };
  // Held by shared pointer because the steps capture by value: their copies all write to this one
  // record.
  auto seen = std::make_shared<Seen>();
  auto steps = std::make_shared<std::deque<std::function<bool()>>>();
  // Looked up afresh in each step, since neither the editor nor the box exists while the steps are
  // being queued.
  auto editor = [] { return FindFormWithControl("EDTPresetName"); };
  auto box = [] { return FindFormWithControl("InfoText"); };
  steps->push_back([=] {
    if (!editor()) return false;
    CSkinTestDriver d(editor());
    seen->number = d.Text("EDTPresetID");
    seen->name = codepage::GbkToUtf8(d.Text("EDTPresetName"));
    SaveArtifact(editor(), "ptz_preset_editor");
    d.PostType("EDTPresetName", ":");
    return true;
  });
  // Each typing is read back once the edit shows it (or after a bound of ticks).
  auto tries = std::make_shared<int>(0);
  auto settled = [=](const char* utf8) {
    // The 401st look gives up, so a wrong text reaches the EXPECT below instead of leaving the
    // modal editor open for good. The count then starts again from zero.
    const bool done = codepage::GbkToUtf8(CSkinTestDriver(editor()).Text("EDTPresetName")) == utf8 || ++*tries > 400;
    if (done) *tries = 0;
    return done;
  };
  steps->push_back([=] {
    CSkinTestDriver d(editor());
    // Read without waiting, as a refused colon changes nothing that could be waited for. A colon
    // accepted late would still show in afterTyping.
    seen->afterColon = codepage::GbkToUtf8(d.Text("EDTPresetName"));
    d.PostType("EDTPresetName", "abcd");
    return true;
  });
  steps->push_back([=] {
    if (!settled("新预置点3abcd")) return false;
    CSkinTestDriver d(editor());
    seen->afterTyping = codepage::GbkToUtf8(d.Text("EDTPresetName"));
    // This name already belongs to preset 2, so the save must end in a message box and leave the
    // editor open.
    SkinEdit_SetText(d.Control("EDTPresetName"), codepage::Utf8ToGbk("后门").c_str());
    // Posted rather than sent: the save opens a modal box, and a direct click would hold this step
    // until the box closed, while the next step is the one that closes it.
    d.PostClick("BTNSave");
    return true;
  });
  steps->push_back([=] {
    if (!box()) return false;
    CSkinTestDriver b(box());
    seen->duplicate = codepage::GbkToUtf8(b.Text("InfoText"));
    b.PostClick("BtnOK");
    return true;
  });
  steps->push_back([=] {
    // The editor can take the second name only after the box has gone.
    if (box()) return false;
    CSkinTestDriver d(editor());
    SkinEdit_SetText(d.Control("EDTPresetName"), codepage::Utf8ToGbk("北门").c_str());
    d.PostClick("BTNSave");
    return true;
  });
  // Must come before the click, which does not return until the editor closes.
  RunSteps(steps);
  panelDriver.Click("BTNPTZSet");  // runs the editor to its end
  // A step left over means the editor ended early and the values in seen are incomplete.
  EXPECT_TRUE(steps->empty());
  EXPECT_EQ(seen->number, "3");
  EXPECT_EQ(seen->name, "新预置点3");
  EXPECT_EQ(seen->afterColon, "新预置点3");
  EXPECT_EQ(seen->afterTyping, "新预置点3abcd");
  EXPECT_EQ(seen->duplicate, "设置预置点失败!预置点名称已存在.");
  // Saved on the service, then the camera is told to store the position.
  ASSERT_EQ(page.sent.size(), 1u);
  EXPECT_EQ(page.sent[0].command, 8);
  EXPECT_EQ(page.sent[0].action, 0);
  // The number proposed by the editor goes to the camera, with the cell index that Show set.
  EXPECT_EQ(page.sent[0].param, 3);
  EXPECT_EQ(page.cells[0], 0);
  // The fourth entry comes from a fresh load after the save, and it stands in number order between
  // 2 and 4.
  ASSERT_TRUE(PumpAfxUntil([&] { return Entries("UIFPreset", "CMBPresetPoint").size() == 4u; }, 15000));
  EXPECT_EQ(Entries("UIFPreset", "CMBPresetPoint"),
            (std::vector<std::string>{"1:大门", "2:后门", "3:北门", "4:停车场"}));
}

// The selections of a row's three combos: preset, dwell time, speed.
std::vector<int> RowOf(HWND editor, int row) {
  CSkinCtrl* list = CSkinTestDriver(editor).Control("LVWPath");
  std::vector<int> out;
  const struct {
    int column;
    const char* name;
  } cells[] = {{0, "CMBPresetPoint"}, {2, "CMBPresetTime"}, {1, "CMBPresetSpeed"}};
  // Follows the order of the table above, not of the columns, so {128, 30, 40} reads preset 128,
  // 30 seconds, speed 40. The values are the items' data, not their indexes, and -1 stands for no
  // selection.
  for (const auto& c : cells) {
    CSkinCtrl* combo = SkinCell_GetControl(SkinList_GetCell(list, row, c.column), c.name);
    const int sel = SkinCombo_GetCurSel(combo);
    out.push_back(sel < 0 ? -1 : static_cast<int>(SkinCombo_GetItemData(combo, sel)));
  }
  return out;
}

TEST_F(PtzListsTest, TheCruiseEditorShowsTheCamerasPointsChecksAndSaves) {
  CTaskInfoMgr::GetInstance()->SetPrivilege("LIST-CR", "quelt_010100,quelt_010200");
  vms_.AddPreset("LIST-CR", 1, 2, "外围巡航");
  Show("LIST-CR");
  ASSERT_TRUE(PumpAfxUntil([&] { return Entries("UIFCruise", "CMBCruise").size() == 8u; }, 15000));
  CSkinTestDriver panelDriver(panel.GetHWND());
  panelDriver.Click("RDOCruise");
  // The cruise frame's buttons share their names with the preset frame's:
  // their clicks are handed to the panel as its form hands them.
  CSkinCtrl* setButton = SkinCtrl_FindChild(panelDriver.Control("UIFCruise"), "BTNPTZSet");
  auto click = [&](CSkinCtrl* ctrl) { ::SendMessageA(panel.GetHWND(), WM_SKIN_CLICKED, reinterpret_cast<WPARAM>(ctrl), 0); };
  click(setButton);
  // The panel asks the live page for the points of path 1 first.
  ASSERT_EQ(page.queries.size(), 1u);
  EXPECT_EQ(page.queries[0].routeNumber, 1);
  EXPECT_STREQ(page.queries[0].indexCode, "LIST-CR");
  // The editor gets a bare pointer to this answer, so it must live until the SendMessage below has
  // returned.
  auto answer = std::make_unique<CRUISE_RESULT_INFO>();
  answer->pointCount = 3;
  // The fields run preset, dwell seconds, speed. The first and last points hold values the editor
  // replaces; the middle one is in range and must come through unchanged.
  answer->points[0] = PTZ_POINT{0, 45, 0, 0};
  answer->points[1] = PTZ_POINT{128, 30, 40, 0};
  answer->points[2] = PTZ_POINT{200, 1, 5, 0};
  struct Seen {
    std::vector<std::vector<int>> rows;
    std::string noRow, tooMany, duplicate, question;
    std::vector<int> afterUp;
    int afterDelete = 0;
    int rowsAtLimit = 0;
  };
  auto seen = std::make_shared<Seen>();
  auto steps = std::make_shared<std::deque<std::function<bool()>>>();
  auto editor = [] { return FindFormWithControl("LVWPath"); };
  auto box = [] { return FindFormWithControl("InfoText"); };
  // Makes a step that waits for a message box, stores its text and presses OK. The target pointer
  // leads into seen, which outlives the steps because the test itself holds it.
  auto answerBox = [=](std::string* into) {
    return [=] {
      if (!box()) return false;
      CSkinTestDriver b(box());
      *into = codepage::GbkToUtf8(b.Text("InfoText"));
      b.PostClick("BtnOK");
      return true;
    };
  };
  // Queued after a box is answered, so the following clicks do not reach an editor still blocked
  // by it.
  auto boxGone = [=] { return box() == 0; };
  steps->push_back([=] {
    if (!editor()) return false;
    for (int row = 0; row < 3; ++row) seen->rows.push_back(RowOf(editor(), row));
    SaveArtifact(editor(), "ptz_cruise_editor");
    // No row is selected yet, so this delete is answered with a message instead of a question.
    CSkinTestDriver(editor()).PostClick("BTNListDel");
    return true;
  });
  steps->push_back(answerBox(&seen->noRow));
  steps->push_back(boxGone);
  // Row 1 up to the top, then deleted after its question: two rows stay.
  steps->push_back([=] {
    CSkinTestDriver d(editor());
    // Rows count from 0, so this is the point with preset 128.
    d.PostClickRow("LVWPath", 1);
    d.PostClick("BTNListUp");
    return true;
  });
  steps->push_back([=] {
    // Waits until the posted move has taken effect. The moved row stays selected, which is why the
    // delete that follows asks about it.
    if (RowOf(editor(), 0) != std::vector<int>{128, 30, 40}) return false;
    seen->afterUp = RowOf(editor(), 0);
    CSkinTestDriver(editor()).PostClick("BTNListDel");
    return true;
  });
  steps->push_back([=] {
    if (!box()) return false;
    CSkinTestDriver b(box());
    seen->question = codepage::GbkToUtf8(b.Text("InfoText"));
    b.PostClick("BtnYes");
    return true;
  });
  steps->push_back([=] {
    if (box()) return false;
    seen->afterDelete = SkinList_GetItemCount(CSkinTestDriver(editor()).Control("LVWPath"));
    // Two rows are left, and thirty more bring the list to exactly 32.
    for (int i = 0; i < 30; ++i) CSkinTestDriver(editor()).PostClick("BTNListAdd");
    return true;
  });
  steps->push_back([=] {
    seen->rowsAtLimit = SkinList_GetItemCount(CSkinTestDriver(editor()).Control("LVWPath"));
    // The clicks were posted, so the count is read again on each try until all have been handled.
    // Only then does one more click ask for a 33rd row.
    if (seen->rowsAtLimit < 32) return false;
    CSkinTestDriver(editor()).PostClick("BTNListAdd");
    return true;
  });
  steps->push_back(answerBox(&seen->tooMany));
  steps->push_back([=] {
    if (box()) return false;
    CSkinTestDriver d(editor());
    // The name of path 2, while the editor is working on path 1.
    SkinEdit_SetText(d.Control("EDTCruiseName"), codepage::Utf8ToGbk("外围巡航").c_str());
    d.PostClick("BTNSave");
    return true;
  });
  steps->push_back(answerBox(&seen->duplicate));
  steps->push_back([=] {
    if (box()) return false;
    CSkinTestDriver d(editor());
    SkinEdit_SetText(d.Control("EDTCruiseName"), codepage::Utf8ToGbk("夜间巡航").c_str());
    d.PostClick("BTNSave");
    return true;
  });
  // As with the preset editor, the steps are queued before the message that runs the dialog.
  RunSteps(steps);
  ::SendMessageA(panel.GetHWND(), WM_PTZ_CRUISE_EDIT, 0, reinterpret_cast<LPARAM>(answer.get()));
  EXPECT_TRUE(steps->empty());
  // Preset 0 and 200 show preset 1, speed 0 shows 20, 45 seconds show 2.
  EXPECT_EQ(seen->rows, (std::vector<std::vector<int>>{{1, 2, 20}, {128, 30, 40}, {1, 1, 5}}));
  EXPECT_EQ(seen->noRow, "请选择预置点!");
  EXPECT_EQ(seen->afterUp, (std::vector<int>{128, 30, 40}));
  EXPECT_EQ(seen->question, "请确认是否删除该巡航点？");
  EXPECT_EQ(seen->afterDelete, 2);
  EXPECT_EQ(seen->rowsAtLimit, 32);
  EXPECT_EQ(seen->tooMany, "巡航点不得超过32个");
  EXPECT_EQ(seen->duplicate, "设置巡航路径失败!巡航路径名称已存在.");
  // The name went to the service, the points to the live page.
  ASSERT_EQ(page.paths.size(), 1u);
  EXPECT_EQ(page.paths[0].windowKey, 0);
  EXPECT_EQ(page.paths[0].routeNumber, 1);
  EXPECT_EQ(page.paths[0].pointCount, 32);
  // The deleted row was the one moved to the top, so the first saved point is the original first
  // one with its replaced values: preset 1, 2 seconds, speed 20. The last is one of the added
  // rows.
  EXPECT_EQ(page.paths[0].points[0].preset, 1);
  EXPECT_EQ(page.paths[0].points[0].dwellSeconds, 2);
  EXPECT_EQ(page.paths[0].points[0].speed, 20);
  EXPECT_EQ(page.paths[0].points[31].preset, 1);
  ASSERT_TRUE(PumpAfxUntil([&] { return Entries("UIFCruise", "CMBCruise")[0] == "1:夜间巡航"; }, 15000));
  EXPECT_EQ(Entries("UIFCruise", "CMBCruise")[1], "2:外围巡航");
  // While a path runs it cannot be edited.
  SkinEdit_SetText(SkinCtrl_FindChild(panelDriver.Control("UIFCruise"), "EDTCruise"), "1");
  click(SkinCtrl_FindChild(panelDriver.Control("UIFCruise"), "BTNPTZExcute"));
  ASSERT_FALSE(page.sent.empty());
  EXPECT_EQ(page.sent.back().command, 37);
  BoxAnswer running;
  // Arranged before the click, since the box it answers is modal.
  AnswerNextBox(&running);
  click(setButton);
  ASSERT_TRUE(PumpAfxUntil([&] { return running.shown; }, 15000));
  EXPECT_EQ(codepage::GbkToUtf8(running.text), "巡航路径正在调用，请先停止!");
  // Still the one query from the first opening: the refusal comes before the page is asked for
  // points.
  EXPECT_EQ(page.queries.size(), 1u);
}

TEST(PtzRowsTest, RowsAreReadInOrderAndUnreadableAnswersGiveNothing) {
  const auto rows = ParsePtzRows(
      "<rows><row type=\"1\" presetId=\"a\" name=\"n1\" indexNo=\"5\"/><row type=\"0\" name=\"n2\" indexNo=\"2\"/></rows>");
  ASSERT_EQ(rows.size(), 2u);
  // Number 5 stays ahead of 2: rows keep the order of the answer and are not sorted by number.
  EXPECT_EQ(rows[0].num, 5);
  EXPECT_EQ(rows[0].type, 1);
  EXPECT_STREQ(rows[0].name, "n1");
  EXPECT_EQ(rows[0].flag, 1);
  EXPECT_EQ(rows[1].num, 2);
  // A name of 80 letters is cut to 63.
  const std::string longName(80, 'z');
  EXPECT_EQ(std::strlen(ParsePtzRows("<rows><row type=\"0\" name=\"" + longName + "\" indexNo=\"1\"/></rows>")[0].name),
            63u);
  // In turn: no text, a broken tag, a wrong root element and a root without rows.
  for (const char* bad : {"", "<rows", "<other><row indexNo=\"1\"/></other>", "<rows/>"})
    EXPECT_TRUE(ParsePtzRows(bad).empty()) << bad;
}

}  // namespace
