// The live page's toolbar clicked through its skin form, against the real
// worker: its buttons, the snapshot-mode and layout pop-ups, and the
// toolbar's auto-hide while the page is in full screen and in the main
// dialog's reduced multi-camera layout.
#include "LivePageFixture.h"
#include "core/ClientConfigMgr.h"
#include "core/IMainUIApp.h"
#include "dialogs/DialogMessages.h"
#include "solvind32/Solvind32.h"

namespace {

using PlayRealToolBarTest = PlayRealMainWndTest;

RECT ControlRect(HWND form, const char* name) {
  RECT r{};
  SkinCtrl_GetRect(CSkinTestDriver(form).Control(name), &r);
  return r;
}

LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

TEST_F(PlayRealToolBarTest, TheToolBarSitsUnderTheGridAndItsButtonsAct) {
  HWND pageWnd = page.GetSafeHwnd();
  CSkinTestDriver bar(pageWnd);
  const RECT toolBar = ControlRect(pageWnd, "PlayRealToolBar");
  EXPECT_EQ(toolBar.bottom, 484);
  EXPECT_EQ(toolBar.top, 484 - 32);
  RECT grid{};
  page.Grid().GetWindowRect(&grid);
  EXPECT_EQ(grid.bottom - grid.top, 484 - 32);
  // Only the four-window layout button shows at first; each layout shows its own.
  const struct {
    int key;
    bool one, four, nine;
  } layouts[] = {{1, false, true, false}, {0, true, false, false}, {2, false, false, true}, {5, false, false, false}};
  for (const auto& l : layouts) {
    if (l.key != 1) page.SendMessage(kLayoutChosen, static_cast<WPARAM>(l.key), 0);
    EXPECT_EQ(bar.Visible("PlayRealWndArray1"), l.one) << l.key;
    EXPECT_EQ(bar.Visible("PlayRealWndArray4"), l.four) << l.key;
    EXPECT_EQ(bar.Visible("PlayRealWndArray9"), l.nine) << l.key;
  }
  page.SendMessage(kLayoutChosen, 1, 0);
  // The snapshot mode picks which of the two snapshot buttons shows.
  page.SendMessage(WM_SNAP_MODE_SELECT, 1, 0);
  EXPECT_FALSE(bar.Visible("PlayRealBtnSnap"));
  EXPECT_TRUE(bar.Visible("PlayRealBtnSnapContious"));
  page.SendMessage(WM_SNAP_MODE_SELECT, 0, 0);
  EXPECT_TRUE(bar.Visible("PlayRealBtnSnap"));
  EXPECT_FALSE(bar.Visible("PlayRealBtnSnapContious"));
  // Snapshot and stop reach the worker.
  ASSERT_EQ(page.Fun_PlayRealStart(Camera("toolbar-1"), 0), 1);
  ASSERT_TRUE(WaitStatus(0, ""));
  const int snaps = CountInWorkerLog("PLAY_CMD_SNAPSHOT (576 bytes) key=200");
  bar.Click("PlayRealBtnSnap");
  EXPECT_TRUE(SharedWorker().PumpUntil(
      [&] { return CountInWorkerLog("PLAY_CMD_SNAPSHOT (576 bytes) key=200") == snaps + 1; }, 15000));
  const int stops = CountInWorkerLog("Cmd 13 PLAY_CMD_REALPLAY_STOP (4 bytes) key=-1");
  bar.Click("PlayRealBtnStop");
  EXPECT_TRUE(SharedWorker().PumpUntil(
      [&] { return CountInWorkerLog("Cmd 13 PLAY_CMD_REALPLAY_STOP (4 bytes) key=-1") == stops + 1; }, 15000));
  SaveArtifact(pageWnd, "live_page_toolbar");
}

TEST_F(PlayRealToolBarTest, ThePopUpsOpenAtTheirButtonsAndTheLayoutOneChooses) {
  HWND pageWnd = page.GetSafeHwnd();
  CSkinTestDriver bar(pageWnd);
  // The snapshot-mode pop-up: 57 x 82, its bottom at the button's bottom.
  // It hides at its next tick when the pointer is not over it: the pointer
  // waits where it opens, as a person's would after the click.
  RECT button = ControlRect(pageWnd, "PlayRealBtnSnapConfig");
  POINT corner{button.left, button.bottom};
  ::ClientToScreen(pageWnd, &corner);
  ::SetCursorPos(corner.x + 5, corner.y - 5);
  bar.Click("PlayRealBtnSnapConfig");
  HWND snapMode = page.SnapModePopup().GetSafeHwnd();
  ASSERT_TRUE(::IsWindowVisible(snapMode));
  RECT popup{};
  ::GetWindowRect(snapMode, &popup);
  EXPECT_EQ(popup.left, corner.x);
  EXPECT_EQ(popup.bottom, corner.y);
  EXPECT_EQ(popup.right - popup.left, 57);
  EXPECT_EQ(popup.bottom - popup.top, 82);
  SaveArtifact(snapMode, "live_snap_mode_popup");
  ::ShowWindow(snapMode, SW_HIDE);
  // The layout pop-up opens over the layout button and closes elsewhere.
  button = ControlRect(pageWnd, "PlayRealWndArray4");
  page.SendMessage(WM_MOUSEMOVE, 0, Point((button.left + button.right) / 2, (button.top + button.bottom) / 2));
  HWND layout = page.LayoutPopup().GetSafeHwnd();
  ASSERT_TRUE(::IsWindowVisible(layout));
  RECT placed{};
  ::GetWindowRect(layout, &placed);
  POINT bottomLeft{button.left, button.bottom};
  ::ClientToScreen(pageWnd, &bottomLeft);
  EXPECT_EQ(placed.left, bottomLeft.x);
  EXPECT_EQ(placed.bottom, bottomLeft.y);
  EXPECT_EQ(placed.bottom - placed.top, 120);
  SaveArtifact(pageWnd, "live_page_layout_popup");
  // Its nine-window button chooses layout 2.
  CSkinTestDriver(layout).Click("ButtonWnd9");
  ASSERT_TRUE(PumpAfxUntil([&] { return page.GetLayoutKey() == 2; }, 15000));
  EXPECT_TRUE(bar.Visible("PlayRealWndArray9"));
  page.SendMessage(WM_MOUSEMOVE, 0, Point(300, 200));
  EXPECT_FALSE(::IsWindowVisible(layout));
}

TEST_F(PlayRealToolBarTest, InFullScreenTheToolBarShowsOnlyWithTheCursorAtTheBottom) {
  HWND pageWnd = page.GetSafeHwnd();
  CSkinTestDriver bar(pageWnd);
  page.ToggleFullScreen();
  ASSERT_TRUE(page.IsFullScreen());
  EXPECT_TRUE(bar.Checked("PlayRealFullScreen"));
  RECT client{};
  page.GetClientRect(&client);
  const struct {
    int y;  // client coordinates
    bool shown;
  } moves[] = {{client.bottom / 2, false}, {client.bottom - 5, true}, {client.bottom - 20, true}, {40, false}};
  for (const auto& m : moves) {
    POINT screen{client.right / 2, m.y};
    ::ClientToScreen(pageWnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
    page.SendMessage(WM_TIMER, 1, 0);
    EXPECT_EQ(bar.Visible("PlayRealToolBar"), m.shown) << m.y;
    RECT grid{};
    page.Grid().GetWindowRect(&grid);
    EXPECT_EQ(grid.bottom - grid.top, client.bottom - (m.shown ? 32 : 0)) << m.y;
  }
  page.ToggleFullScreen();
  EXPECT_FALSE(bar.Checked("PlayRealFullScreen"));
  EXPECT_TRUE(bar.Visible("PlayRealToolBar"));
}

// In full screen the toolbar that comes up under a pointer resting on the
// layout button opens the layout pop-up: no move of the pointer follows.
TEST_F(PlayRealToolBarTest, InFullScreenTheToolBarComingUpUnderThePointerOpensTheLayoutPopUp) {
  HWND pageWnd = page.GetSafeHwnd();
  CSkinTestDriver bar(pageWnd);
  page.ToggleFullScreen();
  ASSERT_TRUE(page.IsFullScreen());
  RECT client{};
  page.GetClientRect(&client);
  POINT away{client.right / 2, client.bottom / 2};
  ::ClientToScreen(pageWnd, &away);
  ::SetCursorPos(away.x, away.y);
  page.SendMessage(WM_TIMER, 1, 0);
  ASSERT_FALSE(bar.Visible("PlayRealToolBar"));
  HWND layout = page.LayoutPopup().GetSafeHwnd();
  ASSERT_FALSE(::IsWindowVisible(layout));
  const RECT button = ControlRect(pageWnd, "PlayRealWndArray4");
  POINT over{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  ::ClientToScreen(pageWnd, &over);
  ::SetCursorPos(over.x, over.y);
  page.SendMessage(WM_TIMER, 1, 0);
  EXPECT_TRUE(bar.Visible("PlayRealToolBar"));
  EXPECT_TRUE(::IsWindowVisible(layout));
  page.ToggleFullScreen();
}

// The application object as far as the live page reads it.
class MultiMiniApp : public IMainUIApp {
 public:
  explicit MultiMiniApp(int multiMini) : multiMini_(multiMini) {}
  std::string GetAppCmdLine() const override { return std::string(); }
  int SaveProcessInfo() override { return 1; }
  int GetMultiMini() const override { return multiMini_; }
  void SetMultiMini(int multiMini) override { multiMini_ = multiMini; }
  std::string GetAppFolder() const override { return std::string(); }

 private:
  int multiMini_;
};

// In the main dialog's reduced multi-camera layout with a toolbar the
// settings leave unfixed, the page's toolbar hides itself from its creation
// on: checked once a second, it goes when the cursor leaves it and comes back
// when the cursor nears the page's bottom, and that goes on after full
// screen. Otherwise the toolbar stays where it is outside full screen.
TEST_F(PlayRealToolBarTest, TheReducedMultiCameraLayoutHidesAnUnfixedToolBarOutsideFullScreenToo) {
  MINIUI_CONFIG_INFO saved;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(saved);
  const struct {
    int multiMini, fixToolBar;
    bool autoHides;
  } modes[] = {{1, 0, true}, {1, 1, false}, {0, 0, false}};
  for (const auto& m : modes) {
    const std::string mode = "multi-mini " + std::to_string(m.multiMini) + " fixed " + std::to_string(m.fixToolBar);
    MultiMiniApp app(m.multiMini);
    SetMainUIApp(&app);
    MINIUI_CONFIG_INFO mini = saved;
    mini.fixMultiMiniToolbar = m.fixToolBar;
    CClientConfigMgr::GetInstance()->SetMiniUIConfig(mini);
    TestClock_Enable(200000);
    CRecordingLivePage compact;
    ASSERT_NE(compact.CreatePage(host->GetSafeHwnd(), 2, "PlayReal"), 0) << mode;
    compact.MoveWindow(0, 0, 644, 484);
    compact.ShowWindow(SW_SHOW);
    PumpLive();
    HWND pageWnd = compact.GetSafeHwnd();
    CSkinTestDriver bar(pageWnd);
    RECT client{};
    compact.GetClientRect(&client);
    // Where the cursor stands (client coordinates), whether the toolbar is
    // shown a second later.
    const auto after = [&](int y) {
      POINT screen{client.right / 2, y};
      ::ClientToScreen(pageWnd, &screen);
      ::SetCursorPos(screen.x, screen.y);
      TestClock_Advance(1000);
      PumpLive();
      return bar.Visible("PlayRealToolBar");
    };
    const auto gridHeight = [&] {
      RECT grid{};
      compact.Grid().GetWindowRect(&grid);
      return grid.bottom - grid.top;
    };
    EXPECT_TRUE(bar.Visible("PlayRealToolBar")) << mode;
    EXPECT_EQ(after(client.bottom / 2), !m.autoHides) << mode;
    EXPECT_EQ(gridHeight(), client.bottom - (m.autoHides ? 0 : 32)) << mode;
    if (m.autoHides) SaveArtifact(pageWnd, "live_page_multi_mini_toolbar_hidden");
    EXPECT_TRUE(after(client.bottom - 5)) << mode;
    EXPECT_EQ(gridHeight(), client.bottom - 32) << mode;
    // The toolbar hides again only once the cursor is off it.
    EXPECT_TRUE(after(client.bottom - 20)) << mode;
    // Full screen and back: the toolbar shows, and the timer goes on only
    // in the reduced layout.
    compact.ToggleFullScreen();
    ASSERT_TRUE(compact.IsFullScreen()) << mode;
    TestClock_Advance(1000);
    compact.ToggleFullScreen();
    ASSERT_FALSE(compact.IsFullScreen()) << mode;
    EXPECT_TRUE(bar.Visible("PlayRealToolBar")) << mode;
    compact.GetClientRect(&client);
    EXPECT_EQ(after(40), !m.autoHides) << mode;
    EXPECT_EQ(after(client.bottom / 2), !m.autoHides) << mode;
    TestClock_Disable();
    compact.DestroyPage();
    SetMainUIApp(nullptr);
  }
  CClientConfigMgr::GetInstance()->SetMiniUIConfig(saved);
}

}  // namespace
