// The task queue: order, one task at a time, clearing and both stops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "common/CAutoLock.h"
#include "common/CTaskQueue.h"
#include "winapi/windows.h"

namespace {

struct Task {
  int value;
};

// Records what it handles; a kind-2 task blocks until released.
class RecordingQueue : public CTaskQueue {
 public:
  RecordingQueue() {
    InitializeCriticalSection(&m_cs);
    m_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_blocked = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Start();
  }
  ~RecordingQueue() override {
    SetEvent(m_release);
    Stop();
    CloseHandle(m_release);
    CloseHandle(m_blocked);
    DeleteCriticalSection(&m_cs);
  }

  int HandleTask(void* task, int kind) override {
    if (inside.fetch_add(1) != 0) overlaps++;
    int value = task ? static_cast<Task*>(task)->value : -1;
    delete static_cast<Task*>(task);
    {
      CAutoLock lock(&m_cs);
      handled.push_back({value, kind});
    }
    if (kind == 2) {
      SetEvent(m_blocked);
      WaitForSingleObject(m_release, INFINITE);
    }
    inside.fetch_sub(1);
    return 0;
  }

  std::vector<std::pair<int, int>> Handled() {
    CAutoLock lock(&m_cs);
    return handled;
  }
  void WaitUntilBlocked() { WaitForSingleObject(m_blocked, INFINITE); }
  void Release() { SetEvent(m_release); }

  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};

 private:
  CRITICAL_SECTION m_cs;
  HANDLE m_release;
  HANDLE m_blocked;
  std::vector<std::pair<int, int>> handled;
};

TEST(CTaskQueue, TasksFromTwoThreadsRunOneAtATimeEachInItsOrder) {
  RecordingQueue queue;
  auto post = [&queue](int base) {
    for (int i = 0; i < 500; ++i) queue.PostTask(new Task{base + i}, 0);
  };
  std::thread a(post, 0);
  std::thread b(post, 10000);
  a.join();
  b.join();
  queue.Stop();
  auto handled = queue.Handled();
  ASSERT_EQ(handled.size(), 1000u);
  EXPECT_EQ(queue.overlaps.load(), 0);
  int lastA = -1;
  int lastB = -1;
  for (auto [value, kind] : handled) {
    int& last = value >= 10000 ? lastB : lastA;
    EXPECT_GT(value, last);
    last = value;
  }
}

TEST(CTaskQueue, ATaskPostedWhileAnotherRunsFollowsIt) {
  RecordingQueue queue;
  queue.PostTask(new Task{1}, 2);
  queue.WaitUntilBlocked();
  queue.PostTask(new Task{2}, 0);
  queue.Release();
  queue.Stop();
  EXPECT_EQ(queue.Handled(), (std::vector<std::pair<int, int>>{{1, 2}, {2, 0}}));
}

TEST(CTaskQueue, StopHandlesEveryQueuedTaskFirst) {
  RecordingQueue queue;
  queue.PostTask(new Task{0}, 2);
  queue.WaitUntilBlocked();
  for (int i = 1; i <= 3; ++i) queue.PostTask(new Task{i}, 0);
  std::thread releaser([&queue] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.Release();
  });
  queue.Stop();
  releaser.join();
  EXPECT_EQ(queue.Handled(), (std::vector<std::pair<int, int>>{{0, 2}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST(CTaskQueue, ClearTasksFreesTheQueuedOnesAndLeavesTheRunningOne) {
  RecordingQueue queue;
  queue.PostTask(new Task{1}, 2);
  queue.WaitUntilBlocked();
  queue.PostTask(new Task{2}, 0);
  queue.PostTask(nullptr, 0);
  queue.PostTask(new Task{3}, 0);
  queue.ClearTasks();
  queue.Release();
  queue.Stop();
  // The cleared records are freed by the queue (AddressSanitizer would
  // report them as leaks otherwise) and never handled.
  EXPECT_EQ(queue.Handled(), (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST(CTaskQueue, NullTaskReachesTheHandlerWithItsKind) {
  RecordingQueue queue;
  queue.PostTask(nullptr, 1);
  queue.Stop();
  EXPECT_EQ(queue.Handled(), (std::vector<std::pair<int, int>>{{-1, 1}}));
}

TEST(CTaskQueue, StartAgainAfterStopRunsNewTasks) {
  RecordingQueue queue;
  queue.PostTask(new Task{1}, 0);
  queue.Stop();
  queue.Start();
  queue.Start();  // a running thread is stopped first
  queue.PostTask(new Task{2}, 0);
  queue.Stop();
  EXPECT_EQ(queue.Handled(), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
}

TEST(CTaskQueue, BaseHandlerDoesNothing) {
  CTaskQueue queue;
  queue.Start();
  queue.PostTask(nullptr, 5);
  EXPECT_EQ(queue.Stop(), 1);
  EXPECT_EQ(queue.Stop(), 1);  // without a thread: nothing to do
}

// The task thread blocks in a synchronous message to the thread that stops
// it, which does not answer while it waits. StopWait gives up after its
// time; the message is withdrawn, so handling messages afterwards does not
// run it, and no further task starts.
class SendingQueue : public CTaskQueue {
 public:
  explicit SendingQueue(HWND target) : m_target(target) { Start(); }
  int HandleTask(void*, int kind) override {
    started.fetch_add(1);
    SendMessageA(m_target, WM_USER + 35, static_cast<WPARAM>(kind), 0);
    finished.fetch_add(1);
    return 0;
  }
  std::atomic<int> started{0};
  std::atomic<int> finished{0};

 private:
  HWND m_target;
};

LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  static_assert(sizeof(LONG_PTR) >= sizeof(int));
  if (msg == WM_USER + 35) SetWindowLongPtrA(hwnd, GWLP_USERDATA, GetWindowLongPtrA(hwnd, GWLP_USERDATA) + 1);
  return DefWindowProcA(hwnd, msg, w, l);
}

TEST(CTaskQueue, StopWaitAbandonsATaskBlockedInASynchronousMessage) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = "TaskQueueTarget";
  RegisterClassA(&wc);
  HWND target = CreateWindowExA(0, "TaskQueueTarget", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  auto* queue = new SendingQueue(target);
  queue->PostTask(nullptr, 1);
  queue->PostTask(nullptr, 2);
  while (queue->started.load() == 0) Sleep(1);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(queue->StopWait(1000), 0);  // given up
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(990));
  delete queue;  // the abandoned worker no longer touches it

  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  Sleep(50);
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(GetWindowLongPtrA(target, GWLP_USERDATA), 0);
  DestroyWindow(target);
}

TEST(CAutoLock, UnlockLeavesEarlyAndOnlyOnce) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  std::atomic<BOOL> otherGot{FALSE};
  {
    CAutoLock lock(&cs);
    std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGot.load());
    lock.Unlock();
    std::thread([&] {
      otherGot = TryEnterCriticalSection(&cs);
      if (otherGot) LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(otherGot.load());
  }
  // The destructor did not leave a second time: the section is free, not broken.
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  LeaveCriticalSection(&cs);
  CAutoLock none(nullptr);
  none.Unlock();
  DeleteCriticalSection(&cs);
}

}  // namespace
