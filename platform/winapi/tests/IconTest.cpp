// A window's two icons, kept by the default handling, and icons that are not
// in the module.
#include <gtest/gtest.h>

#include "TestWindow.h"
#include "winapi/Resource.h"
#include "winapi/gdi.h"

// Sends one window a fixed run of icon messages whose answers depend on the steps before them, so
// their order matters. A set answers with the icon it replaces, and an unknown kind answers 0 and
// changes nothing that is read here. The second test covers loading, measuring and drawing without
// a valid icon.
TEST(IconTest, AWindowKeepsItsSmallAndBigIconAndSetGivesTheOldOne) {
  Handler handler;
  HWND hwnd = MakeWindow(&handler);
  ASSERT_NE(hwnd, 0u);
  const struct {
    UINT message;
    WPARAM which;
    LPARAM icon;
    LRESULT answer;
  } steps[] = {
      {WM_GETICON, ICON_BIG, 0, 0},
      {WM_SETICON, ICON_BIG, 0x1C7, 0},
      {WM_SETICON, ICON_SMALL, 0x1C8, 0},
      {WM_GETICON, ICON_BIG, 0, 0x1C7},
      {WM_GETICON, ICON_SMALL, 0, 0x1C8},
      {WM_SETICON, ICON_BIG, 0x1C9, 0x1C7},
      {WM_GETICON, ICON_BIG, 0, 0x1C9},
      {WM_GETICON, 2, 0, 0},  // no such kind
      {WM_SETICON, 2, 0x1CA, 0},
  };
  for (const auto& s : steps)
    EXPECT_EQ(SendMessageA(hwnd, s.message, s.which, s.icon), s.answer) << s.message << " " << s.which;
  DestroyWindow(hwnd);
}

TEST(IconTest, AnIconTheModuleDoesNotHoldIsNoneAndDrawsNothing) {
  EXPECT_EQ(LoadIconA(0, MAKEINTRESOURCEA(4711)), 0u);
  EXPECT_EQ(LoadIconA(0, "named"), 0u);
  SIZE size{};
  EXPECT_FALSE(GetIconSize(0, &size));
  HDC dc = CreateCompatibleDC(0);
  // The value stands for no icon, so drawing reports FALSE.
  EXPECT_FALSE(DrawIcon(dc, 0, 0, 0x1C7));
  DeleteDC(dc);
}
