// Timers and tick counts on the test clock.
#include <gtest/gtest.h>

#include <vector>

#include "TestWindow.h"
#include "winapi/TestClock.h"

namespace {

// Runs timers on a clock that moves only when a test advances it, so due times are exact and no
// test waits for real seconds. The fixture starts the clock at 1000 before each test and turns it
// off afterwards. Advancing makes a timer due; its handler or procedure runs only when the thread
// then pumps its queue, so the tests advance first, pump next and check last.
class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { TestClock_Enable(1000); }
  void TearDown() override { TestClock_Disable(); }
};

TEST_F(TimerTest, TickCountFollowsTheDrivenClockAndWraps) {
  EXPECT_EQ(GetTickCount(), 1000u);
  TestClock_Advance(20000);
  EXPECT_EQ(GetTickCount(), 21000u);
  // This is 0x100 below the 32-bit limit, so advancing by 0x200 passes zero and ends at 0x100.
  TestClock_Enable(0xFFFFFF00u);
  DWORD before = GetTickCount();
  TestClock_Advance(0x200);
  DWORD after = GetTickCount();
  EXPECT_EQ(after, 0x100u);
  // The unsigned difference still gives the elapsed time across the wrap.
  EXPECT_EQ(after - before, 0x200u);
}

TEST_F(TimerTest, WindowTimerFiresThroughTheQueueOnlyWhenDue) {
  std::vector<UINT_PTR> fired;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_TIMER) fired.push_back(w);
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND hwnd = MakeWindow(&h);
  EXPECT_EQ(SetTimer(hwnd, 88, 3000, nullptr), 88u);
  SetTimer(hwnd, 5, 5000, nullptr);
  Pump();
  // One millisecond short of the 3000 period; the next step of 1 makes timer 88 due.
  TestClock_Advance(2999);
  Pump();
  EXPECT_TRUE(fired.empty());
  TestClock_Advance(1);
  Pump();
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{88}));
  // 5000 ms after the start: timer 5 is due for the first time, while 88 waits for 6000, which the
  // next step reaches.
  TestClock_Advance(2000);
  Pump();
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{88, 5}));
  TestClock_Advance(1000);
  Pump();
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{88, 5, 88}));
  // A loop that falls behind gets one WM_TIMER, not one per period.
  TestClock_Advance(30000);
  fired.clear();
  Pump();
  // Both timers are overdue, 88 by many periods, and each gives a single message: two in all.
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_TRUE(KillTimer(hwnd, 88));
  EXPECT_FALSE(KillTimer(hwnd, 88));
  TestClock_Advance(10000);
  fired.clear();
  Pump();
  EXPECT_EQ(fired, (std::vector<UINT_PTR>{5}));
  DestroyWindow(hwnd);
}

std::vector<UINT_PTR> g_threadTimerCalls;
void ThreadTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
  if (hwnd == 0 && msg == WM_TIMER) g_threadTimerCalls.push_back(id);
}

// A thread timer has no window: its procedure runs when the thread
// dispatches the WM_TIMER.
TEST_F(TimerTest, ThreadTimerRunsItsProcedure) {
  // The procedure is a plain function and cannot capture a local, so it records into a global that
  // must be emptied first.
  g_threadTimerCalls.clear();
  // With no window the id passed in is not used; the returned one identifies the timer and is
  // needed to kill it.
  UINT_PTR id = SetTimer(0, 0, 1000, ThreadTimerProc);
  ASSERT_NE(id, 0u);
  Pump();
  EXPECT_TRUE(g_threadTimerCalls.empty());
  TestClock_Advance(1000);
  Pump();
  EXPECT_EQ(g_threadTimerCalls, (std::vector<UINT_PTR>{id}));
  EXPECT_TRUE(KillTimer(0, id));
}

TEST_F(TimerTest, SettingATimerAgainRestartsItsPeriod) {
  int fired = 0;
  Handler h = [&](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_TIMER) ++fired;
    return DefWindowProcA(hwnd, msg, w, l);
  };
  HWND hwnd = MakeWindow(&h);
  SetTimer(hwnd, 1, 3000, nullptr);
  TestClock_Advance(2000);
  // At 2000 the due time moves from 3000 to 5000. Nothing is due at 4000, and the timer fires once
  // at 5000.
  SetTimer(hwnd, 1, 3000, nullptr);
  TestClock_Advance(2000);
  Pump();
  EXPECT_EQ(fired, 0);
  TestClock_Advance(1000);
  Pump();
  EXPECT_EQ(fired, 1);
  DestroyWindow(hwnd);
}

TEST_F(TimerTest, ABlockedLoopWakesWhenTheClockIsAdvanced) {
  // Static, because a lambda that captures nothing is needed to pass as a timer procedure. The
  // reset below keeps a repeated run from starting with an old count.
  static int procCalls = 0;
  procCalls = 0;
  Handler h;
  HWND hwnd = MakeWindow(&h);
  SetTimer(hwnd, 7, 4000, [](HWND, UINT, UINT_PTR id, DWORD) {
    if (id == 7) ++procCalls;
    // Ends RunLoop, which would otherwise go on blocking for the next message.
    PostQuitMessage(0);
  });
  std::thread driver([] {
    // Gives the main thread time to block inside RunLoop before the clock moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TestClock_Advance(4000);
  });
  RunLoop();
  driver.join();
  EXPECT_EQ(procCalls, 1);
  DestroyWindow(hwnd);
}

TEST_F(TimerTest, TimersOfADestroyedWindowStop) {
  Handler h;
  HWND hwnd = MakeWindow(&h);
  SetTimer(hwnd, 1, 10, nullptr);
  DestroyWindow(hwnd);
  // Ten periods pass, so a timer that outlived its window would show up in the peek below, which
  // takes WM_TIMER for any window of the thread.
  TestClock_Advance(100);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
}

}  // namespace
