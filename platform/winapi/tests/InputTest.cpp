// Mouse input: capture, double clicks, hover and leave tracking; monitors.
#include <gtest/gtest.h>

#include <vector>

#include "MonitorHandles.h"
#include "TestWindow.h"
#include "winapi/Input.h"
#include "winapi/MonitorSet.h"
#include "winapi/TestClock.h"

namespace {

// Injects mouse input at screen points and checks which window gets it, in what coordinates, and
// how time turns presses and rests into double clicks and hovers. Windows made here get a pointer
// to a MouseLog's handler, which notes the mouse messages as Pump delivers them and passes them to
// DefWindowProcA. The handler captures its log's address, so a log must stay in place and outlive
// its window. Time is moved by hand on a test clock. The monitor test needs no window and sets up
// two screens of its own.
struct MouseLog {
  std::vector<UINT> messages;
  std::vector<LPARAM> points;
  Handler handler = [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    // The range covers moves and the left, right and middle buttons; hover and leave have numbers
    // outside it. Other messages stay out, so tests can compare the whole list exactly.
    if ((msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) || msg == WM_MOUSEHOVER || msg == WM_MOUSELEAVE) {
      messages.push_back(msg);
      points.push_back(l);
    }
    return DefWindowProcA(hwnd, msg, w, l);
  };
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestClock_Enable(5000);
    RegisterTestClass("DblWnd", CS_DBLCLKS);
    RegisterTestClass("PlainWnd", 0);
  }
  void TearDown() override {
    // Capture goes first, or the move below would still be sent to the capturing window.
    ReleaseCapture();
    InjectMouseInput(WM_MOUSEMOVE, -1000, -1000);
    Pump();
    TestClock_Disable();
  }
  // Turns the edges of r into a position and size. WS_POPUP gives no frame, so client coordinates
  // are screen coordinates minus r's left and top.
  HWND Make(MouseLog& log, const char* cls, RECT r) {
    HWND hwnd = CreateWindowExA(0, cls, "", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, 0, 0, 0, &log.handler);
    Pump();
    return hwnd;
  }
};

TEST_F(InputTest, MouseGoesToTheWindowUnderThePointInClientCoordinates) {
  MouseLog log;
  HWND hwnd = Make(log, "PlainWnd", {100, 100, 200, 200});
  EXPECT_EQ(InjectMouseInput(WM_LBUTTONDOWN, 110, 130), hwnd);
  Pump();
  ASSERT_EQ(log.messages, (std::vector<UINT>{WM_LBUTTONDOWN}));
  EXPECT_EQ(GET_X_LPARAM(log.points[0]), 10);
  EXPECT_EQ(GET_Y_LPARAM(log.points[0]), 30);
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  InjectMouseInput(WM_LBUTTONUP, 110, 130);
  POINT pt;
  GetCursorPos(&pt);
  EXPECT_EQ(pt.x, 110);
  DestroyWindow(hwnd);
}

TEST_F(InputTest, CaptureTakesMouseInputOutsideTheWindow) {
  MouseLog log;
  HWND hwnd = Make(log, "PlainWnd", {100, 100, 200, 200});
  SetCapture(hwnd);
  EXPECT_EQ(GetCapture(), hwnd);
  EXPECT_EQ(InjectMouseInput(WM_MOUSEMOVE, 50, 60), hwnd);
  Pump();
  ASSERT_EQ(log.points.size(), 1u);
  // 50 - 100 = -50: left of the client area the coordinate is negative, which needs the signed
  // GET_X_LPARAM; LOWORD would give 65486.
  EXPECT_EQ(GET_X_LPARAM(log.points[0]), -50);
  ReleaseCapture();
  EXPECT_EQ(InjectMouseInput(WM_MOUSEMOVE, 50, 60), 0u);
  DestroyWindow(hwnd);
}

// Two presses soon and close enough make a double click, only for classes
// that ask for it; a third press starts over.
TEST_F(InputTest, DoubleClicksAreMadeFromTwoPresses) {
  struct Case {
    const char* cls;
    DWORD gapMs;
    int dx;
    std::vector<UINT> expected;
  };
  // Only the first case is both quick and close on a class with CS_DBLCLKS; 600 ms is too long, 10
  // pixels too far, and PlainWnd lacks the style.
  const std::vector<Case> cases = {
      {"DblWnd", 100, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"DblWnd", 600, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"DblWnd", 100, 10, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"PlainWnd", 100, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " gap " + std::to_string(c.gapMs) + " dx " + std::to_string(c.dx));
    MouseLog log;
    HWND hwnd = Make(log, c.cls, {0, 0, 100, 100});
    // Separates the press about to come from whatever was pressed before it, so that the first
    // press of a case cannot pair with an earlier one.
    TestClock_Advance(1000);
    int x = 20;
    for (int i = 0; i < 3; ++i) {
      InjectMouseInput(WM_LBUTTONDOWN, x, 20);
      InjectMouseInput(WM_LBUTTONUP, x, 20);
      TestClock_Advance(c.gapMs);
      x += c.dx;
    }
    // The messages are pumped after the last clock step, so the 600 ms case can differ from the
    // 100 ms one only if press times are kept from the injection.
    Pump();
    EXPECT_EQ(log.messages, c.expected);
    DestroyWindow(hwnd);
  }
}

TEST_F(InputTest, TrackedWindowGetsHoverAfterRestingAndLeaveWhenTheMouseGoes) {
  MouseLog log;
  HWND hwnd = Make(log, "PlainWnd", {0, 0, 100, 100});
  MouseLog otherLog;
  HWND other = Make(otherLog, "PlainWnd", {200, 0, 300, 100});
  InjectMouseInput(WM_MOUSEMOVE, 10, 10);
  TRACKMOUSEEVENT tme{sizeof(tme), TME_HOVER | TME_LEAVE, hwnd, 50};
  EXPECT_TRUE(TrackMouseEvent(&tme));
  // Hover needs 50 ms of rest. The move at 30 ms restarts the wait, so at 60 ms only 30 have
  // passed; the later step of 20 ms completes it at 80.
  TestClock_Advance(30);
  InjectMouseInput(WM_MOUSEMOVE, 12, 12);  // a move restarts the hover wait
  TestClock_Advance(30);
  Pump();
  EXPECT_EQ(log.messages, (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSEMOVE}));
  TestClock_Advance(20);
  Pump();
  EXPECT_EQ(log.messages.back(), static_cast<UINT>(WM_MOUSEHOVER));
  EXPECT_EQ(GET_X_LPARAM(log.points.back()), 12);
  TestClock_Advance(1000);
  Pump();
  EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), WM_MOUSEHOVER), 1);  // once per request
  InjectMouseInput(WM_MOUSEMOVE, 250, 10);
  Pump();
  EXPECT_EQ(log.messages.back(), static_cast<UINT>(WM_MOUSELEAVE));
  InjectMouseInput(WM_MOUSEMOVE, 20, 10);
  InjectMouseInput(WM_MOUSEMOVE, 250, 10);
  Pump();
  EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), WM_MOUSELEAVE), 1);  // tracking ended
  DestroyWindow(hwnd);
  DestroyWindow(other);
}

TEST_F(InputTest, DisabledWindowsTakeNoMouseInput) {
  MouseLog log;
  HWND hwnd = Make(log, "PlainWnd", {0, 0, 100, 100});
  EnableWindow(hwnd, FALSE);
  EXPECT_EQ(InjectMouseInput(WM_LBUTTONDOWN, 10, 10), 0u);
  InjectMouseInput(WM_LBUTTONUP, 10, 10);
  DestroyWindow(hwnd);
}

TEST(Monitors, ConfiguredSetDecidesNearestMonitorAndMetrics) {
  RECT monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
  RECT work[] = {{0, 0, 1920, 1040}, {1920, 0, 3200, 1000}};
  GivenMonitorSet given(monitors, work, 2);
  ASSERT_TRUE(given.Given());
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  struct Case {
    POINT pt;
    DWORD flags;
    int expected;  // index, -1 for none
  };
  // (5000, 10) lies on no screen, so the flag decides: none, the nearest or the primary. The
  // second screen ends at 3200 and the first at 1920, so the second is nearer.
  const Case cases[] = {
      {{100, 100}, MONITOR_DEFAULTTONULL, 0},       {{2000, 10}, MONITOR_DEFAULTTONULL, 1},
      {{5000, 10}, MONITOR_DEFAULTTONULL, -1},      {{5000, 10}, MONITOR_DEFAULTTONEAREST, 1},
      {{-50, 2000}, MONITOR_DEFAULTTONEAREST, 0},   {{5000, 10}, MONITOR_DEFAULTTOPRIMARY, 0},
  };
  std::vector<HMONITOR> handles = MonitorHandles();
  ASSERT_EQ(handles.size(), 2u);
  for (const auto& c : cases) {
    HMONITOR m = MonitorFromPoint(c.pt, c.flags);
    EXPECT_EQ(m, c.expected < 0 ? 0u : handles[c.expected]) << c.pt.x << "," << c.pt.y;
  }
  MONITORINFO mi{sizeof(mi), {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoA(handles[1], &mi));
  EXPECT_EQ(mi.rcMonitor.left, 1920);
  EXPECT_EQ(mi.rcWork.bottom, 1000);
  EXPECT_EQ(mi.dwFlags, 0u);
  // Going back to one screen must make the second screen's handle stale.
  RECT defaults[] = {{0, 0, 1920, 1080}};
  RECT defaultWork[] = {{0, 0, 1920, 1040}};
  ASSERT_TRUE(SetMonitorSet(defaults, defaultWork, 1));
  EXPECT_FALSE(GetMonitorInfoA(handles[1], &mi));
}

}  // namespace
