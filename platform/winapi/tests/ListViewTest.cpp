// The report-style list view and the menus: what the debug tool and the
// pages ask of them through their messages, with input a person gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWindow.h"
#include "winapi/Input.h"
#include "winapi/TestClock.h"
#include "winapi/commctrl.h"

namespace {

// Drives a three-column report list through its window messages and injected clicks, and checks
// rows, selection, scrolling and what the parent is told. The fixture makes a parent with the list
// as its child. Clicks go to screen points worked out from the row rectangles, and the parent's
// handler collects the WM_NOTIFY data in notices_, which a test clears before a step it wants to
// see alone. Time comes from the test clock, so clicks without an advance between them count as
// quick. A separate test without the fixture covers popup menus, the system menu and its commands.
class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestClock_Enable(9000);
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    parent_ = MakeWindow(&handler_, "", WS_POPUP | WS_VISIBLE, 0, RECT{300, 200, 700, 500});
    // The height leaves room for five whole rows, which the scrolling test counts on. For a child
    // window the menu argument is its id, 1009, which comes back as idFrom in notices.
    list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0,
                            400, 22 + 5 * 20, parent_, static_cast<HMENU>(1009), 0, nullptr);
    ASSERT_NE(list_, 0u);
    for (const char* title : {"No", "Level", "Text"}) {
      LVCOLUMNA c{LVCF_TEXT | LVCF_WIDTH, 0, 60, const_cast<char*>(title), 0, 0};
      SendMessageA(list_, LVM_INSERTCOLUMNA, Columns(), reinterpret_cast<LPARAM>(&c));
    }
  }
  void TearDown() override {
    DestroyWindow(parent_);
    TestClock_Disable();
  }
  // Hands out 0, 1, 2 in turn, so each new column is added after the last.
  WPARAM Columns() { return columns_++; }
  // Returns the index the list gave the row, which can differ from at: 99 in a list of two rows
  // gives 2.
  int Insert(int at, const std::string& text, LPARAM data) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = at;
    item.pszText = const_cast<char*>(text.c_str());
    item.lParam = data;
    return static_cast<int>(SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  }
  // room counts the terminating zero, so 4 yields at most three characters. The message returns
  // the length copied, and the buffer is cut to it.
  std::string Text(int row, int column, int room = 64) {
    std::string buffer(size_t(room), '\0');
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = room;
    buffer.resize(size_t(SendMessageA(list_, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&item))));
    return buffer;
  }
  POINT RowPoint(int row) {
    // The left field goes in as the choice of rectangle; zero is LVIR_BOUNDS, the whole row.
    RECT r{};
    SendMessageA(list_, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    // Columns start out 60 wide, so x = 130 falls in the third, from 120 to 180, and clicks report
    // iSubItem 2.
    POINT pt{130, (r.top + r.bottom) / 2};
    ClientToScreen(list_, &pt);
    return pt;
  }
  void Click(int row, UINT down = WM_LBUTTONDOWN) {
    POINT pt = RowPoint(row);
    InjectMouseInput(down, pt.x, pt.y);
    // A button's up message is numbered one above its down message, so down must be a button-down
    // message.
    InjectMouseInput(down + 1, pt.x, pt.y);
    Pump();
  }

  std::vector<NMITEMACTIVATE> notices_;
  Handler handler_ = [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_NOTIFY) notices_.push_back(*reinterpret_cast<NMITEMACTIVATE*>(l));
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND parent_ = 0, list_ = 0;
  WPARAM columns_ = 0;
};

TEST_F(ListViewTest, RowsTakeTheirPlacesTextsAndItemData) {
  // Inserting at 0 puts the newest row on top, as the debug tool lists.
  struct Insertion {
    int at;
    const char* text;
    LPARAM data;
    int index;
  } insertions[] = {{0, "first", 10, 0}, {0, "second", 11, 0}, {99, "last", 12, 2}, {1, "middle", 13, 1}};
  for (const Insertion& in : insertions) EXPECT_EQ(Insert(in.at, in.text, in.data), in.index) << in.text;
  EXPECT_EQ(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 4);
  LVITEMA sub{};
  sub.iSubItem = 2;
  sub.pszText = const_cast<char*>("\xb4\xed\xce\xf3");  // GBK
  EXPECT_TRUE(SendMessageA(list_, LVM_SETITEMTEXTA, 3, reinterpret_cast<LPARAM>(&sub)));
  EXPECT_FALSE(SendMessageA(list_, LVM_SETITEMTEXTA, 4, reinterpret_cast<LPARAM>(&sub))) << "no such row";
  // Built up step by step: first; second, first; second, first, last; and then middle goes in at
  // 1.
  const std::vector<std::string> firsts{"second", "middle", "first", "last"};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(Text(row, 0), firsts[size_t(row)]);
  EXPECT_EQ(Text(3, 2), "\xb4\xed\xce\xf3");
  EXPECT_EQ(Text(3, 1), "") << "a cell never set is empty";
  EXPECT_EQ(Text(0, 0, 4), "sec") << "cut to the caller's buffer";
  LVITEMA get{};
  get.mask = LVIF_PARAM;
  get.iItem = 1;
  ASSERT_TRUE(SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(get.lParam, 13);
  EXPECT_EQ(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 2, 0), 60);
  EXPECT_TRUE(SendMessageA(list_, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(280, 0)));
  EXPECT_EQ(SendMessageA(list_, LVM_GETCOLUMNWIDTH, 2, 0), 280);
  EXPECT_TRUE(SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, ClicksSelectAndDoubleClicksTellTheParentWhichRow) {
  for (int i = 0; i < 3; ++i) Insert(i, "row " + std::to_string(i), 100 + i);
  Click(1);
  EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 1);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].hdr.code, NM_CLICK);
  notices_.clear();
  // The clock has not moved since the click on row 1; this press still counts as a first one
  // because it lands on another row.
  Click(2);
  Click(2);  // the second press soon after on the same place: a double click
  std::vector<UINT> codes;
  for (const auto& n : notices_) codes.push_back(n.hdr.code);
  EXPECT_EQ(codes, (std::vector<UINT>{NM_CLICK, NM_DBLCLK}));
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_EQ(notices_[1].hdr.hwndFrom, list_);
  EXPECT_EQ(notices_[1].hdr.idFrom, 1009u);
  EXPECT_EQ(notices_[1].iItem, 2);
  EXPECT_EQ(notices_[1].iSubItem, 2);
  EXPECT_EQ(notices_[1].lParam, 102);
  EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 2) << "one row selected at a time";
  EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, 2, LVNI_SELECTED), -1);
  notices_.clear();
  TestClock_Advance(1000);
  POINT below = RowPoint(2);
  // Two rows of 20 further down: past the three rows but still inside the list, which has room for
  // five.
  below.y += 40;
  InjectMouseInput(WM_RBUTTONDOWN, below.x, below.y);
  Pump();
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].hdr.code, NM_RCLICK);
  EXPECT_EQ(notices_[0].iItem, -1) << "below the last row";
}

TEST_F(ListViewTest, KeysAndTheWheelMoveThroughMoreRowsThanFit) {
  for (int i = 0; i < 12; ++i) Insert(i, "row " + std::to_string(i), i);
  Click(0);
  SetFocus(list_);
  struct Step {
    int vk;
    int selected;
    int top;
  } steps[] = {{VK_DOWN, 1, 0}, {VK_END, 11, 7}, {VK_UP, 10, 7}, {VK_HOME, 0, 0}, {VK_NEXT, 5, 1}};
  for (const Step& s : steps) {
    SendMessageA(list_, WM_KEYDOWN, WPARAM(s.vk), 0);
    EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), s.selected) << s.vk;
    EXPECT_EQ(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), s.top) << s.vk;
  }
  // One notch of 120 moves three rows: the top goes from 1 to 4, then to 7, which is 12 - 5, the
  // last top row that fills the view.
  SendMessageA(list_, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
  EXPECT_EQ(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), 4);
  SendMessageA(list_, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
  EXPECT_EQ(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), 7) << "never past the last page";
  SendMessageA(list_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0), 4);
}

TEST(MenuTest, MenusHoldTheirItemsAndTheSystemMenuGoesWithItsWindow) {
  HMENU menu = CreatePopupMenu();
  ASSERT_NE(menu, 0u);
  EXPECT_TRUE(AppendMenuA(menu, MF_STRING, 100, "Open"));
  EXPECT_TRUE(AppendMenuA(menu, MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(AppendMenuA(menu, MF_STRING | MF_GRAYED, 200, "Save"));
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(GetMenuItemID(menu, 1), 0xFFFFFFFFu) << "a separator has no command";
  EXPECT_EQ(GetMenuItemID(menu, 7), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuState(menu, 200, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(menu, 200, MF_BYCOMMAND | MF_ENABLED), BOOL(MF_GRAYED));
  // MF_STRING is 0, so this says the grayed flag is gone.
  EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), MF_STRING);
  char text[3] = {};
  EXPECT_EQ(GetMenuStringA(menu, 100, text, sizeof text, MF_BYCOMMAND), 2);
  EXPECT_STREQ(text, "Op");
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_FALSE(AppendMenuA(menu, MF_STRING, 1, "x"));

  Handler plain;
  HWND hwnd = MakeWindow(&plain, "", WS_POPUP | WS_VISIBLE);
  HMENU system = GetSystemMenu(hwnd, FALSE);
  EXPECT_EQ(GetSystemMenu(hwnd, FALSE), system) << "one copy per window";
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(system); ++i) ids.push_back(GetMenuItemID(system, i));
  EXPECT_EQ(ids, (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0xFFFFFFFF, SC_CLOSE}));
  AppendMenuA(system, MF_STRING, 16, "About");
  EXPECT_EQ(GetMenuItemCount(system), 8);
  // With TRUE the window's own changes are dropped and the call returns no handle, so the count
  // below uses the handle got earlier.
  EXPECT_EQ(GetSystemMenu(hwnd, TRUE), 0u);
  EXPECT_EQ(GetMenuItemCount(system), 7) << "reverted to the standard entries";
  // The standard commands, carried out by DefWindowProc.
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_MAXIMIZE);
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(hwnd));
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(hwnd));
  // SC_CLOSE leads to WM_CLOSE, whose default handling destroys the window, so it has to come
  // last.
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(GetMenuItemCount(system), -1) << "the system menu went with its window";
  EXPECT_EQ(GetSystemMenu(hwnd, FALSE), 0u);
}

}  // namespace
