// The compact player on a real X server: xdotool's pointer drags it by its
// body and resizes it by its right edge, as a person would.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DialogTestSupport.h"
#include "core/ClientConfigMgr.h"
#include "core/ColorMgr.h"
#include "mfc/CWnd.h"
#include "mini/CMiniUIDlg.h"
#include "mini/MiniStartup.h"
#include "solvind32/Solvind32.h"
#include "winapi/Canvas.h"
#include "winapi/winuser.h"
// Last: the X11 headers define names the window layer uses.
#include "XServer.h"

namespace {

bool Pump(const std::function<bool()>& done, int limitMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
      if (!AfxPreTranslateMessage(&m)) DispatchMessageA(&m);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

RECT RectOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

}  // namespace

TEST(XvfbMiniPlayerTest, DraggingTheBodyMovesThePlayerAndDraggingAnEdgeResizesIt) {
  if (!XServer::Installed()) GTEST_SKIP() << "no Xvfb";
  XServer x;
  ASSERT_TRUE(x.Start());
  setenv("DISPLAY", x.Name().c_str(), 1);
  static CSkin* skin = OpenSkinA("Skin\\MainUI\\Kavrel.dui", "Skin\\MainUI\\Default.skn", 0, 0, 0);
  ASSERT_NE(skin, nullptr);
  CColorMgr::GetInstance()->InitColorTable();
  // The video window hands its pointer moves on only for the compact player.
  MINIUI_CONFIG_INFO mini;
  CClientConfigMgr::GetInstance()->GetMiniUIConfig(mini);
  mini.miniUIEnable = 1;
  CClientConfigMgr::GetInstance()->SetMiniUIConfig(mini);

  auto dlg = std::make_unique<CMiniUIDlg>();
  ASSERT_TRUE(dlg->Create(CMiniUIDlg::IDD));
  dlg->SetWindowText("MiniPlayerUnderTest");
  // It opens centred on the X server's 1024 x 768 screen, wholly on it.
  const RECT placed = RectOf(dlg->m_hWnd);
  EXPECT_NEAR(placed.left + placed.right, 1024, 1);
  EXPECT_NEAR(placed.top + placed.bottom, 768, 1);
  EXPECT_GE(placed.left, 0);
  EXPECT_GE(placed.top, 0);
  // Inside the X server's smaller screen, with room to move and grow.
  dlg->MoveWindow(100, 100, 500, 375);
  dlg->ShowWindow(SW_SHOW);
  std::shared_ptr<CMiniStartup> startup = dlg->GetStartup();
  ASSERT_TRUE(Pump([&] { return startup->Finished(); }));  // no request: it ends at once
  int mappedX = 0;
  int mappedY = 0;
  ASSERT_TRUE(MappedOrigin(x.Name(), "MiniPlayerUnderTest", mappedX, mappedY));
  const RECT start = RectOf(dlg->m_hWnd);
  EXPECT_EQ(mappedX, start.left);

  // Body: press in the middle of the video, drag by (60, 40), release.
  const int cx = (start.left + start.right) / 2;
  const int cy = (start.top + start.bottom) / 2;
  ASSERT_TRUE(XdoTool(xdo::MoveTo(cx, cy)));
  ASSERT_TRUE(XdoTool(xdo::Down()));
  for (int step = 1; step <= 4; ++step) ASSERT_TRUE(XdoTool(xdo::MoveTo(cx + 15 * step, cy + 10 * step)));
  ASSERT_TRUE(XdoTool(xdo::Up()));
  ASSERT_TRUE(Pump([&] { return RectOf(dlg->m_hWnd).left == start.left + 60; }, 5000));
  RECT moved = RectOf(dlg->m_hWnd);
  EXPECT_EQ(moved.top, start.top + 40);
  EXPECT_EQ(moved.right - moved.left, start.right - start.left);
  EXPECT_EQ(dlg->GetOutlineWnd(), nullptr);

  // The display has the window where the layer has it before the next press.
  ASSERT_TRUE(Pump([&] {
    int wx = 0;
    int wy = 0;
    return MappedOrigin(x.Name(), "MiniPlayerUnderTest", wx, wy) && wx == moved.left && wy == moved.top;
  }, 10000));
  // Right edge: 2 px inside it, drag 80 px right; the size changes on release only.
  const int ex = moved.right - 2;
  const int ey = (moved.top + moved.bottom) / 2;
  ASSERT_TRUE(XdoTool(xdo::MoveTo(ex, ey)));
  ASSERT_TRUE(XdoTool(xdo::Down()));
  ASSERT_TRUE(Pump([&] { return dlg->GetOutlineWnd() != nullptr; }, 5000));
  for (int step = 1; step <= 4; ++step) ASSERT_TRUE(XdoTool(xdo::MoveTo(ex + 20 * step, ey)));
  RECT pending{};
  ASSERT_TRUE(Pump([&] { return dlg->CalcResizeRect(pending) == 1 && pending.right == moved.right + 80; }, 5000));
  EXPECT_EQ(RectOf(dlg->m_hWnd).right, moved.right);
  ASSERT_TRUE(XdoTool(xdo::Up()));
  ASSERT_TRUE(Pump([&] { return RectOf(dlg->m_hWnd).right == moved.right + 80; }, 5000));
  const RECT resized = RectOf(dlg->m_hWnd);
  EXPECT_EQ(resized.left, moved.left);
  EXPECT_EQ(resized.bottom - resized.top, moved.bottom - moved.top);
  EXPECT_EQ(dlg->GetOutlineWnd(), nullptr);
  // The play window follows the dialog's new size.
  RECT play{};
  GetClientRect(dlg->GetPlayWnd().m_hWnd, &play);
  EXPECT_EQ(play.right, resized.right - resized.left);
  dlg->DestroyWindow();
  dlg.reset();
}
