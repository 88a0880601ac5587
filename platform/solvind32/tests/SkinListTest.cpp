// Lists as the client's panes use them: groups of rows with ids, item data,
// selections of several rows; rows removed while their notifications are
// still queued; the check's third state.
#include <string>
#include <vector>

#include "CSkinCtrl.h"
#include "SkinListNotices.h"
#include "Screenshots.h"
#include "SkinFixture.h"
#include "codepage/codepage.h"
#include "winapi/Input.h"

namespace {

std::vector<int> SelectedRows(CSkinCtrl* list) {
  std::vector<int> rows;
  for (int i = SkinList_GetFirstSelected(list); i >= 0; i = SkinList_GetNextSelected(list, i)) rows.push_back(i);
  return rows;
}

TEST_F(SkinFixture, GroupsOfRowsWithIdsAndItemData) {
  CSkinCtrl* list = Ctrl("ListCamera");
  EXPECT_EQ(SkinList_AddGroup(list, 1, "今天", 65001), 0);
  EXPECT_EQ(SkinList_AddGroup(list, 2, "昨天", 65001), 1);
  EXPECT_EQ(SkinList_AddGroup(list, 1, "again"), -1) << "one group per id";
  // Rows go into their group, at a position among its rows.
  struct Insert {
    int group, id, position;
  } inserts[] = {{2, 20, -1}, {1, 10, -1}, {1, 12, -1}, {1, 11, 1}, {2, 21, 0}, {9, 90, 0}};
  for (const auto& in : inserts) {
    int index = SkinList_InsertGroupItem(list, in.group, in.id, in.position);
    if (in.group == 9) {
      EXPECT_EQ(index, -1) << "no such group";
      continue;
    }
    ASSERT_GE(index, 0);
    SkinList_SetItemData(list, index, in.id * 100);
  }
  std::vector<int> ids;
  for (int i = 0; i < SkinList_GetItemCount(list); ++i) ids.push_back(SkinRow_GetId(SkinList_GetRow(list, i)));
  EXPECT_EQ(ids, (std::vector<int>{-1, 10, 11, 12, -1, 21, 20}));  // heading, rows, heading, rows
  EXPECT_EQ(SkinList_GetGroupItemCount(list, 1), 3);
  EXPECT_EQ(SkinRow_GetId(SkinList_GetGroupItem(list, 2, 0)), 21);
  EXPECT_EQ(SkinList_GetGroupItem(list, 2, 2), nullptr);
  EXPECT_EQ(SkinRow_GetId(SkinList_FindGroupItem(list, 1, 12)), 12);
  EXPECT_EQ(SkinList_FindGroupItem(list, 2, 12), nullptr);
  EXPECT_EQ(SkinList_FindItemByData(list, 1100), 2);
  EXPECT_EQ(SkinList_GetItemData(list, SkinList_FindItemByData(list, 2000)), 2000);
  EXPECT_EQ(SkinList_FindItemByData(list, 5), -1);
  CSkinTestDriver driver(hwnd_);
  ASSERT_TRUE(driver.SavePng(ArtifactPath("list_groups.png")));
  EXPECT_TRUE(SkinList_RemoveItemById(list, 11));
  EXPECT_FALSE(SkinList_RemoveItemById(list, 11));
  EXPECT_TRUE(SkinList_RemoveGroup(list, 1));
  EXPECT_EQ(SkinList_FindGroup(list, 1), nullptr);
  EXPECT_EQ(SkinList_GetItemCount(list), 3);
  EXPECT_EQ(SkinList_GetGroupItemCount(list, 2), 2);
}

TEST_F(SkinFixture, CtrlAndShiftClicksSelectSeveralRows) {
  CSkinCtrl* list = Ctrl("ListCamera");
  SkinList_SetMultiSelect(list, true);
  for (int i = 0; i < 5; ++i) SkinList_InsertItem(list, -1);
  CSkinTestDriver driver(hwnd_);
  auto selected = [list] { return SelectedRows(list); };
  auto clickWith = [&](int modifier, int row) {
    if (modifier) PostKeyInput(hwnd_, WM_KEYDOWN, modifier, nullptr);
    driver.ClickRow("ListCamera", row);
    if (modifier) PostKeyInput(hwnd_, WM_KEYUP, modifier, nullptr);
    CSkinTestDriver::Pump();
  };
  clickWith(0, 1);
  EXPECT_EQ(selected(), (std::vector<int>{1}));
  clickWith(VK_CONTROL, 3);
  EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
  clickWith(VK_SHIFT, 0);  // the run from the last clicked row
  EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(SkinList_GetSelectedCount(list), 4);
  clickWith(VK_CONTROL, 1);
  EXPECT_EQ(selected(), (std::vector<int>{0, 2, 3}));
  clickWith(0, 4);
  EXPECT_EQ(selected(), (std::vector<int>{4}));
  SkinList_SetMultiSelect(list, false);
  clickWith(VK_CONTROL, 2);
  EXPECT_EQ(selected(), (std::vector<int>{2})) << "a plain list keeps one row";
}

// As the platform's list views do: a right click on a row outside the
// selection selects that row alone before the click is reported, one on a
// selected row keeps the selection (a menu then acts on all of it).
TEST_F(SkinFixture, ARightClickSelectsItsRowUnlessTheRowIsSelectedAlready) {
  CSkinCtrl* list = Ctrl("ListCamera");
  for (int i = 0; i < 5; ++i) SkinList_InsertItem(list, -1);
  CSkinTestDriver driver(hwnd_);
  auto selected = [list] { return SelectedRows(list); };
  auto rightClick = [&](int row) {
    RECT r{};
    SkinCtrl_GetRect(SkinList_GetRow(list, row), &r);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageA(hwnd_, WM_RBUTTONDOWN, MK_RBUTTON, at);
    PostMessageA(hwnd_, WM_RBUTTONUP, 0, at);
    CSkinTestDriver::Pump();
  };
  const struct {
    bool multi;
    std::vector<int> ctrlClicked;  // selected first by (Ctrl+) clicks
    int rightClicked;
    std::vector<int> selection;
  } cases[] = {
      {false, {}, 2, {2}},
      {false, {1}, 3, {3}},
      {false, {3}, 3, {3}},
      {true, {0, 2}, 2, {0, 2}},
      {true, {0, 2}, 4, {4}},
  };
  for (const auto& c : cases) {
    SkinList_SetMultiSelect(list, c.multi);
    SkinList_SetCurSel(list, -1);
    for (int row : c.ctrlClicked) {
      if (c.multi) PostKeyInput(hwnd_, WM_KEYDOWN, VK_CONTROL, nullptr);
      driver.ClickRow("ListCamera", row);
      if (c.multi) PostKeyInput(hwnd_, WM_KEYUP, VK_CONTROL, nullptr);
      CSkinTestDriver::Pump();
    }
    rightClick(c.rightClicked);
    EXPECT_EQ(selected(), c.selection) << c.multi << " " << c.rightClicked;
    EXPECT_EQ(SkinList_GetCurSel(list), c.selection.back()) << c.multi << " " << c.rightClicked;
  }
}

// A window of a page's own procedure with the sample form; its camera list.
HWND MakePageWindow(const char* className, WNDPROC proc, CSkinCtrl** list) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, className, "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  CSkinForm* form = Skin_AttachForm("Sample", hwnd);
  *list = SkinForm_FindControl(form, SKIN_FIND_CONTROL, "ListCamera", true);
  return hwnd;
}

// The page's handler reads the controls of the notifications it gets.
std::vector<std::string> g_seen;
LRESULT ReadingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SKIN_CLICKED) g_seen.push_back(reinterpret_cast<CSkinCtrl*>(wParam)->name);
  if (message == WM_SKIN_LIST_NOTIFY) {
    auto* note = reinterpret_cast<SKIN_LIST_NOTIFY*>(lParam);
    if (note->control) g_seen.push_back(note->control->name);
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(SkinFixture, ARowRemovedWhileItsNotificationsAreQueuedLivesUntilTheyAreHandled) {
  CSkinCtrl* list = nullptr;
  HWND hwnd = MakePageWindow("SkinReadingWnd", ReadingProc, &list);
  for (int i = 0; i < 3; ++i) SkinList_InsertItem(list, -1);
  CSkinCtrl* play = SkinCell_GetControl(SkinList_GetCell(list, 1, 1), "CellPlay");
  RECT r{};
  SkinCtrl_GetRect(play, &r);
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // The form handles the press and release; its notifications wait in the
  // queue while the program empties the list.
  SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(hwnd, WM_LBUTTONUP, 0, at);
  SkinList_DeleteAllItems(list);
  g_seen.clear();
  CSkinTestDriver::Pump();
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), "CellPlay"), 4);  // press, click and two list events
  // Once handled the rows go; a form that lives on does not keep them.
  for (int i = 0; i < 50; ++i) {
    SkinList_InsertItem(list, -1);
    SkinList_DeleteItem(list, 0);
  }
  CSkinTestDriver::Pump();
  DestroyWindow(hwnd);
}

// The page's handler notes the rows of the releases it is told of.
std::vector<int> g_releasedRows;
LRESULT ReleaseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SKIN_LIST_NOTIFY) {
    auto* note = reinterpret_cast<SKIN_LIST_NOTIFY*>(lParam);
    if (note->kind == SKIN_LIST_BUTTON_UP) g_releasedRows.push_back(note->row);
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(SkinFixture, ManyListEventsQueuedBeforeTheyAreHandledKeepTheirOwnRecords) {
  CSkinCtrl* list = nullptr;
  HWND hwnd = MakePageWindow("SkinReleaseWnd", ReleaseProc, &list);
  constexpr int kRows = 4;
  for (int i = 0; i < kRows; ++i) SkinList_InsertItem(list, -1);
  // Three records per click (selection, press, release), far more than the
  // records kept after handling, all queued before the page sees the first.
  std::vector<int> expected;
  for (int click = 0; click < 150; ++click) {
    const int row = click % kRows;
    RECT r{};
    SkinCtrl_GetRect(SkinList_GetRow(list, row), &r);
    LPARAM at = MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2);
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(hwnd, WM_LBUTTONUP, 0, at);
    expected.push_back(row);
  }
  g_releasedRows.clear();
  CSkinTestDriver::Pump();
  EXPECT_EQ(g_releasedRows, expected);
  DestroyWindow(hwnd);
}

TEST(SkinListNoticesTest, HandledRecordsAreKeptForTheirListsLaterRecordsOnly) {
  SkinListNotices notices;
  const auto* listA = reinterpret_cast<const CSkinCtrl*>(0x10);
  const auto* listB = reinterpret_cast<const CSkinCtrl*>(0x20);
  SKIN_LIST_NOTIFY* first = notices.Add(listA);
  notices.Handled(first);
  std::vector<SKIN_LIST_NOTIFY*> queued;
  for (uint64_t i = 0; i < 2 * SkinListNotices::kKeptAfterHandling; ++i) queued.push_back(notices.Add(listB));
  EXPECT_EQ(notices.Count(), 1 + queued.size()) << "another list's records free none of A's, queued ones stay";
  for (SKIN_LIST_NOTIFY* record : queued) notices.Handled(record);
  EXPECT_EQ(notices.Count(), 1 + SkinListNotices::kKeptAfterHandling);
  SKIN_LIST_NOTIFY stranger{};
  notices.Handled(&stranger);  // a record the form did not make is not its to free
  for (uint64_t i = 0; i < SkinListNotices::kKeptAfterHandling; ++i) notices.Handled(notices.Add(listA));
  EXPECT_EQ(notices.Count(), 2 * SkinListNotices::kKeptAfterHandling) << "A's first record went after 64 more of A";
}

TEST_F(SkinFixture, TheChecksThirdStateStaysUntilTheProgramResolvesIt) {
  CSkinTestDriver driver(hwnd_);
  CSkinCtrl* check = Ctrl("CheckAuto");
  SkinCtrl_SetCheck(check, 3);
  EXPECT_EQ(SkinCheck_GetState(check), 3);
  ASSERT_TRUE(driver.SavePng(ArtifactPath("check_third_state.png")));
  driver.Click("CheckAuto");
  EXPECT_EQ(SkinCheck_GetState(check), 3) << "the click is reported with the state as it was";
  EXPECT_EQ(Of(WM_SKIN_CLICKED).size(), 1u);
  SkinCtrl_SetCheck(check, 1);
  EXPECT_EQ(SkinCheck_GetState(check), 1);
  driver.Click("CheckAuto");
  EXPECT_EQ(SkinCheck_GetState(check), 0);
  SkinCtrl_SetCheck(Ctrl("RadioLive"), 3);
  EXPECT_EQ(SkinCheck_GetState(Ctrl("RadioLive")), 1) << "radios have two states";
}

}  // namespace
