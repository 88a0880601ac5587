// The main dialog's program icon: its big and small icon, the icon it is
// dragged by, and the picture it shows while minimised.
#include <gtest/gtest.h>

#include <vector>

#include "MainUIDlgFixture.h"
#include "Screenshots.h"
#include "solvind32/CSkinTestDriver.h"
#include "winapi/Resource.h"
#include "winapi/gdi.h"

namespace {

constexpr COLORREF kTile = RGB(0x2B, 0x6C, 0xC4);
constexpr COLORREF kCamera = RGB(0xFF, 0xFF, 0xFF);

class MainUIDlgIconTest : public MainUIDlgFixture {
 protected:
  void SetUp() override {
    MainUIDlgFixture::SetUp();
    MakeDialog();
  }

  // The dialog's own picture, its children (the pages and lists, which
  // cover its middle) put aside.
  std::string Shot(const std::string& name) {
    RedrawWindow(dlg_->m_hWnd, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(100);
    const std::string png = ArtifactPath(name);
    EXPECT_TRUE(SaveWindowShot(dlg_->m_hWnd, png));
    return png;
  }
};

std::vector<HWND> ShownChildren(HWND parent) {
  std::vector<HWND> shown;
  for (HWND child = GetWindow(parent, GW_CHILD); child != 0; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsWindowVisible(child)) shown.push_back(child);
  }
  return shown;
}

}  // namespace

TEST_F(MainUIDlgIconTest, TheProgramIconIsTheWindowsIconItsDragIconAndItsMinimisedPicture) {
  const HICON program = LoadIconA(0, MAKEINTRESOURCEA(128));
  ASSERT_NE(program, 0u);
  const HWND hwnd = dlg_->m_hWnd;
  EXPECT_EQ(static_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0)), program);
  EXPECT_EQ(static_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0)), program);
  EXPECT_EQ(static_cast<HICON>(SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0)), program);
  SIZE size{};
  ASSERT_TRUE(GetIconSize(program, &size));
  ASSERT_EQ(size.cx, 32);
  ASSERT_EQ(size.cy, 32);

  dlg_->ShowWindow(SW_SHOW);
  const std::vector<HWND> children = ShownChildren(hwnd);
  for (HWND child : children) ShowWindow(child, SW_HIDE);
  RECT client{};
  GetClientRect(hwnd, &client);
  const int left = (client.right - 32 + 1) / 2;
  const int top = (client.bottom - 32 + 1) / 2;
  // Points of the icon: its tile, the camera on it, and the form beside it.
  const POINT tile{left + 16, top + 6}, camera{left + 12, top + 20}, beside{left - 20, top + 16};
  const std::string shown = Shot("main_dialog_shown.png");

  // The header's minimise button, as a person presses it.
  CSkinTestDriver driver(hwnd);
  ASSERT_TRUE(driver.Click("ButtonMinWin"));
  ASSERT_TRUE(IsIconic(hwnd));
  const std::string minimised = Shot("main_dialog_minimised.png");
  EXPECT_EQ(PngPixel(minimised, tile.x, tile.y), kTile);
  EXPECT_EQ(PngPixel(minimised, camera.x, camera.y), kCamera);
  // Only the icon is drawn: the rest stays as the skin left it.
  EXPECT_EQ(PngPixel(minimised, beside.x, beside.y), PngPixel(shown, beside.x, beside.y));

  // Restored, the skin draws the window again.
  dlg_->ShowWindow(SW_RESTORE);
  const std::string restored = Shot("main_dialog_restored.png");
  for (const POINT& p : {tile, camera, beside}) {
    EXPECT_EQ(PngPixel(restored, p.x, p.y), PngPixel(shown, p.x, p.y)) << p.x << "," << p.y;
  }
  EXPECT_NE(PngPixel(restored, camera.x, camera.y), kCamera);
  for (HWND child : children) ShowWindow(child, SW_SHOW);
}
