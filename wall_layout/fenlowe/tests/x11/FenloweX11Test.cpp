// The earlier library's floating windows on a real X server, driven with
// xdotool: a click selects the whole window, a drag from its body names it
// as the source of a swap, a click with the cycle-plan display on numbers
// it, and its toolbar shows on hover, reports the window packed and hides
// when the pointer leaves.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../FenloweApi.h"
#include "Screenshots.h"
#include "XdoTool.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"
// Xlib comes last (its macros).
#include "XServer.h"

namespace {

constexpr uint32_t kFrame = 0x515459, kSelected = 0xFFFF00, kBlue = 0x3983F3, kBody = 0x262626;

// Handles this thread's messages until done() holds or limitMs pass.
bool PumpUntil(const std::function<bool()>& done, uint32_t limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    PumpMessages();
    Sleep(2);
  }
  return true;
}

bool XdoTool(const XdoArgs& args) { return XdotoolWhilePumping(args, PumpUntil); }

// A 4 x 4 layout of 800 x 800 at the screen origin, on a private X server.
class FenloweX11Test : public FenloweTest {
 protected:
  void SetUp() override {
    if (!XServer::Installed() || !XdotoolInstalled()) GTEST_SKIP() << "no Xvfb or xdotool";
    ASSERT_TRUE(x.Start());
    setenv("DISPLAY", x.Name().c_str(), 1);
    FenloweTest::SetUp();
  }
  void TearDown() override {
    if (h) FenloweTest::TearDown();
  }

  uint32_t Screen(int sx, int sy) const { return ScreenPixel(x.Name(), sx, sy); }
  // Waits, pumping, until the screen pixel shows `colour`; says what it saw.
  void ExpectScreen(int sx, int sy, uint32_t colour, const std::string& what) {
    uint32_t last = 0;
    const bool ok = PumpUntil(
        [&] {
          last = Screen(sx, sy);
          return last == colour;
        },
        10000);
    EXPECT_TRUE(ok) << what << ": waited 10 s for 0x" << std::hex << colour << " at " << std::dec << sx << ","
                    << sy << ", saw 0x" << std::hex << last;
  }
  std::vector<LPARAM> PayloadsOf(UINT msg) const {
    std::vector<LPARAM> out;
    for (const Seen& s : seen) {
      if (s.msg == msg) out.push_back(s.lParam);
    }
    return out;
  }
  // Waits for a notification to reach the owner.
  bool WaitFor(UINT msg) {
    return PumpUntil([&] { return !PayloadsOf(msg).empty(); }, 10000);
  }
  void Shot(const std::string& name) { ScreenShot(ArtifactPath(name)); }

  XServer x;
};

earlier::CruiseWndInfo At(int index, double left, double top) {
  earlier::CruiseWndInfo r;
  r.index = index;
  r.pos = CruiseWndPos{left, top, 0.1875, 0.1875};  // 150 x 150 pixels
  return r;
}

TEST_F(FenloweX11Test, FloatingWindowsAreSelectedSwappedNumberedAndShowTheirToolbarAsWholeWindows) {
  // Window 1 at (50, 50) .. (200, 200), window 2 at (400, 50) .. (550, 200).
  const earlier::CruiseWndList list{At(1, 0.0625, 0.0625), At(2, 0.5, 0.0625)};
  ASSERT_TRUE(a.SetCruiseWndList(h, -1, &list));
  ExpectScreen(400, 150, kFrame, "window 2 on the screen");
  a.SetOperMode(h, 0);

  // A click on a body selects that window alone and reports it packed.
  seen.clear();
  ASSERT_TRUE(XdoTool(xdo::ClickAt(475, 150)));
  ExpectScreen(400, 150, kSelected, "window 2 selected");
  ASSERT_TRUE(WaitFor(WM_LAYOUT_SELECTED));
  EXPECT_EQ(PayloadsOf(WM_LAYOUT_LBUTTONUP), std::vector<LPARAM>{0xFFFF0002});
  EXPECT_EQ(PayloadsOf(WM_LAYOUT_SELECTED), std::vector<LPARAM>{0xFFFF0002});
  ASSERT_TRUE(XdoTool(xdo::ClickAt(125, 150)));
  ExpectScreen(50, 150, kSelected, "window 1 selected");
  ExpectScreen(400, 150, kFrame, "window 2 no longer selected");
  Shot("fenlowe_x11_selected.png");

  const HWND window1 = a.GetCruiseWnd(h, -1, 1);
  // A drag from window 1's body, each from a point of its own (a press
  // where the last one was would be a double click): onto grid window 10,
  // then onto window 2.
  struct Swap {
    int fromX, fromY, x, y;
    std::vector<int> record;  // source key, index, target, index
  };
  for (const Swap& s : {Swap{110, 170, 500, 500, {-1, 1, 10, -1}}, Swap{160, 120, 475, 150, {-1, 1, -1, 2}}}) {
    seen.clear();
    // The press first, at a person's pace: the window takes the pointer
    // before it moves on.
    ASSERT_TRUE(XdoTool(xdo::Then(xdo::MoveTo(s.fromX, s.fromY), xdo::Down())));
    ASSERT_TRUE(PumpUntil([&] { return GetCapture() == window1; }, 10000)) << "window 1 taking the pointer";
    ASSERT_TRUE(XdoTool(xdo::Then(xdo::MoveTo(300, 300), xdo::MoveTo(s.x, s.y), xdo::Up())));
    ASSERT_TRUE(WaitFor(WM_LAYOUT_SWAPPED)) << s.x << "," << s.y;
    EXPECT_EQ(PayloadsOf(WM_LAYOUT_SWAPPED), std::vector<LPARAM>{0});
    std::vector<int> got(4, 0);
    ASSERT_TRUE(a.GetSwapWnd(h, &got[0], &got[1], &got[2], &got[3]));
    EXPECT_EQ(got, s.record) << s.x << "," << s.y;
  }

  // With the cycle-plan display on a click numbers the window; a second
  // click takes the number away.
  a.SetOperMode(h, 2);
  ASSERT_TRUE(a.CyclePlan(h, true));
  // Each click where the pointer is not (a move onto itself never ends)
  // and away from the last one (no double click).
  ASSERT_TRUE(XdoTool(xdo::ClickAt(465, 165)));
  ExpectScreen(400, 150, kBlue, "window 2 numbered");
  CyclePlanInfo plan;
  ASSERT_TRUE(a.GetCyclePlan(h, &plan));
  ASSERT_EQ(plan.entries.size(), 1u);
  EXPECT_EQ(plan.entries.front().window, -1);
  EXPECT_EQ(plan.entries.front().sub, 2);
  Shot("fenlowe_x11_numbered.png");
  ASSERT_TRUE(XdoTool(xdo::ClickAt(485, 135)));
  ExpectScreen(400, 150, kFrame, "window 2 without a number");
  ASSERT_TRUE(a.CyclePlan(h, false));

  // A playback state gives window 2 a toolbar, shown when the pointer
  // hovers over the window and hidden when it leaves.
  a.SetOperMode(h, 0);
  ASSERT_TRUE(a.SetCruiseWndState(h, -1, 2, 0x400, -1));
  const HWND cruise = a.GetCruiseWnd(h, -1, 2);
  HWND toolbar = 0;
  ASSERT_TRUE(PumpUntil([&] { return (toolbar = FindWindowExA(cruise, 0, "CToolbar", nullptr)) != 0; }, 10000));
  EXPECT_FALSE(IsWindowVisible(toolbar));
  ASSERT_TRUE(XdoTool(xdo::MoveTo(470, 100)));
  ASSERT_TRUE(XdoTool(xdo::MoveTo(475, 110)));
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(toolbar) != 0; }, 10000)) << "the toolbar on hover";
  bool drawn = false;
  EXPECT_TRUE(PumpUntil(
      [&] {
        const ScreenImage screen = ReadScreen(x.Name());
        for (int sx = 402; sx < 548 && !drawn && !screen.Empty(); ++sx) drawn = screen.At(sx, 185) != kBody;
        return drawn;
      },
      10000))
      << "the toolbar's band on the screen";
  Shot("fenlowe_x11_toolbar.png");

  RECT stop{};
  SkinCtrl_GetRect(CSkinTestDriver(toolbar).Control("btnStop"), &stop);
  POINT p{(stop.left + stop.right) / 2, (stop.top + stop.bottom) / 2};
  ClientToScreen(toolbar, &p);
  seen.clear();
  ASSERT_TRUE(XdoTool(xdo::ClickAt(p)));
  ASSERT_TRUE(WaitFor(WM_LAYOUT_TB_STOP));
  EXPECT_EQ(PayloadsOf(WM_LAYOUT_TB_STOP), std::vector<LPARAM>{0xFFFF0002});

  ASSERT_TRUE(XdoTool(xdo::MoveTo(700, 700)));
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(toolbar) == 0; }, 10000)) << "the toolbar hidden on leave";
  ExpectScreen(475, 185, kBody, "the band empty again");
}

}  // namespace
