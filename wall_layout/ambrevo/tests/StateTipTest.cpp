// The state tip over a window's icon row, with the alarm names of the
// settings file beside the library.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "AmbrevoTestSupport.h"
#include "polvenna/Polvenna.h"

namespace {

// The tip of this process that shows, or 0.
HWND VisibleTip() {
  // Walks the top-level windows of this class, each search continuing after the last window found.
  for (HWND tip = FindWindowExA(0, 0, "CTipWnd", nullptr); tip; tip = FindWindowExA(0, tip, "CTipWnd", nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tip, &pid);
    // Other processes on the same desktop may have tips of the same class, so the process id is
    // compared as well.
    if (pid == static_cast<DWORD>(getpid()) && IsWindowVisible(tip)) return tip;
  }
  return 0;
}

// Gives an empty string both when no tip shows and when a tip has no text.
std::string TipText() {
  HWND tip = VisibleTip();
  char text[256] = {};
  if (tip) GetWindowTextA(tip, text, sizeof text);
  return text;
}

class StateTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h = MakeLayout(owner, 400, 400);
    ASSERT_NE(h, nullptr);
    layout = Api().Layout_GetLayoutWnd(h);
  }
  void TearDown() override {
    Api().Layout_DestroyHandle(&h);
    // Keeps one test's settings from reaching the next. Removing a file that was never written is
    // not an error.
    std::filesystem::remove(IniPath());
  }
  void Move(int x, int y) {
    PostMessageA(layout, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PumpMessages();
  }
  // The settings file sits beside the library, in the programs' folder.
  static std::filesystem::path IniPath() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "DefCfg.ini";
  }
  static void WriteIni(int sig) {
    // Opening truncates, so each call replaces the earlier setting, and the stream closes on
    // return, before the next mouse move is sent.
    std::ofstream out(IniPath());
    out << "[Tvwall]\ntvwall_alr_sig=" << sig << "\n";
  }

  Owner owner;
  LayoutHandle h = nullptr;
  HWND layout = 0;
};

// The slots start 28 pixels apart, at 102, 130 and 158, in the order alarm, preview, playback,
// whatever the order of the bits. So x = 140 is in the second and 165 in the third.
TEST_F(StateTipTest, TheSlotUnderTheCursorNamesItsKind) {
  // Window 5 spans 100..200: slots of alarm, preview, playback from x = 102.
  Api().Layout_SetWndState(h, 5, 0x100 | 0x8 | 0x10, 1);
  struct Case {
    int x, y;
    const char* key;
  };
  const Case cases[] = {{140, 110, "LANTW_LY_TIPS_PREVIEW"},
                        {165, 110, "LANTW_LY_TIPS_PLAYBACK"},
                        {110, 110, "LANTW_LY_TIPS_ALARM_MID"},
                        {110, 140, nullptr},   // below the icon row
                        {190, 110, nullptr}};  // past the last slot
  for (const Case& c : cases) {
    Move(c.x, c.y);
    EXPECT_EQ(TipText(), c.key ? Polvenna_Text(c.key) : std::string()) << c.x << "," << c.y;
  }
  // The last case left no tip showing, so one is brought up again for the picture.
  Move(165, 110);
  SaveArtifact(VisibleTip(), "ambrevo_state_tip.png");
}

TEST_F(StateTipTest, NamedAlarmLevelsComeFromTheSettingsFile) {
  Api().Layout_SetWndState(h, 5, 0x100, 0x301);
  WriteIni(1);
  Move(110, 110);
  // The literal is split before the 1 because a hex escape takes every hex digit that follows it.
  EXPECT_EQ(TipText(), "\xB1\xA8\xBE\xAF\xB5\xC8\xBC\xB6" "1");  // 报警等级1 in GBK
  // The new setting counts at the next move, without rebuilding the layout. The move goes to a
  // neighbouring point, so the check does not depend on how a repeated position is treated.
  WriteIni(0);
  Move(111, 110);
  EXPECT_EQ(TipText(), "");
}

TEST_F(StateTipTest, CruiseCellsHaveALampSlotAndTheirOwnAlarmTexts) {
  CruiseWndInfo info;
  info.pos = {0.25, 0.25, 0.5, 0.5};
  info.bindIds = {1};
  info.areaIds = {0};
  info.planNumbers = {-1};
  ASSERT_TRUE(Api().Layout_AddCruiseWnd(h, -1, &info));
  const HWND cruise = Api().Layout_GetCruiseWnd(h, -1, 1);
  // Cruise cells are windows of their own with their own client coordinates. The real cursor is
  // moved too, so that it agrees with the position in the message.
  auto moveInCruise = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(cruise, &p);
    SetCursorPos(p.x, p.y);
    PostMessageA(cruise, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PumpMessages();
  };
  // The lamp takes the first slot although it has no tip, which pushes sound to the second, at x =
  // 38.
  Api().Layout_SetCruiseWndState(h, -1, 1, 0x4000 | 0x1000, -1);
  moveInCruise(12, 12);  // the lamp: no tip
  EXPECT_EQ(TipText(), "");
  moveInCruise(38, 12);
  EXPECT_EQ(TipText(), Polvenna_Text("LANTW_LY_TIPS_SOUND"));
  WriteIni(1);
  Api().Layout_SetCruiseWndState(h, -1, 1, 0x100, 0x301);
  moveInCruise(12, 13);
  EXPECT_EQ(TipText(), "\xB1\xA8\xBE\xAF\xB5\xC8\xBC\xB6" "1");
  // With the names still switched on, 0x303 has no name of its own and gives no tip. The keywords
  // set below then supply the text for this same state.
  Api().Layout_SetCruiseWndState(h, -1, 1, 0x100, 0x303);
  moveInCruise(12, 12);
  EXPECT_EQ(TipText(), "");
  const std::string keywords = "smoke";
  Api().Layout_SetCruiseWndAlarmKeywords(h, -1, 1, &keywords);
  moveInCruise(12, 13);
  EXPECT_EQ(TipText(), "smoke");
}

TEST_F(StateTipTest, TheTextTipShowsTheWholeTextOverWhereItIsDrawn) {
  Api().Layout_ShowWndText(h, true);
  const std::string first = "A rather long camera name";
  Api().Layout_SetWndText(h, 5, &first, "");
  Move(150, 150);  // the middle of window 5, where the text is drawn
  EXPECT_EQ(TipText(), first);
  // Still inside window 5, which reaches down to 200, so it is the text's own area that counts and
  // not the window's.
  Move(150, 190);  // below the text
  EXPECT_EQ(TipText(), "");
  Api().Layout_ShowWndText(h, false);
  Move(150, 150);
  EXPECT_EQ(TipText(), "");
}

}  // namespace
