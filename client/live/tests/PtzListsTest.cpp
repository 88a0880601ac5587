// The PTZ panel's preset and cruise-path lists from the testbed's
// video-management service, reached through the "vms" application server
// of the platform the client connects to.
#include <gtest/gtest.h>

#include <cstring>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "PlatformTestBed.h"
#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "live/CPTZWnd.h"

// The platform's test bed forgets the launch values with this; the core
// tests' own version also moves the process log, which the worker of the
// other live tests must keep.
namespace launchtest {
void ResetLaunchPlatformData() {
  CLaunchPlatformLock lock;
  lock.Data() = LAUNCH_PLATFORM_DATA{};
}
}  // namespace launchtest

namespace {

class PtzListsTest : public platformtest::PlatformTestBed {
 protected:
  void SetUp() override {
    PlatformTestBed::SetUp();
    ASSERT_EQ(Connect(), 1);
    vms_.KeepPresets();
    OpenLiveSkin();
    RECT r{40, 40, 640, 520};
    ASSERT_TRUE(page.CreateEx(0, nullptr, "PtzListsPage", WS_POPUP | WS_VISIBLE, r, nullptr, 0));
    ASSERT_TRUE(panel.CreatePanel(page.GetSafeHwnd()));
    panel.ShowPanel(page.GetSafeHwnd());
  }
  void TearDown() override {
    panel.DestroyWindow();
    page.DestroyWindow();
    PlatformTestBed::TearDown();
  }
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
    for (int i = 0; c && i < SkinCombo_GetCount(c); ++i)
      out.push_back(std::to_string(SkinCombo_GetItemData(c, i)) + ":" + SkinCombo_GetItemText(c, i, 65001));
    return out;
  }

  CWnd page;
  CPTZWnd panel;
};

std::vector<std::string> DefaultCruises(int replaced = 0, const std::string& name = "") {
  std::vector<std::string> out;
  for (int i = 1; i <= 8; ++i)
    out.push_back(std::to_string(i) + ":" + (i == replaced ? name : "巡航路径" + std::to_string(i)));
  return out;
}

TEST_F(PtzListsTest, AnEmptyAnswerGivesNoPresetsAndTheEightDefaultCruises) {
  const size_t before = vms_.RequestCount();
  Show("LIST-EMPTY");
  ASSERT_TRUE(PumpAfxUntil([&] { return Entries("UIFCruise", "CMBCruise").size() == 8u; }, 15000));
  EXPECT_EQ(vms_.RequestCount(), before + 2);  // presets, then cruise paths
  EXPECT_TRUE(Entries("UIFPreset", "CMBPresetPoint").empty());
  EXPECT_EQ(Entries("UIFCruise", "CMBCruise"), DefaultCruises());
  EXPECT_EQ(CSkinTestDriver(panel.GetHWND()).Text("EDTCruise"), codepage::Utf8ToGbk("巡航路径1"));
}

TEST_F(PtzListsTest, ServiceNamesFillTheCombosAndTheCruiseNumbersKeepTheirPlaces) {
  vms_.AddPreset("LIST-1", 0, 1, "大门");
  vms_.AddPreset("LIST-1", 0, 4, "停车场");
  vms_.AddPreset("LIST-1", 1, 3, "外围巡航");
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
  std::snprintf(stale->indexCode, sizeof stale->indexCode, "LIST-2");
  stale->presets = ParsePtzRows("<rows><row type=\"0\" presetId=\"9\" name=\"x\" indexNo=\"9\"/></rows>");
  ::PostMessageA(panel.GetHWND(), WM_PTZ_LISTS_LOADED, reinterpret_cast<WPARAM>(stale), 0);
  PumpAfx();
  EXPECT_EQ(Entries("UIFPreset", "CMBPresetPoint"), (std::vector<std::string>{"1:大门", "4:停车场"}));
  // Switching cameras loads the other camera's names.
  Show("LIST-2");
  ASSERT_TRUE(PumpAfxUntil([&] { return Entries("UIFPreset", "CMBPresetPoint").size() == 1u; }, 15000));
  EXPECT_EQ(Entries("UIFPreset", "CMBPresetPoint"), (std::vector<std::string>{"9:别的相机"}));
  EXPECT_EQ(Entries("UIFCruise", "CMBCruise"), DefaultCruises());
}

TEST(PtzRowsTest, RowsAreReadInOrderAndUnreadableAnswersGiveNothing) {
  const auto rows = ParsePtzRows(
      "<rows><row type=\"1\" presetId=\"a\" name=\"n1\" indexNo=\"5\"/><row type=\"0\" name=\"n2\" indexNo=\"2\"/></rows>");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].num, 5);
  EXPECT_EQ(rows[0].type, 1);
  EXPECT_STREQ(rows[0].name, "n1");
  EXPECT_EQ(rows[0].flag, 1);
  EXPECT_EQ(rows[1].num, 2);
  const std::string longName(80, 'z');
  EXPECT_EQ(std::strlen(ParsePtzRows("<rows><row type=\"0\" name=\"" + longName + "\" indexNo=\"1\"/></rows>")[0].name),
            63u);
  for (const char* bad : {"", "<rows", "<other><row indexNo=\"1\"/></other>", "<rows/>"})
    EXPECT_TRUE(ParsePtzRows(bad).empty()) << bad;
}

}  // namespace
