// Events: manual and auto reset, time-outs, names across processes.
#include <atomic>
#include <thread>

#include "KernelTestSupport.h"

namespace {

using KernelEventTest = KernelTest;

TEST_F(KernelEventTest, AutoResetReleasesOneWaiterManualResetAll) {
  std::string name = Unique("event_kinds");
  for (const char* eventName : {static_cast<const char*>(nullptr), name.c_str()}) {
    for (BOOL manual : {FALSE, TRUE}) {
      HANDLE event = CreateEventA(nullptr, manual, FALSE, eventName);
      ASSERT_NE(event, 0u);
      std::atomic<int> released{0};
      std::vector<std::thread> waiters;
      for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
          if (WaitForSingleObject(event, 500) == WAIT_OBJECT_0) ++released;
        });
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      SetEvent(event);
      for (auto& waiter : waiters) waiter.join();
      EXPECT_EQ(released.load(), manual ? 3 : 1) << (eventName ? "named" : "unnamed") << " manual=" << manual;
      EXPECT_EQ(WaitForSingleObject(event, 0), manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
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
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 1000), WAIT_OBJECT_0);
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
