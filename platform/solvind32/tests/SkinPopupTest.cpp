// Combo drop lists and pop-up menus are windows of their own: not cut by
// the form, kept on the monitor, with hover, arrow keys, and closing on a
// click elsewhere. A skinned top-level window follows its size.

#include <string>

#include "CSkinCtrl.h"
#include "CSkinMenu.h"
#include "CSkinPopupList.h"
#include "SkinMenuPopup.h"
#include "Screenshots.h"
#include "SkinFixture.h"
#include "codepage/codepage.h"
#include "winapi/Input.h"

namespace {

HWND OpenList(CSkinTestDriver& driver) {
  driver.Click("ComboStream");
  return SkinMenu_GetOpenPopup();
}

TEST_F(SkinFixture, TheDropListIsAPopupUnderTheBoxThatTheFormDoesNotCut) {
  CSkinTestDriver driver(hwnd_);
  CSkinCtrl* combo = Ctrl("ComboStream");
  for (int i = 0; i < 12; ++i) SkinCombo_AddItem(combo, ("通道 " + std::to_string(i + 4)).c_str(), 65001);
  // The form ends 400 pixels down; the list of 15 rows shows 10 and goes on below the form.
  HWND list = OpenList(driver);
  ASSERT_NE(list, 0u);
  EXPECT_EQ(GetAncestor(list, GA_ROOT), list) << "a top-level window";
  RECT box = combo->rect, lr{};
  MapWindowPoints(hwnd_, 0, reinterpret_cast<POINT*>(&box), 2);
  GetWindowRect(list, &lr);
  EXPECT_EQ(lr.left, box.left);
  EXPECT_EQ(lr.top, box.bottom);
  EXPECT_EQ(lr.right - lr.left, box.right - box.left);
  EXPECT_EQ(lr.bottom - lr.top, 10 * combo->itemHeight + 4);
  RECT form{};
  GetWindowRect(hwnd_, &form);
  EXPECT_GT(lr.bottom, form.bottom - 200);
  // Hover follows the mouse.
  POINT row{};
  ASSERT_TRUE(CSkinPopupList::RowPoint(list, 2, &row));
  PostMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(row.x, row.y));
  CSkinTestDriver::Pump();
  ASSERT_TRUE(SaveWindowPng(list, ArtifactPath("combo_drop_list.png").c_str()));
  // The keys scroll the list to the last item; Enter picks it.
  driver.Key(VK_END);
  driver.Key(VK_RETURN);
  EXPECT_EQ(SkinCombo_GetCurSel(combo), 14);
  EXPECT_EQ(codepage::GbkToUtf8(driver.Text("ComboStream")), "通道 15");
  EXPECT_EQ(SkinMenu_GetOpenPopup(), 0u);
  EXPECT_FALSE(IsWindow(list));
}

TEST_F(SkinFixture, ADropListWithoutRoomBelowOpensAboveTheBox) {
  CSkinTestDriver driver(hwnd_);
  // The work area ends 40 pixels above the screen's bottom.
  SetWindowPos(hwnd_, 0, 300, 1080 - 40 - 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  HWND list = OpenList(driver);
  ASSERT_NE(list, 0u);
  RECT box = Ctrl("ComboStream")->rect, lr{};
  MapWindowPoints(hwnd_, 0, reinterpret_cast<POINT*>(&box), 2);
  GetWindowRect(list, &lr);
  EXPECT_EQ(lr.bottom, box.top);
  // A click elsewhere closes it and picks nothing.
  POINT away{box.left - 50, box.top - 100};
  InjectMouseInput(WM_LBUTTONDOWN, away.x, away.y);
  InjectMouseInput(WM_LBUTTONUP, away.x, away.y);
  CSkinTestDriver::Pump();
  EXPECT_FALSE(IsWindow(list));
  EXPECT_TRUE(Of(WM_SKIN_COMBO_SELENDOK).empty());
  EXPECT_FALSE(Ctrl("ComboStream")->dropped);
}

TEST_F(SkinFixture, PopupMenusFitTheirTextsFollowTheMouseAndKeysAndCloseOnAClickElsewhere) {
  CSkinTestDriver driver(hwnd_);
  auto* menu = static_cast<CSkinMenu*>(Skin_FindResource(SKIN_RES_MENU, "popupmenumain"));
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(SkinMenu_TrackPopup(menu, 0, 300, 300, hwnd_));
  HWND popup = SkinMenu_GetOpenPopup();
  RECT narrow{};
  GetWindowRect(popup, &narrow);
  EXPECT_EQ(narrow.left, 300);
  // Clicking elsewhere (the form under it) closes the menu without a command.
  InjectMouseInput(WM_LBUTTONDOWN, 150, 150);
  InjectMouseInput(WM_LBUTTONUP, 150, 150);
  CSkinTestDriver::Pump();
  EXPECT_EQ(SkinMenu_GetOpenPopup(), 0u);
  EXPECT_TRUE(Of(WM_SKIN_MENU_COMMAND).empty());

  // A long item widens the menu.
  menu->items.push_back(SkinMenuItem{400, codepage::Utf8ToGbk("导出全部监控点的录像文件到本地"), true, false});
  ASSERT_TRUE(SkinMenu_TrackPopup(menu, 0, 300, 300, hwnd_));
  popup = SkinMenu_GetOpenPopup();
  RECT wide{};
  GetWindowRect(popup, &wide);
  EXPECT_GT(wide.right - wide.left, narrow.right - narrow.left + 40);
  // Down skips the separator and the item disabled by its position.
  SkinMenu_EnableItemByPosition(menu, 2, false);  // 关于 (id 300)
  SkinMenu_TrackPopup(menu, 0, 300, 300, hwnd_);
  popup = SkinMenu_GetOpenPopup();
  POINT pt{};
  ASSERT_TRUE(SkinMenuPopup_ItemPoint(popup, 200, &pt));
  PostMessageA(popup, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
  CSkinTestDriver::Pump();
  ASSERT_TRUE(SaveWindowPng(popup, ArtifactPath("popup_menu_hover.png").c_str()));
  InjectKeyInput(WM_KEYDOWN, VK_UP);  // from 退出 over the disabled item and the separator to 设置
  InjectKeyInput(WM_KEYDOWN, VK_RETURN);
  CSkinTestDriver::Pump();
  auto chosen = Of(WM_SKIN_MENU_COMMAND);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].wParam, 100u);
  menu->items.pop_back();
  SkinMenu_EnableItem(menu, 300, true);
}

TEST_F(SkinFixture, ATopLevelFormCoversItsWindowAfterAResize) {
  CSkinTestDriver driver(hwnd_);
  SetWindowPos(hwnd_, 0, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
  CSkinTestDriver::Pump();
  ASSERT_TRUE(driver.SavePng(ArtifactPath("sample_form_resized.png")));
  // The form's background reaches the new corner; the title bar and its
  // close button follow the width.
  HDC dc = GetDC(hwnd_);
  EXPECT_EQ(GetPixel(dc, 700, 500), RGB(0xF5, 0xF6, 0xF8));
  ReleaseDC(hwnd_, dc);
  EXPECT_EQ(Ctrl("TitleBar")->rect.right, 800);
  EXPECT_EQ(Ctrl("BtnClose")->rect.right, 800 - 6);
  EXPECT_TRUE(driver.Click("BtnClose"));
  EXPECT_EQ(Of(WM_SKIN_CLICKED).size(), 1u);
}

}  // namespace

TEST_F(SkinFixture, TheSystemMenuOpensOnTheTitleBarAndByAltSpaceAndCarriesOutItsCommand) {
  CSkinTestDriver driver(hwnd_);
  RECT button{};
  SkinCtrl_GetRect(Ctrl("BtnOK"), &button);
  struct Case {
    POINT client;
    bool opens;
  } cases[] = {{{200, 16}, true},                                    // the title bar's text
               {{button.left + 5, button.top + 5}, false},           // a button
               {{5, 390}, false}};  // the bare form, which has a title bar of its own
  for (const Case& c : cases) {
    POINT at = c.client;
    ClientToScreen(hwnd_, &at);
    InjectMouseInput(WM_RBUTTONDOWN, at.x, at.y);
    InjectMouseInput(WM_RBUTTONUP, at.x, at.y);
    CSkinTestDriver::Pump();
    EXPECT_EQ(SkinMenu_GetOpenPopup() != 0, c.opens) << c.client.x << "," << c.client.y;
    if (HWND popup = SkinMenu_GetOpenPopup()) {
      RECT r{};
      GetWindowRect(popup, &r);
      EXPECT_EQ(r.left, at.x) << "at the click";
      CSkinTestDriver(popup).Key(VK_ESCAPE);
    }
  }
  PostKeyInput(hwnd_, WM_SYSKEYDOWN, VK_SPACE, "");
  CSkinTestDriver::Pump();
  ASSERT_NE(SkinMenu_GetOpenPopup(), 0u);
  ASSERT_TRUE(driver.ChooseMenuItem(SC_MINIMIZE));
  CSkinTestDriver::Pump();
  EXPECT_TRUE(IsIconic(hwnd_));
  ShowWindow(hwnd_, SW_RESTORE);
}
