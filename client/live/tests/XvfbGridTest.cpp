// The grid on a real X server: xdotool's pointer selects, maximises and
// drags cells as a person's would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "LiveTestSupport.h"
#include "live/LiveMessages.h"
// Xlib comes last (its macros).
#include "XServer.h"

namespace {

POINT Centre(CPlayChildWnd* cell) {
  RECT r;
  cell->VideoWnd().GetWindowRect(&r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(XvfbGridTest, ClicksSelectDoubleClicksMaximiseAndDragsSwap) {
  if (!XServer::Installed()) GTEST_SKIP() << "no Xvfb";
  XServer x;
  ASSERT_TRUE(x.Start());
  setenv("DISPLAY", x.Name().c_str(), 1);
  OpenLiveSkin();
  CTestPage page;
  CPlayMultiWnd grid;
  ASSERT_TRUE(page.CreatePage(50, 50, 604, 454));
  RECT r{0, 0, 604, 454};
  ASSERT_TRUE(grid.Create(nullptr, "PlayMultiWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, &page, 1));
  grid.SetArrangeMode(2);
  RedrawWindow(page.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

  Display* dpy = XOpenDisplay(x.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  ASSERT_TRUE(PumpAfxUntil([&] { return FindMapped(dpy, "LivePage") != 0; }, 20000));
  XCloseDisplay(dpy);
  ASSERT_TRUE(XdoTool(xdo::ClickAt(Centre(grid.GetCell(4)))));
  ASSERT_TRUE(PumpAfxUntil([&] { return grid.GetSelectedPos() == 4; }, 5000));
  EXPECT_EQ(grid.GetSelectedWnd(), grid.GetCell(4));

  ASSERT_TRUE(XdoTool(xdo::Then(xdo::MoveTo(Centre(grid.GetCell(7))), xdo::Click("1", 2))));
  ASSERT_TRUE(PumpAfxUntil([&] { return grid.IsSingle() != 0; }, 5000));
  EXPECT_EQ(grid.GetSelectedPos(), 7);
  EXPECT_FALSE(grid.GetCell(0)->IsWindowVisible());
  RedrawWindow(page.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  SaveArtifact(page.GetSafeHwnd(), "play_grid_x11_maximised");
  // The pointer is there already (a synchronous move to where it stands would wait for nothing).
  ASSERT_TRUE(XdoTool(xdo::Click("1", 2)));
  ASSERT_TRUE(PumpAfxUntil([&] { return grid.IsSingle() == 0; }, 5000));

  CPlayChildWnd* moved = grid.GetCell(2);
  POINT from = Centre(grid.GetCell(2)), to = Centre(grid.GetCell(5));
  // A person holds the button a moment before moving: the grid reads the
  // pointer when the press reaches it.
  ASSERT_TRUE(XdoTool(xdo::Then(xdo::MoveTo(from), xdo::Down())));
  ASSERT_TRUE(PumpAfxUntil([&] { return grid.GetDragSource() == 2; }, 5000));
  ASSERT_TRUE(XdoTool(xdo::Then(xdo::MoveTo((from.x + to.x) / 2, (from.y + to.y) / 2), xdo::MoveTo(to), xdo::Up())));
  ASSERT_TRUE(PumpAfxUntil([&] { return !page.Of(WM_GIS_HIGHLIGHT_ALL).empty(); }, 5000)) << [&] {
    std::string seen;
    for (const PageMessage& m : page.received)
      seen += std::to_string(m.message) + "(" + std::to_string(m.wParam) + "," + std::to_string(m.lParam) + ") ";
    return seen;
  }();
  EXPECT_EQ(grid.GetCell(5), moved);
  EXPECT_EQ(moved->WndKey(), 205);
  auto swapped = page.Of(WM_CELLS_SWAPPED);
  ASSERT_FALSE(swapped.empty());
  EXPECT_EQ(swapped.back().wParam, 2u);
  EXPECT_EQ(swapped.back().lParam, 5);
  grid.DestroyWindow();
  page.DestroyWindow();
  PumpAfx();
  // The display layer would look for the stopped server again.
  unsetenv("DISPLAY");
}

}  // namespace
