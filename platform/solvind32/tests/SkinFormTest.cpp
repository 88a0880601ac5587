/*
 * Drives the sample form with simulated input and direct control calls, then checks what the form
 * posts back, what its controls hold and where they sit. The fixture gathers the form's notices in
 * posted_, and Of picks out one kind in order, so a test can check both that a notice came and how
 * often. Input travels through the window's message queue: tests that post mouse messages
 * themselves must call CSkinTestDriver::Pump before they look at the outcome. Controls are looked
 * up by name, and notices are matched to them by pointer.
 */
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "Screenshots.h"
#include "SkinFixture.h"
#include "codepage/codepage.h"
#include "winapi/kernel.h"

namespace {

// Notices identify their control by its pointer in wParam, so this cast lets a test compare a
// notice with the control found by name.
WPARAM W(CSkinCtrl* c) { return reinterpret_cast<WPARAM>(c); }

TEST_F(SkinFixture, WindowTakesTheFormSize) {
  RECT r{};
  GetClientRect(hwnd_, &r);
  EXPECT_EQ(r.right, 480);
  EXPECT_EQ(r.bottom, 400);
  EXPECT_EQ(SkinForm_FromWindow(hwnd_), form_);
}

// The notices carry the form's controls and the list's records as pointers
// of this process: no window takes them from another process, whatever the
// program admits. A menu command is a number and may be admitted.
TEST_F(SkinFixture, NoWindowAdmitsTheFormsNoticesFromAnotherProcess) {
  // RegisterWindowMessageA gives the same number for the same string, so the registered message
  // can be listed here by its name alone.
  for (UINT notice : {WM_SKIN_PRESSED, WM_SKIN_CLICKED, WM_SKIN_COMBO_SELCHANGE, WM_SKIN_COMBO_SELENDOK,
                      WM_SKIN_LIST_NOTIFY, WM_SKIN_SLIDER_MOVING, WM_SKIN_SLIDER_MOVED, WM_SKIN_EDIT_CHANGE,
                      WM_SKIN_EDIT_SETFOCUS, WM_SKIN_EDIT_KILLFOCUS, RegisterWindowMessageA("SkinFormFreeRetired")}) {
    // Clears the error so that the access-denied check below can only be met by this call, not by
    // a value left from the notice before.
    SetLastError(0);
    EXPECT_FALSE(ChangeWindowMessageFilterEx(hwnd_, notice, MSGFLT_ALLOW, nullptr)) << notice;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << notice;
  }
  EXPECT_TRUE(ChangeWindowMessageFilterEx(hwnd_, WM_SKIN_MENU_COMMAND, MSGFLT_ALLOW, nullptr));
}

TEST_F(SkinFixture, ClickPostsPressThenClickWithTheControl) {
  CSkinTestDriver driver(hwnd_);
  ASSERT_TRUE(driver.Click("BtnOK"));
  // Asserted, not just expected, because the lines below index both entries.
  ASSERT_EQ(posted_.size(), 2u);
  EXPECT_EQ(posted_[0].message, WM_SKIN_PRESSED);
  EXPECT_EQ(posted_[0].wParam, W(Ctrl("BtnOK")));
  // The literal pins the message number itself: renumbering the message would fail here, while
  // checks written with a named constant would still pass.
  EXPECT_EQ(posted_[1].message, 0x404u);
  EXPECT_EQ(posted_[1].wParam, W(Ctrl("BtnOK")));
}

TEST_F(SkinFixture, ReleaseElsewhereIsNoClick) {
  CSkinTestDriver driver(hwnd_);
  ASSERT_TRUE(driver.Press("BtnOK"));
  // The press has already been reported by now. A click needs the release on the same control, so
  // only the press notice remains.
  ASSERT_TRUE(driver.Release("BtnCancel"));
  EXPECT_EQ(Of(WM_SKIN_PRESSED).size(), 1u);
  EXPECT_TRUE(Of(WM_SKIN_CLICKED).empty());
}

TEST_F(SkinFixture, HiddenOrDisabledControlsTakeNoClicks) {
  CSkinTestDriver driver(hwnd_);
  // Only the panel is hidden; the label's own state is left alone, so the checks below show that
  // visibility is worked out through the parent.
  SkinCtrl_Show(Ctrl("PanelPreview"), false);
  EXPECT_FALSE(driver.Visible("LblPreview"));  // children follow their parent
  EXPECT_FALSE(driver.Click("LblPreview"));
  SkinCtrl_Enable(Ctrl("BtnOK"), false);
  driver.Click("BtnOK");
  // Empty means that not even a press was posted, for the hidden label or for the disabled button.
  EXPECT_TRUE(posted_.empty());
  SkinCtrl_ShowAndEnable(Ctrl("BtnOK"), true);
  driver.Click("BtnOK");
  EXPECT_EQ(Of(WM_SKIN_CLICKED).size(), 1u);
}

TEST_F(SkinFixture, TypingIntoAnEditPostsFocusAndChanges) {
  CSkinTestDriver driver(hwnd_);
  // Three characters but five GBK bytes: two of two bytes each and one of a single byte. That
  // difference is what the count of changes below depends on.
  std::string name = codepage::Utf8ToGbk("大门a");
  ASSERT_TRUE(driver.Type("EditName", name));
  EXPECT_EQ(driver.Text("EditName"), name);
  ASSERT_FALSE(posted_.empty());
  EXPECT_EQ(Of(WM_SKIN_EDIT_SETFOCUS).size(), 1u);
  auto changes = Of(WM_SKIN_EDIT_CHANGE);
  ASSERT_EQ(changes.size(), 3u);  // one per character, not per byte
  EXPECT_EQ(changes[0].wParam, W(Ctrl("EditName")));
  EXPECT_TRUE(SkinCtrl_HasFocus(Ctrl("EditName")));
  // Backspace takes the whole last character.
  driver.Type("EditName", std::string("\b\b"));
  // Two backspaces take the text from five bytes to four and then to two. Removing single bytes
  // would have left three, with half a character at the end.
  EXPECT_EQ(codepage::GbkToUtf8(driver.Text("EditName")), "大");
  // Clicking another control moves the focus away; the notice names the edit that lost it, not the
  // button that was clicked.
  driver.Click("BtnCancel");
  auto lost = Of(WM_SKIN_EDIT_KILLFOCUS);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].wParam, W(Ctrl("EditName")));
  EXPECT_FALSE(SkinCtrl_HasFocus(Ctrl("EditName")));
}

TEST_F(SkinFixture, EditLimitsAndDigits) {
  CSkinTestDriver driver(hwnd_);
  // Dropping a, - and x leaves 80801, which is already five digits, so the next typing meets a
  // full field.
  driver.Type("EditPort", "8a0-8x01");  // digits only
  EXPECT_EQ(driver.Text("EditPort"), "80801");
  driver.Type("EditPort", "123");  // five at most
  EXPECT_EQ(driver.Text("EditPort"), "80801");
  // A text put in by the program is cut at the limit, never inside a character.
  SkinEdit_SetText(Ctrl("EditName"), codepage::Utf8ToGbk("一二三四五六七八九").c_str());
  // Nine characters are 18 bytes in GBK; the eight that are kept take 16.
  EXPECT_EQ(codepage::GbkToUtf8(driver.Text("EditName")), "一二三四五六七八");
  // The same kind of text with a one-byte character in front, 17 bytes in all. Keeping the a and
  // seven characters gives 15 bytes; a cut at 16 would leave half of the eighth.
  SkinEdit_SetText(Ctrl("EditName"), "a\xD2\xBB\xB6\xFE\xC8\xFD\xCB\xC4\xCE\xE5\xC1\xF9\xC6\xDF\xB0\xCB", 936);
  EXPECT_EQ(driver.Text("EditName").size(), 15u);
}

TEST_F(SkinFixture, SliderDragPostsMovingThenMoved) {
  CSkinTestDriver driver(hwnd_);
  ASSERT_TRUE(driver.MoveSlider("SliderVolume", 80));
  EXPECT_EQ(SkinSlider_GetPos(Ctrl("SliderVolume")), 80);
  auto moving = Of(0x14DE);
  // A drag may report any number of positions on its way, so only the first is looked at; the
  // final notice must come exactly once and carries the position in lParam.
  ASSERT_FALSE(moving.empty());
  EXPECT_EQ(moving[0].wParam, W(Ctrl("SliderVolume")));
  auto moved = Of(0x14E0);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].wParam, W(Ctrl("SliderVolume")));
  EXPECT_EQ(moved[0].lParam, 80);
  // Narrowing the range pulls the position along: 80 lies above the new maximum and becomes 10.
  SkinSlider_SetRange(Ctrl("SliderVolume"), 0, 10);
  EXPECT_EQ(SkinSlider_GetPos(Ctrl("SliderVolume")), 10);
  driver.MoveSlider("SliderVolume", 3);
  EXPECT_EQ(SkinSlider_GetPos(Ctrl("SliderVolume")), 3);
}

TEST_F(SkinFixture, ComboSelectionPostsTheIndex) {
  CSkinTestDriver driver(hwnd_);
  CSkinCtrl* combo = Ctrl("ComboStream");
  // The returned index is 3, so the sample form's combo starts with three items of its own.
  EXPECT_EQ(SkinCombo_AddItem(combo, "extra"), 3);
  SkinCombo_SetItemData(combo, 3, 77);
  ASSERT_TRUE(driver.Select("ComboStream", 3));
  auto changed = Of(0xB01);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].wParam, W(combo));
  // The index is read from the low word of lParam only.
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(changed[0].lParam)), 3);
  EXPECT_EQ(Of(WM_SKIN_COMBO_SELENDOK).size(), 1u);
  EXPECT_EQ(SkinCombo_GetCurSel(combo), 3);
  EXPECT_EQ(SkinCombo_GetItemData(combo, 3), 77);
  EXPECT_EQ(driver.Text("ComboStream"), "extra");
  // Choosing the same item again changes nothing.
  posted_.clear();
  driver.Select("ComboStream", 3);
  EXPECT_TRUE(Of(0xB01).empty());
  driver.Select("ComboStream", 0);
  EXPECT_EQ(codepage::GbkToUtf8(SkinCombo_GetItemText(combo, 0)), "主码流");
  // 65001 is the UTF-8 code page, so this text needs no conversion, unlike the GBK text on the
  // line above.
  EXPECT_EQ(SkinCombo_GetEditText(combo, 65001), "主码流");
}

TEST_F(SkinFixture, ChecksToggleAndRadiosExcludeEachOther) {
  CSkinTestDriver driver(hwnd_);
  EXPECT_FALSE(driver.Checked("CheckAuto"));
  driver.Click("CheckAuto");
  EXPECT_EQ(SkinCheck_GetState(Ctrl("CheckAuto")), 1);
  driver.Click("CheckAuto");
  EXPECT_FALSE(driver.Checked("CheckAuto"));
  EXPECT_TRUE(driver.Checked("RadioLive"));
  driver.Click("RadioPlayBack");
  EXPECT_TRUE(driver.Checked("RadioPlayBack"));
  EXPECT_FALSE(driver.Checked("RadioLive"));
  // Setting a radio from the program clears the other one, just as a click does.
  SkinRadio_SetCheck(Ctrl("RadioLive"), 1);
  EXPECT_FALSE(driver.Checked("RadioPlayBack"));
}

TEST_F(SkinFixture, ListRowsCloneTheirTemplatesAndReportEvents) {
  CSkinTestDriver driver(hwnd_);
  CSkinCtrl* list = Ctrl("ListCamera");
  for (int i = 0; i < 8; ++i) {
    int row = SkinList_InsertItem(list, -1);
    // The name is looked up inside one cell, so the same name reaches a different copy in each
    // row.
    SetCtrlText(SkinCell_GetControl(SkinList_GetCell(list, row, 0), "CellIndex"), std::to_string(row + 1).c_str());
    SetCtrlText(SkinCell_GetControl(SkinList_GetCell(list, row, 1), "CellName"), ("cam" + std::to_string(row)).c_str());
  }
  EXPECT_EQ(SkinList_GetItemCount(list), 8);
  // Each row has its own copies.
  CSkinCtrl* play0 = SkinCell_GetControl(SkinList_GetCell(list, 0, 1), "CellPlay");
  CSkinCtrl* play1 = SkinCell_GetControl(SkinList_GetCell(list, 1, 1), "CellPlay");
  ASSERT_NE(play0, nullptr);
  EXPECT_NE(play0, play1);
  EXPECT_EQ(SkinRow_GetWidth(SkinList_GetRow(list, 0)), 260);
  ASSERT_TRUE(driver.ClickRow("ListCamera", 2));
  auto notes = Of(WM_SKIN_LIST_NOTIFY);
  ASSERT_EQ(notes.size(), 3u);
  // The record is read after its message was handled. That works only because the form keeps a
  // list's latest records for a while; SkinListTest.cpp covers how many.
  auto* first = reinterpret_cast<SKIN_LIST_NOTIFY*>(notes[0].lParam);
  EXPECT_EQ(first->kind, SKIN_LIST_ROW_SELECTED);
  EXPECT_EQ(first->row, 2);
  EXPECT_EQ(first->column, 0);
  EXPECT_STREQ(first->name, "ListCamera");
  EXPECT_EQ(reinterpret_cast<SKIN_LIST_NOTIFY*>(notes[1].lParam)->kind, SKIN_LIST_BUTTON_DOWN);
  EXPECT_EQ(reinterpret_cast<SKIN_LIST_NOTIFY*>(notes[2].lParam)->kind, SKIN_LIST_BUTTON_UP);
  EXPECT_EQ(SkinList_GetCurSel(list), 2);
  // A button in a cell notifies as itself.
  posted_.clear();
  RECT r{};
  SkinCtrl_GetRect(play1, &r);
  // Each row has a CellPlay, so the name does not tell them apart; the click is aimed at the
  // middle of the second row's copy instead.
  PostMessageA(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  PostMessageA(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  CSkinTestDriver::Pump();
  auto clicks = Of(WM_SKIN_CLICKED);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].wParam, W(play1));
  // Rows past the list's height are scrolled out of sight.
  EXPECT_FALSE(SkinCtrl_IsVisible(SkinList_GetRow(list, 7)));
  // The press on the cell's button selected its row; the selection follows it.
  EXPECT_EQ(SkinList_GetCurSel(list), 1);
  // Removing the row above the selected one shifts its index from 1 to 0, and the text check shows
  // it is still the same row.
  EXPECT_TRUE(SkinList_DeleteItem(list, 0));
  EXPECT_EQ(SkinList_GetCurSel(list), 0);
  EXPECT_EQ(SkinCtrl_GetText(SkinCell_GetControl(SkinList_GetCell(list, 0, 1), "CellName")), "cam1");
  SkinList_DeleteAllItems(list);
  EXPECT_EQ(SkinList_GetItemCount(list), 0);
  EXPECT_EQ(SkinList_GetRow(list, 0), nullptr);
}

TEST_F(SkinFixture, WideRowsScrollSideways) {
  CSkinCtrl* list = Ctrl("ListCamera");
  SkinList_InsertItem(list, -1);
  CSkinCtrl* row = SkinList_GetRow(list, 0);
  SkinRow_SetWidth(row, 480);  // the list is 280 wide
  SkinList_Refresh(list);
  RECT listRect{}, cell{};
  SkinCtrl_GetRect(list, &listRect);
  // Shift with the wheel turned towards the user.
  POINT screen{listRect.left + 10, listRect.top + 40};
  // Wheel messages carry screen coordinates, whereas the button messages in these tests carry
  // client ones.
  ClientToScreen(hwnd_, &screen);
  for (int i = 0; i < 10; ++i) {
    PostMessageA(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, -120), MAKELPARAM(screen.x, screen.y));
  }
  CSkinTestDriver::Pump();
  SkinCtrl_GetRect(SkinList_GetCell(list, 0, 0), &cell);
  // The row is 480 wide and the list 280, so the scroll stops at 480 - 280 = 200, however many of
  // the ten turns are left.
  EXPECT_EQ(cell.left, listRect.left - 200);  // no further than the widest row needs
  PostMessageA(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(screen.x, screen.y));
  CSkinTestDriver::Pump();
  SkinCtrl_GetRect(SkinList_GetCell(list, 0, 0), &cell);
  EXPECT_EQ(cell.left, listRect.left - 200);  // without Shift the rows move up and down only
}

TEST_F(SkinFixture, PopupMenuPostsTheChosenItem) {
  CSkinTestDriver driver(hwnd_);
  auto* menu = static_cast<CSkinMenu*>(Skin_FindResource(SKIN_RES_MENU, "popupmenumain"));
  ASSERT_NE(menu, nullptr);
  SkinMenu_EnableItem(menu, 300, false);
  ASSERT_TRUE(SkinMenu_TrackPopup(menu, 4, 300, 300, hwnd_));
  // True although the item is disabled, so the result does not tell whether a command was posted;
  // the check of the notices does.
  EXPECT_TRUE(driver.ChooseMenuItem(300));  // disabled: the menu stays open
  EXPECT_TRUE(Of(WM_SKIN_MENU_COMMAND).empty());
  ASSERT_TRUE(driver.ChooseMenuItem(100));
  auto chosen = Of(WM_SKIN_MENU_COMMAND);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].wParam, 100u);
  EXPECT_EQ(SkinMenu_GetOpenPopup(), 0u);
  EXPECT_NE(Skin_FindResource(SKIN_RES_IMAGE, "logo"), nullptr);
}

TEST_F(SkinFixture, HostedWindowSitsInItsControl) {
  HWND child = CreateRecordingWindow(WS_CHILD, hwnd_);
  CSkinCtrl* host = Ctrl("HostVideo");
  SkinCtrl_HostWindow(host, child);
  RECT want{}, got{};
  SkinCtrl_GetRect(host, &want);
  GetWindowRect(child, &got);
  // GetWindowRect answers in screen coordinates and the control's rectangle is in client ones, so
  // the corner is converted before comparing. The width needs no conversion.
  POINT tl{got.left, got.top};
  ScreenToClient(hwnd_, &tl);
  EXPECT_EQ(tl.x, want.left);
  EXPECT_EQ(tl.y, want.top);
  EXPECT_EQ(got.right - got.left, want.right - want.left);
  SkinCtrl_Show(Ctrl("PanelPreview"), false);
  EXPECT_FALSE(IsWindowVisible(child));
  SkinCtrl_Show(Ctrl("PanelPreview"), true);
  EXPECT_TRUE(IsWindowVisible(child));
  // Moving the panel carries the hosted window along.
  SKIN_POSITION p = SkinCtrl_GetPosition(Ctrl("PanelPreview"));
  p.x -= 10;
  SkinCtrl_SetPosition(Ctrl("PanelPreview"), p);
  RECT moved{};
  SkinCtrl_GetRect(host, &moved);
  EXPECT_EQ(moved.left, want.left - 10);
}

TEST_F(SkinFixture, SampleFormPicture) {
  CSkinCtrl* list = Ctrl("ListCamera");
  const char* names[] = {"东门入口", "停车场", "大厅"};
  for (int i = 0; i < 3; ++i) {
    SkinList_InsertItem(list, -1);
    SetCtrlText(SkinCell_GetControl(SkinList_GetCell(list, i, 0), "CellIndex"), std::to_string(i + 1).c_str());
    // The names are UTF-8 literals, hence the code page; the driver's Type below is given GBK.
    SetCtrlText(SkinCell_GetControl(SkinList_GetCell(list, i, 1), "CellName"), names[i], 65001);
  }
  CSkinTestDriver driver(hwnd_);
  driver.Type("EditName", codepage::Utf8ToGbk("前门"));
  driver.ClickRow("ListCamera", 1);
  driver.Click("CheckAuto");
  std::string path = ArtifactPath("sample_form.png");
  ASSERT_TRUE(driver.SavePng(path));
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Only shows that a picture of some size was written; its content is not compared.
  EXPECT_GT(st.st_size, 1000);
}

TEST_F(SkinFixture, TitleBarDragMovesTheWindow) {
  RECT before{};
  GetWindowRect(hwnd_, &before);
  // Press at (200, 10) and drag to (230, 25): the window must move by the same 30 and 15 pixels
  // and keep its width.
  PostMessageA(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 10));
  PostMessageA(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(230, 25));
  PostMessageA(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(230, 25));
  CSkinTestDriver::Pump();
  RECT after{};
  GetWindowRect(hwnd_, &after);
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, 15);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
}

TEST_F(SkinFixture, RectanglesAreClientPixelsAndChildrenMoveAlong) {
  RECT r{};
  SkinCtrl_GetRect(Ctrl("BtnOK"), &r);
  EXPECT_EQ(r.left, 280);
  EXPECT_EQ(r.top, 350);
  // The numbers are left, top, right and bottom, not a size: 110 - 10 gives the width of 100 and
  // 50 - 20 the height of 30.
  SkinCtrl_SetRect(Ctrl("BtnOK"), 10, 20, 110, 50);
  SKIN_RECT moved = SkinCtrl_GetRectangle(Ctrl("BtnOK"));
  EXPECT_EQ(moved.Width(), 100);
  EXPECT_EQ(moved.Height(), 30);
  CSkinTestDriver driver(hwnd_);
  driver.Click("BtnOK");  // hit testing follows the new place
  EXPECT_EQ(Of(WM_SKIN_CLICKED).size(), 1u);
  // A nested control's place is kept relative to its parent.
  RECT close{};
  SkinCtrl_GetRect(Ctrl("BtnClose"), &close);
  EXPECT_EQ(close.left, 448);
  SKIN_POSITION pos = SkinCtrl_GetPosition(Ctrl("LblPreview"));
  EXPECT_EQ(pos.x, 4);
  EXPECT_EQ(pos.y, 186);
}

TEST_F(SkinFixture, DestroyingTheWindowFreesTheForm) {
  const HWND destroyed = hwnd_;
  ASSERT_NE(SkinForm_FromWindow(destroyed), nullptr);
  DestroyWindow(destroyed);
  // Cleared so that nothing later in the fixture uses the destroyed window; the local copy serves
  // only to look the form up once more.
  hwnd_ = 0;
  EXPECT_EQ(SkinForm_FromWindow(destroyed), nullptr);
}

}  // namespace
