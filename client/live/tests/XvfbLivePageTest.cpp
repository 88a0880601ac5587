// The live page on a real X server: xdotool's pointer opens the layout
// pop-up over the toolbar's layout button, picks the nine-window layout in
// it and leaves it closed again.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "live/CPlayRealMainWnd.h"
// Xlib comes last (its macros).
#include "XServer.h"

namespace {

POINT ScreenCentre(HWND form, const char* control) {
  RECT r{};
  SkinCtrl_GetRect(CSkinTestDriver(form).Control(control), &r);
  POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(form, &pt);
  return pt;
}

TEST(XvfbLivePageTest, ThePointerOpensTheLayoutPopUpAndChoosesALayout) {
  if (!XServer::Installed()) GTEST_SKIP() << "no Xvfb";
  XServer x;
  ASSERT_TRUE(x.Start());
  setenv("DISPLAY", x.Name().c_str(), 1);
  OpenLiveSkin();
  {
    CTestPage host;
    CPlayRealMainWnd page;
    ASSERT_TRUE(host.CreatePage(50, 50, 644, 484));
    ASSERT_NE(page.CreatePage(host.GetSafeHwnd(), 1, "PlayReal"), 0);
    page.MoveWindow(0, 0, 644, 484);
    page.ShowWindow(SW_SHOW);
    Display* dpy = XOpenDisplay(x.Name().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(PumpAfxUntil([&] { return FindMapped(dpy, "LivePage") != 0; }, 20000));
    XCloseDisplay(dpy);
    HWND popup = page.LayoutPopup().GetSafeHwnd();
    ASSERT_TRUE(XdoTool(xdo::MoveTo(ScreenCentre(page.GetSafeHwnd(), "PlayRealWndArray4"))));
    ASSERT_TRUE(PumpAfxUntil([&] { return ::IsWindowVisible(popup) != 0; }, 5000));
    SaveArtifact(host.GetSafeHwnd(), "live_page_x11_layout_popup");
    ASSERT_TRUE(XdoTool(xdo::ClickAt(ScreenCentre(popup, "ButtonWnd9"))));
    ASSERT_TRUE(PumpAfxUntil([&] { return page.GetLayoutKey() == 2; }, 5000));
    EXPECT_EQ(page.Grid().GetCellCount(), 9);
    ASSERT_TRUE(XdoTool(xdo::MoveTo(50 + 320, 50 + 200)));
    EXPECT_TRUE(PumpAfxUntil([&] { return ::IsWindowVisible(popup) == 0; }, 5000));
    page.DestroyPage();
    host.DestroyWindow();
    PumpAfx();
  }
  // The display layer would look for the stopped server again.
  unsetenv("DISPLAY");
}

}  // namespace
