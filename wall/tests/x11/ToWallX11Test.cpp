// The send-to-wall dialog on a real X server, as the client opens it
// through the plug-in's table: the user clicks a window of the wall view
// and the save button with the mouse (xdotool).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "../ModalScript.h"
#include "WallFixtures.h"
#include "Screenshots.h"
#include "WallServer.h"
#include "XdoTool.h"
#include "grisholt/CWndBase.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"
// Xlib comes last (its macros).
#include "XServer.h"

namespace {

using modal_script::Box;
using modal_script::Dialog;

// The mouse's part of the run, stepped from a window timer inside the
// dialog's modal loop: click a wall window, then save; a box saying that
// no window was chosen (the first click came before the window was on
// screen) is answered and the clicks are made again.
struct Mouse {
  enum Phase { WaitBuilt, ClickedCell, ClickedSave } phase = WaitBuilt;
  pid_t running = -1;
  int rounds = 0;
  const testbed::WallServer* server = nullptr;

  static Mouse*& Current() {
    static Mouse* current = nullptr;
    return current;
  }
  static XdoArgs ClickAt(HWND wnd, POINT p) {
    ClientToScreen(wnd, &p);
    return xdo::ClickAt(p);
  }
  bool Busy() {
    if (running < 0) return false;
    if (waitpid(running, nullptr, WNOHANG) != running) return true;
    running = -1;
    return false;
  }
  bool Built() const {
    int data = 0;
    for (const auto& r : server->Records()) data += r.path == "/api/tvwall/data" ? 1 : 0;
    return Dialog() != 0 && IsWindowVisible(Dialog()) && data >= 2;
  }
  void Step() {
    if (Busy()) return;
    if (Box() != 0) {
      CSkinTestDriver(Box()).PostClick("BtnOK");
      phase = WaitBuilt;
      return;
    }
    if (phase == WaitBuilt && rounds >= 10) {
      CSkinTestDriver(Dialog()).PostClick("BTNCancel");
    } else if (phase == WaitBuilt && Built()) {
      ++rounds;
      SaveWindowShot(Dialog(), ArtifactPath("towall_x11_dialog.png"));
      running = StartXdotool(ClickAt(Dialog(), POINT{16 + 450, 84 + 150}));
      phase = ClickedCell;
    } else if (phase == ClickedCell) {
      RECT rc{};
      SkinCtrl_GetRect(CSkinTestDriver(Dialog()).Control("BTNSave"), &rc);
      running = StartXdotool(ClickAt(Dialog(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
      phase = ClickedSave;
    }
  }
  static void Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (Current() != nullptr) Current()->Step();
  }
};


TEST(ToWallX11Test, TheUserClicksAWallWindowAndSaves) {
  if (!XServer::Installed()) GTEST_SKIP() << "no Xvfb";
  XServer x;
  ASSERT_TRUE(x.Start());
  setenv("DISPLAY", x.Name().c_str(), 1);

  ToWallInstance* table = modal_script::BindPendrova();
  ASSERT_NE(table, nullptr);

  testbed::WallServer server(testbed::OneWall());
  server.Answer("PUT", "/api/tvwall/11/wnd/111/realplay", 200, modal_script::Playing("cam-1"));
  tagUITvwallListNode node = modal_script::EastWallNode(server.Port());
  ASSERT_EQ(table->Initialize(&node), 0);
  table->SetText("cam-1");

  // The client's main window, which the dialog is centred over.
  CWndBase main;
  ASSERT_NE(main.Create(0, "Kavrel", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 1000, 740}), 0u);

  Mouse mouse;
  mouse.server = &server;
  Mouse::Current() = &mouse;
  SetTimer(CSkinTestDriver::TimerWindow(), 9, 20, Mouse::Tick);
  TVWALL_PARAM_INFO record;
  int handle = -5;
  const RECT rect{0, 0, 800, 600};
  EXPECT_EQ(table->ShowWndUI(main.GetHWND(), &rect, &record, &handle), 0);
  KillTimer(CSkinTestDriver::TimerWindow(), 9);
  Mouse::Current() = nullptr;
  if (mouse.running > 0) waitpid(mouse.running, nullptr, 0);
  EXPECT_EQ(record.wallId, 11);
  EXPECT_EQ(record.wallWindowId, 111);
  EXPECT_EQ(record.port, server.Port());
  EXPECT_EQ(handle, 0);
  table->Uninitialize();
  main.DestroyWindow();
}

}  // namespace
