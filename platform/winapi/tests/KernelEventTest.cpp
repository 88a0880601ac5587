// Events: manual and auto reset, time-outs, names across processes.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "KernelTestSupport.h"

namespace {

using KernelEventTest = KernelTest;

// Polls until `count` reaches `want` (a loaded machine may take a while to
// wake a waiter); false when it never does.
bool WaitForCount(const std::atomic<int>& count, int want) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (count.load() < want) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST_F(KernelEventTest, AutoResetReleasesOneWaiterManualResetAll) {
  std::string name = Unique("event_kinds");
  for (const char* eventName : {static_cast<const char*>(nullptr), name.c_str()}) {
    for (BOOL manual : {FALSE, TRUE}) {
      SCOPED_TRACE(std::string(eventName ? "named" : "unnamed") + (manual ? " manual" : " auto"));
      HANDLE event = CreateEventA(nullptr, manual, FALSE, eventName);
      ASSERT_NE(event, 0u);
      // Waiters wait far longer than any test step, so only the event ends
      // their wait; each release is counted.
      std::atomic<int> released{0};
      std::vector<std::thread> waiters;
      for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
          if (WaitForSingleObject(event, 30000) == WAIT_OBJECT_0) ++released;
        });
      }
      // Gives the waiters a chance to block first; the outcome does not
      // depend on it, as a set auto-reset event stays set until one wait takes it.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      SetEvent(event);
      if (manual) {
        for (auto& waiter : waiters) waiter.join();
        EXPECT_EQ(released.load(), 3);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
      } else {
        // Each set lets exactly one waiter go and leaves the event reset.
        for (int set = 1; set <= 3; ++set) {
          if (set > 1) SetEvent(event);
          EXPECT_TRUE(WaitForCount(released, set)) << "set " << set;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          EXPECT_EQ(released.load(), set) << "set " << set;
          EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "set " << set;
        }
        for (auto& waiter : waiters) waiter.join();
      }
      ResetEvent(event);
      EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);
      CloseHandle(event);
    }
  }
}

TEST_F(KernelEventTest, AbsentEventIsDetectedAndExistingKeepsItsKind) {
  std::string name = Unique("event_absent");
  EXPECT_EQ(OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str()), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  HANDLE created = CreateEventA(nullptr, FALSE, TRUE, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Opened as manual and not set: the existing auto-reset, set event wins.
  HANDLE again = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(created, 0), WAIT_TIMEOUT);
  CloseHandle(created);
  CloseHandle(again);
  EXPECT_EQ(OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str()), 0u);
}

TEST_F(KernelEventTest, AnotherProcessSetsANamedEvent) {
  std::string name = Unique("event_remote");
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, name.c_str());
  PROCESS_INFORMATION child = StartHelper({"set-event", name});
  EXPECT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(event);
}

TEST_F(KernelEventTest, WaitsOnSeveralObjectsSeeOtherProcesses) {
  std::string eventName = Unique("event_several");
  std::string mutexName = Unique("mutex_several");
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, eventName.c_str());
  HANDLE local = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  PROCESS_INFORMATION child = StartHelper({"set-event", eventName});
  HANDLE first[] = {local, event};
  EXPECT_EQ(WaitForMultipleObjects(2, first, FALSE, 10000), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // auto reset: taken by that wait
  HANDLE second[] = {local, child.hProcess};
  EXPECT_EQ(WaitForMultipleObjects(2, second, FALSE, 10000), WAIT_OBJECT_0 + 1);

  HANDLE mutex = CreateMutexA(nullptr, FALSE, mutexName.c_str());
  SetEvent(local);
  HANDLE both[] = {mutex, local};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10000), WAIT_OBJECT_0);
  bool releasedByOther = true;
  std::thread other([&] { releasedByOther = ReleaseMutex(mutex); });
  other.join();
  EXPECT_FALSE(releasedByOther);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
  CloseHandle(local);
  CloseHandle(event);
}

}  // namespace
