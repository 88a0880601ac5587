// The state tip of the earlier library: no named alarm levels and no slot
// for plan playback.
#include <unistd.h>

#include "FenloweApi.h"
#include "polvenna/Polvenna.h"

namespace {

std::string TipText() {
  for (HWND tip = FindWindowExA(0, 0, "CTipWnd", nullptr); tip; tip = FindWindowExA(0, tip, "CTipWnd", nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tip, &pid);
    if (pid != static_cast<DWORD>(getpid()) || !IsWindowVisible(tip)) continue;
    char text[256] = {};
    GetWindowTextA(tip, text, sizeof text);
    return text;
  }
  return "";
}

using FenloweTipTest = FenloweTest;

TEST_F(FenloweTipTest, AlarmWordsGiveTheFourLevelsAndThePlanPlaybackSlotIsNotThere) {
  // Window 5 spans 200..400: slots of 24 pixels from x = 202, 2 apart.
  struct Case {
    int state, alarm;
    int x;
    const char* key;
  };
  const Case cases[] = {{0x100, 0, 210, "LANTW_LY_TIPS_ALARM_HIGH"},
                        {0x100, 2, 210, "LANTW_LY_TIPS_ALARM_LOW"},
                        {0x100, 0x301, 211, "LANTW_LY_TIPS_ALARM_UNKNOWN"},  // no named levels
                        {0x100 | 0x8000 | 0x800, 1, 236, "LANTW_LY_TIPS_CYCLE"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(a.SetWndState(h, 5, c.state, c.alarm));
    PostMessageA(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, 212));
    PumpMessages();
    EXPECT_EQ(TipText(), Polvenna_Text(c.key)) << c.alarm;
    PostMessageA(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));  // off the icons
    PumpMessages();
  }
}

}  // namespace
