/*
 * Gives up a thread on behalf of another. AbandonThread records the id first and wakes the
 * thread's waits afterwards, so a thread that wakes and asks IsThreadAbandoned already finds
 * itself listed and can go to ParkThread. The three locks are taken one after another, never
 * nested.
 */
#include "ThreadControl.h"

#include <condition_variable>
#include <mutex>
#include <unordered_set>

#include "HandleTable.h"
#include "MessageHub.h"
#include "ThreadQueue.h"
#include "winapi/ThreadControl.h"

namespace winapi {
namespace {

struct Abandoned {
  std::mutex mutex;
  std::condition_variable never;
  std::unordered_set<DWORD> threads;
};

Abandoned& State() {
  // Allocated once and never freed, so parked threads never wait on a destroyed condition variable
  // during process exit.
  static auto* state = new Abandoned;
  return *state;
}

}  // namespace

bool IsThreadAbandoned(DWORD threadId) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.threads.count(threadId) != 0;
}

void ParkThread() {
  auto& s = State();
  std::unique_lock<std::mutex> lock(s.mutex);
  // Waiting releases the mutex, so other threads can still query and abandon; the loop swallows
  // spurious wakeups.
  for (;;) s.never.wait(lock);
}

}  // namespace winapi

BOOL AbandonThread(DWORD threadId) {
  if (threadId == 0 || threadId == winapi::CurrentThreadId()) return FALSE;
  {
    auto& s = winapi::State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.threads.insert(threadId);
  }
  {
    auto& hub = winapi::CMessageHub::Instance();
    std::lock_guard<std::mutex> lock(hub.mutex);
    // Its pending sends are withdrawn at once, before any target can take them.
    hub.WithdrawSendsFromLocked(threadId);
    if (auto queue = hub.FindQueueLocked(threadId)) queue->cv.notify_all();
    hub.RemoveQueueLocked(threadId);
  }
  {
    std::lock_guard<std::mutex> lock(winapi::SyncMutex());
    winapi::NotifyWaiters();
  }
  return TRUE;
}
