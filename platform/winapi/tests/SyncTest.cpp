// Threads, events, waits and critical sections.
#include <gtest/gtest.h>

#include <string>

#include <atomic>
#include <chrono>
#include <thread>

#include "winapi/process.h"
#include "winapi/winbase.h"

namespace {

using Clock = std::chrono::steady_clock;

// Checks how waits behave on events and threads, and how a critical section keeps threads apart.
// Most checks poll with a zero timeout, which reads an object's state without blocking but still
// consumes an auto-reset event. Where a second thread takes part, an event, a join or a wait on
// its handle fixes the order, so results are read after they were written. Longer timeouts are
// upper bounds for a slow machine, not expected durations.
TEST(Event, ManualResetStaysSetAutoResetReleasesOneWaiter) {
  HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE automatic = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  // The second wait succeeds too, because a wait leaves a manual-reset event set until ResetEvent.
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  SetEvent(automatic);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  // The wait above took the signal and reset the event, so this one finds nothing.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  CloseHandle(manual);
  CloseHandle(automatic);
  // The variable still holds the old handle value. Waiting on it reports WAIT_FAILED, which
  // differs from a timeout, and closing it again returns false.
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
  EXPECT_FALSE(CloseHandle(manual));
}

TEST(Event, WaitTimesOutAfterAboutTheGivenTime) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto start = Clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
  // Only the lower bound is checked, since a loaded machine may wake the thread much later than 50
  // ms.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
  CloseHandle(event);
}

TEST(Event, NamedEventIsSharedByName) {
  // Named objects are seen by every process of the user: a name of its own.
  const std::string name = "test-named-event-" + std::to_string(GetCurrentProcessId());
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE b = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  // The creation still returns a handle; only the last error tells that the event existed. It has
  // to be read before another call can replace it.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  HANDLE c = OpenEventA(EVENT_ALL_ACCESS, FALSE, name.c_str());
  ASSERT_NE(c, 0u);
  // Setting through b is seen through a and c, so the three handles name one event.
  SetEvent(b);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_OBJECT_0);
  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(c);
  // The name lasts only as long as a handle to the event is open, so after the third close there
  // is nothing left to open.
  EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, name.c_str()), 0u);
}

TEST(WaitForMultipleObjects, AnyGivesTheLowestSignalledIndexAllNeedsEvery) {
  HANDLE events[3];
  for (auto& e : events) e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Index 2 is set before index 1, so the result 1 below shows that the position in the array
  // counts, not the order of setting.
  SetEvent(events[2]);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  // Event 0 is still unset, so waiting for all three runs out after 10 ms.
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 10), WAIT_TIMEOUT);
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SetEvent(events[0]);
  });
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 5000), WAIT_OBJECT_0);
  // The setter uses the array by reference, so it must have ended before the handles are closed
  // and the array goes away.
  setter.join();
  for (auto& e : events) CloseHandle(e);
}

TEST(Thread, HandleIsSignalledWhenTheThreadEndsAndKeepsItsExitCode) {
  struct Shared {
    std::atomic<DWORD> seenId{0};
    // Holds the thread back, so that the STILL_ACTIVE check cannot run after the thread has
    // returned.
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  } shared;
  DWORD id = 0;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* s = static_cast<Shared*>(p);
        s->seenId.store(GetCurrentThreadId());
        WaitForSingleObject(s->go, INFINITE);  // runs until the test has looked
        return 17;
      },
      &shared, 0, &id);
  ASSERT_NE(thread, 0u);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  SetEvent(shared.go);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 17u);
  EXPECT_EQ(shared.seenId.load(), id);
  EXPECT_NE(id, GetCurrentThreadId());
  CloseHandle(thread);
  CloseHandle(shared.go);
}

TEST(Thread, BeginThreadExStartsSuspendedUntilResumed) {
  std::atomic<bool> ran{false};
  unsigned id = 0;
  auto handle = static_cast<HANDLE>(_beginthreadex(
      nullptr, 0,
      [](void* p) -> unsigned {
        static_cast<std::atomic<bool>*>(p)->store(true);
        return 0;
      },
      &ran, CREATE_SUSPENDED, &id));
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(WaitForSingleObject(handle, 30), WAIT_TIMEOUT);
  EXPECT_FALSE(ran.load());
  ResumeThread(handle);
  EXPECT_EQ(WaitForSingleObject(handle, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(ran.load());
  CloseHandle(handle);
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // Starts as TRUE, so a FALSE afterwards must come from the attempt in the other thread.
  std::atomic<BOOL> otherGot{TRUE};
  // The attempt needs a second thread, because the owner would simply enter again. The Try form
  // returns at once, where EnterCriticalSection would block and the join would never finish.
  std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(otherGot.load());
  // Two entries need two leaves: after this one the count is still 1 and other threads stay shut
  // out.
  LeaveCriticalSection(&cs);
  std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(otherGot.load());
  LeaveCriticalSection(&cs);
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&cs);
        // A plain int, protected by the critical section alone. Without it, increments could be
        // lost and the sum fall short of 4 * 10000 = 40000.
        ++counter;
        LeaveCriticalSection(&cs);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
  DeleteCriticalSection(&cs);
}

}  // namespace
