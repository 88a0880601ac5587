// The send-to-wall dialog's window with its wall view, against the wall
// server stand-in: the walls in the combo box, the view built from the
// wall model, selection by mouse, switching walls and saving.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "Screenshots.h"
#include "WallServer.h"
#include "pendrova/CToWallWnd.h"
#include "solvind32/CSkinTestDriver.h"
#include "winapi/Canvas.h"
#include "wistrel/CInfoBox.h"

namespace {

int g_boxes = 0;
const char* g_boxPicture = nullptr;

void AnswerBox(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  HWND box = CSkinTestDriver::FindOwnWindow(CInfoBox::kClassName);
  if (box == 0) return;
  KillTimer(hwnd, id);
  ++g_boxes;
  if (g_boxPicture != nullptr) {
    SaveWindowShot(box, ArtifactPath(g_boxPicture));
  }
  CSkinTestDriver(box).PostClick("BtnOK");
}

// Answers the next box; its picture goes to the artifacts under `picture`.
void ExpectBox(const char* picture = nullptr) {
  g_boxPicture = picture;
  SetTimer(CSkinTestDriver::TimerWindow(), 2, 10, AnswerBox);
}

// Pumps this thread's messages until done() holds; false after 20 s.
bool PumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    CSkinTestDriver::Pump();
    std::this_thread::yield();
  }
  return true;
}

void SavePng(HWND hwnd, const std::string& name) {
  EXPECT_TRUE(SaveWindowShot(hwnd, ArtifactPath(name), CSkinTestDriver::Pump));
}

vms::Wnd Window(int id, const std::string& uri, int layer = 0) {
  vms::Wnd w;
  w.set_wnd_id(id);
  w.set_wnd_uri(uri);
  w.set_area_id(id + 1000);
  w.set_layer(layer);
  return w;
}

vms::Monitor* Screen(vms::DlpInfo* area, int pos, bool attached, std::vector<vms::Wnd> windows, bool joint = false) {
  vms::Monitor* screen = area->add_monitor_list();
  screen->set_pos(pos);
  screen->set_attached(attached);
  screen->set_joint(joint);
  screen->set_decoder_name("dec");
  screen->set_monitor_name("M" + std::to_string(pos));
  for (const vms::Wnd& w : windows) *screen->add_wnd_list() = w;
  return screen;
}

vms::DlpInfo* Area(vms::Tvwall* wall, int id, int rows, int cols, int left, int top, int width, int height) {
  vms::DlpInfo* area = wall->add_dlp_list();
  area->set_dlp_id(id);
  area->set_row(rows);
  area->set_col(cols);
  area->set_left(left);
  area->set_top(top);
  area->set_width(width);
  area->set_height(height);
  return area;
}

// Placed in units of 1/128 of a screen.
vms::FloatWnd* Float(vms::DlpInfo* area, int id, int layer, int windows, int firstId) {
  vms::FloatWnd* f = area->add_floatwmd_list();
  for (auto [set, value] : {std::pair{&vms::FloatWnd::set_id, id}, {&vms::FloatWnd::set_left, 192},
                            {&vms::FloatWnd::set_top, 0}, {&vms::FloatWnd::set_width, 96},
                            {&vms::FloatWnd::set_height, 64}, {&vms::FloatWnd::set_layer, layer},
                            {&vms::FloatWnd::set_dev_id, 1}})
    (f->*set)(value);
  for (int n = 0; n < windows; ++n) *f->add_wnd_list() = Window(firstId + n, "f/" + std::to_string(firstId + n));
  return f;
}

// Wall 11: one area of 2 x 3 screens larger than the view (so it is fitted):
// four windows on screen 0, one on screen 1, screen 2 not attached, a joint
// window over screens 3 and 4 with a sub-window, one window on screen 5, a
// floating window whose second window is a virtual LED. Wall 12: one
// screen and a floating window of 26 windows, more than a floating window
// holds. Wall 13: an area of 100000 x 100000 screens, a grid the layout
// engine refuses, and one of a single screen.
vms::TvwallList Model() {
  vms::TvwallList list;
  vms::Tvwall* east = list.add_tvwall_list();
  east->set_tvwall_id(11);
  east->set_tvwall_name("east");
  east->set_index_code("wall-east");
  vms::DlpInfo* area = Area(east, 3, 2, 3, 0, 0, 960, 540);
  Screen(area, 0, true, {Window(100, "w/100"), Window(101, "w/101"), Window(102, "w/102"), Window(103, "w/103")});
  Screen(area, 1, true, {Window(110, "w/110")});
  Screen(area, 2, false, {});
  Screen(area, 3, true, {Window(140, "w/140")}, true);
  Screen(area, 4, true, {Window(141, "w/141")}, true);
  Screen(area, 5, true, {Window(150, "w/150")});
  vms::JointWnd* joint = area->add_joint_list();
  joint->set_index(0);
  joint->set_id(1);
  joint->set_virtual_id(9);
  joint->add_pos_list(3);
  joint->add_pos_list(4);
  *joint->mutable_wnd_base() = Window(120, "j/base");
  vms::Wnd sub = Window(121, "j/121", 1);
  sub.set_wnd_left(1024);
  sub.set_wnd_width(1024);
  sub.set_wnd_height(1024);
  *joint->add_wnd_list() = sub;
  Float(area, 7, 2, 4, 130);
  area->add_virtualed_list()->set_id(131);

  vms::Tvwall* west = list.add_tvwall_list();
  west->set_tvwall_id(12);
  west->set_tvwall_name("west");
  west->set_index_code("wall-west");
  vms::DlpInfo* single = Area(west, 5, 1, 1, 0, 0, 400, 300);
  Screen(single, 0, true, {Window(200, "w/200")});
  Float(single, 8, 1, 26, 300);

  vms::Tvwall* north = list.add_tvwall_list();
  north->set_tvwall_id(13);
  north->set_tvwall_name("north");
  north->set_index_code("wall-north");
  Area(north, 6, 100000, 100000, 0, 0, 400, 300);
  vms::DlpInfo* small = Area(north, 7, 1, 1, 400, 0, 400, 300);
  Screen(small, 0, true, {Window(400, "w/400")});
  return list;
}

tagUITvwallListNode* Node(const char* code, const char* name, int port, tagUITvwallListNode* next = nullptr) {
  auto* node = new tagUITvwallListNode{};
  std::strcpy(node->indexCode, code);
  std::strcpy(node->name, name);
  std::strcpy(node->serverAddress, "127.0.0.1");
  node->serverPort = port;
  node->next = next;
  return node;
}

struct ToWallDialogTest : testing::Test {
  void SetUp() override {
    g_boxes = 0;
    server.SetModel(Model());
    tagUITvwallListNode* list = Node("wall-east", "east", server.Port(),
                                     Node("wall-west", "west", server.Port(), Node("wall-north", "north", server.Port())));
    dialog.InitTvwallList(list);
    while (list != nullptr) {
      tagUITvwallListNode* next = list->next;
      delete list;
      list = next;
    }
    RECT r{0, 0, 800, 600};
    ASSERT_NE(dialog.Create(0, "\xC9\xCF\xC7\xBD", WS_POPUP, 0, r), 0u);
    dialog.ShowWindow(SW_SHOW);
    ASSERT_NE(dialog.Layout(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return dialog.CurrentWallId() == 11 && !dialog.Layout()->Handles().empty(); }));
    CSkinTestDriver::Pump();
  }
  void TearDown() override { dialog.DestroyWindow(); }

  LayoutHandle Area0() const { return const_cast<CToWallWnd&>(dialog).Layout()->Handles().at(0); }
  int State(int wnd) const {
    int state = 0, alarm = 0;
    Layout_GetWndState(Area0(), wnd, &state, &alarm);
    return state;
  }
  int Bound(int wnd) const {
    int id = -1;
    return Layout_GetWndBindID(Area0(), wnd, &id) ? id : -1;
  }
  // A click at a fraction of the area's layout window, given to the window
  // under the mouse as a person's click is.
  void ClickAt(double fx, double fy) {
    HWND area = Layout_GetLayoutWnd(Area0());
    RECT r{};
    GetClientRect(area, &r);
    POINT p{static_cast<int>(fx * r.right), static_cast<int>(fy * r.bottom)};
    ClientToScreen(area, &p);
    SetCursorPos(p.x, p.y);
    HWND wnd = WindowFromPoint(p);
    ScreenToClient(wnd, &p);
    const int x = p.x, y = p.y;
    PostMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(wnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    CSkinTestDriver::Pump();
  }

  testbed::WallServer server;
  CToWallWnd dialog;
};

TEST_F(ToWallDialogTest, TheViewShowsTheWallAsTheModelHasIt) {
  CSkinTestDriver driver(dialog.GetHWND());
  EXPECT_EQ(driver.Text("comboBox_selectTvWall"), "east");
  SavePng(dialog.GetHWND(), "towall_dialog.png");

  // Four windows: a 2 x 2 split, bound in order to pos * 1000 + 1000 ...
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(Bound(1000 + n), 100 + n) << n;
    EXPECT_EQ(State(1000 + n) & 1, 1) << n;
    EXPECT_EQ(dialog.Layout()->WindowUri(Area0(), 1000 + n), "w/10" + std::to_string(n));
  }
  // One window outside a joint: the grid window itself.
  EXPECT_EQ(Bound(1), 110);
  EXPECT_EQ(dialog.Layout()->WindowUri(Area0(), 1), "w/110");
  EXPECT_EQ(State(2), 130) << "a screen without decoder output";
  // Joint screens only through the head.
  EXPECT_EQ(dialog.Layout()->WindowUri(Area0(), 3), "j/base");
  EXPECT_EQ(dialog.Layout()->WindowId("w/140"), -1);
  EXPECT_EQ(dialog.Layout()->WindowId("j/base"), 120);

  // Joint sub-window and floating windows are cruise cells: key minus the cell id.
  int key = 0, cell = 0, state = 0, alarm = 0;
  ASSERT_TRUE(Layout_GetWndByBindID(Area0(), &key, &cell, 121));
  EXPECT_EQ(dialog.Layout()->WindowUri(Area0(), -cell), "j/121");
  ASSERT_TRUE(Layout_GetWndByBindID(Area0(), &key, &cell, 131));
  Layout_GetCruiseWndState(Area0(), key, cell, &state, &alarm);
  EXPECT_EQ(state & 0x4000, 0x4000) << "the virtual LED's cell";

  // Fitting only shrinks: 960 x 540 into the 768 x 456 host.
  EXPECT_LE(dialog.Layout()->ContentWidth(), 768);
  EXPECT_LE(dialog.Layout()->ContentHeight(), 456);
  EXPECT_GT(dialog.Layout()->ContentWidth(), 700);
}

TEST_F(ToWallDialogTest, ClickingWindowsSelectsThemAndSaveSendsTheCamera) {
  const struct {
    double x, y;
    int wallWindow;
  } clicks[] = {
      {0.08, 0.12, 100},  // first sub-cell of screen 0
      {0.25, 0.37, 103},  // last sub-cell
      {0.45, 0.4, 110},   // screen 1, below the floating window
      {0.56, 0.06, 130},  // the floating window's first cell
      {0.69, 0.06, 131},  // its second, the virtual LED's
      {0.9, 0.3, -1},     // screen 2: not attached
      {0.5, 0.62, 121},   // the joint window's sub-window
      {0.15, 0.8, 120},   // the joint window itself
      {0.83, 0.75, 150},  // screen 5
  };
  for (const auto& c : clicks) {
    ClickAt(c.x, c.y);
    EXPECT_EQ(dialog.Selection().wallWindowId, c.wallWindow) << c.x << "," << c.y;
    if (c.wallWindow == 130) {
      EXPECT_LT(dialog.Selection().key, 0) << "a cruise cell's key is minus its id";
      EXPECT_EQ(dialog.Selection().uri, "f/130");
    }
  }
  SavePng(dialog.GetHWND(), "towall_dialog_selected.png");

  // A window whose state carries 0x10 is no selection.
  ASSERT_TRUE(Layout_SetWndState(Area0(), 1, 0x11, -1));
  ClickAt(0.45, 0.4);
  EXPECT_EQ(dialog.Selection().wallWindowId, -1);
  ClickAt(0.83, 0.75);
  EXPECT_EQ(dialog.Selection().wallWindowId, 150);

  // Save on the unattached screen: nothing usable is selected.
  ClickAt(0.9, 0.3);
  ExpectBox("towall_box_no_window.png");
  dialog.SetIndexCode("cam-9");
  EXPECT_EQ(dialog.OnSave(), 0);
  EXPECT_EQ(g_boxes, 1);
  ClickAt(0.83, 0.75);

  vms::Wnd played;
  played.mutable_camera()->set_index_code("cam-9");
  server.Answer("PUT", "/api/tvwall/11/wnd/150/realplay", 200, played.SerializeAsString());
  dialog.SetIndexCode("cam-9");
  server.ClearRecords();
  EXPECT_EQ(dialog.OnSave(), CToWallWnd::kConfirmed);
  ASSERT_EQ(server.Records().size(), 1u);
  EXPECT_EQ(server.Records()[0].path, "/api/tvwall/11/wnd/150/realplay");
}

TEST_F(ToWallDialogTest, SwitchingWallsRebuildsTheViewAndTellsOfARefusedFloatingWindow) {
  CSkinTestDriver driver(dialog.GetHWND());
  ExpectBox("towall_box_floating_refused.png");
  ASSERT_TRUE(driver.Select("comboBox_selectTvWall", 1));
  ASSERT_TRUE(PumpUntil([&] { return dialog.CurrentWallId() == 12 && g_boxes == 1; }));
  CSkinTestDriver::Pump();
  ASSERT_EQ(dialog.Layout()->Handles().size(), 1u);
  EXPECT_EQ(Bound(0), 200);
  int key = 0, cell = 0;
  EXPECT_FALSE(Layout_GetWndByBindID(Area0(), &key, &cell, 300)) << "the 26 windows are not shown";
  TVWALL_PARAM_INFO result;
  dialog.GetResult(&result);
  EXPECT_EQ(result.wallId, 12);
  EXPECT_EQ(result.port, server.Port());
  SavePng(dialog.GetHWND(), "towall_dialog_west.png");
}

// The model is the wall server's: a grid the engine refuses is neither drawn
// nor walked cell by cell, the other areas are, and the user is told.
TEST_F(ToWallDialogTest, AGridTheEngineRefusesIsLeftOutAndTold) {
  CSkinTestDriver driver(dialog.GetHWND());
  ExpectBox("towall_box_layout_refused.png");
  ASSERT_TRUE(driver.Select("comboBox_selectTvWall", 2));
  ASSERT_TRUE(PumpUntil([&] { return dialog.CurrentWallId() == 13 && g_boxes == 1; }))
      << "wall " << dialog.CurrentWallId() << ", boxes " << g_boxes;
  CSkinTestDriver::Pump();
  ASSERT_EQ(dialog.Layout()->Handles().size(), 1u);
  EXPECT_EQ(Bound(0), 400);
  SavePng(dialog.GetHWND(), "towall_dialog_north.png");
}

}  // namespace
