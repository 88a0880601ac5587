// The layout window on a real X server: four cells merged by a rubber band
// drawn with xdotool, confirmed in the splice dialog.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <vector>

#include "../AmbrevoTestSupport.h"
#include "XdoTool.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"
// Xlib comes last (its macros).
#include "XServer.h"

namespace {

bool PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    PumpMessages();
    Sleep(2);
  }
  return true;
}

// Runs xdotool while this thread keeps handling its windows' messages.
bool XdoTool(const XdoArgs& args) { return XdotoolWhilePumping(args, PumpUntil); }

// Clicks OK in the splice dialog from inside its modal run.
pid_t g_okClick = -1;
void ClickOkWhenShown(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = CSkinTestDriver::FindOwnWindow("CSpliceWnd");
  if (dialog == 0 || !IsWindowVisible(dialog)) return;
  KillTimer(0, id);
  RECT rc{};
  SkinCtrl_GetRect(CSkinTestDriver(dialog).Control("btnOK"), &rc);
  POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  ClientToScreen(dialog, &pt);
  SaveArtifact(dialog, "ambrevo_x11_splice.png");
  // Started, not awaited: the dialog's own loop handles the click.
  g_okClick = StartXdotool(xdo::Then(xdo::Sleep(0.3), xdo::ClickAt(pt)));
}

TEST(LayoutX11Test, ARubberBandOverFourCellsOpensTheSpliceDialogAndTheOwnerMerges) {
  if (!XServer::Installed()) GTEST_SKIP() << "no Xvfb";
  XServer x;
  ASSERT_TRUE(x.Start());
  setenv("DISPLAY", x.Name().c_str(), 1);
  Owner owner(400, 400);
  LayoutHandle h = MakeLayout(owner, 400, 400, 4, 4);
  ASSERT_NE(h, nullptr);
  Api().Layout_SetOperMode(h, 1);
  RedrawWindow(owner.hwnd(), nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The window has reached the screen once a click there selects a cell.
  ASSERT_TRUE(PumpUntil(
      [&] {
        XdoTool(xdo::ClickAt(350, 350));
        std::vector<int> sel;
        Api().Layout_GetSelWndList(h, &sel);
        return sel == std::vector<int>{15};
      },
      20000));
  owner.Clear();
  SetTimer(0, 0, 20, ClickOkWhenShown);
  ASSERT_TRUE(XdoTool(xdo::Drag(20, 20, 180, 180, {{100, 100}})));
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const Note& n : owner.notes) {
          if (n.msg == WM_LAYOUT_SPLICE_DONE) return true;
        }
        return false;
      },
      20000));
  if (g_okClick > 0) waitpid(g_okClick, nullptr, 0);
  ASSERT_TRUE(Api().Layout_MergeArea(h));
  std::vector<int> members;
  ASSERT_TRUE(Api().Layout_GetMergeWnd(h, 0, &members));
  EXPECT_EQ(members.size(), 4u);
  SaveArtifact(owner.hwnd(), "ambrevo_x11_merged.png");
  Api().Layout_DestroyHandle(&h);
}

}  // namespace
