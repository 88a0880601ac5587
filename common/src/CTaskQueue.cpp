#include "common/CTaskQueue.h"

#include <deque>

#include "common/CAutoLock.h"
#include "winapi/ThreadControl.h"

struct CTaskQueue::Shared {
  struct Entry {
    void* task;
    int kind;
  };

  Shared() {
    InitializeCriticalSection(&lock);
    stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    workEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  ~Shared() {
    CloseHandle(stopEvent);
    CloseHandle(workEvent);
    DeleteCriticalSection(&lock);
  }

  CRITICAL_SECTION lock;
  std::deque<Entry> queue;
  HANDLE stopEvent = 0;
  HANDLE workEvent = 0;
  // Set under the lock when a stop gave up on the worker; from then on the
  // worker takes no task and no longer touches its owner.
  bool abandoned = false;
  CTaskQueue* owner = nullptr;
};

CTaskQueue::CTaskQueue() : m_shared(std::make_shared<Shared>()) { m_shared->owner = this; }

CTaskQueue::~CTaskQueue() {
  // A running thread first handles what is still queued; what is left after
  // that is dropped without being handled or freed.
  Stop();
  CAutoLock lock(&m_shared->lock);
  m_shared->queue.clear();
  m_shared->owner = nullptr;
}

int CTaskQueue::HandleTask(void*, int) { return 0; }

int CTaskQueue::Start() {
  if (m_hThread != 0) Stop();
  if (m_shared->abandoned) {
    // The old state stays with the abandoned worker; start afresh.
    m_shared = std::make_shared<Shared>();
    m_shared->owner = this;
  }
  ResetEvent(m_shared->stopEvent);
  auto* ref = new std::shared_ptr<Shared>(m_shared);
  m_hThread = CreateThread(nullptr, 0, &CTaskQueue::WorkerMain, ref, 0, nullptr);
  if (m_hThread == 0) delete ref;
  return 1;
}

int CTaskQueue::PostTask(void* task, int kind) {
  CAutoLock lock(&m_shared->lock);
  m_shared->queue.push_back({task, kind});
  SetEvent(m_shared->workEvent);
  return 1;
}

int CTaskQueue::ClearTasks() {
  CAutoLock lock(&m_shared->lock);
  for (auto& entry : m_shared->queue) {
    if (entry.task != nullptr) ::operator delete(entry.task);
  }
  m_shared->queue.clear();
  return 1;
}

int CTaskQueue::Stop() { return StopFor(INFINITE); }

int CTaskQueue::StopWait(int milliseconds) { return StopFor(milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds)); }

int CTaskQueue::StopFor(DWORD milliseconds) {
  if (m_hThread == 0) return 1;
  SetEvent(m_shared->stopEvent);
  const bool ended = WaitForSingleObject(m_hThread, milliseconds) == WAIT_OBJECT_0;
  if (!ended) {
    {
      CAutoLock lock(&m_shared->lock);
      m_shared->abandoned = true;
      m_shared->owner = nullptr;
    }
    AbandonThread(GetThreadId(m_hThread));
  }
  CloseHandle(m_hThread);
  m_hThread = 0;
  return ended ? 1 : 0;
}

DWORD CTaskQueue::WorkerMain(LPVOID param) {
  auto* ref = static_cast<std::shared_ptr<Shared>*>(param);
  std::shared_ptr<Shared> shared = *ref;
  delete ref;

  // Takes the front task under the lock and runs it outside, until the queue
  // is empty or the worker has been given up.
  auto drain = [&shared] {
    for (;;) {
      CAutoLock lock(&shared->lock);
      if (shared->abandoned || shared->queue.empty()) return;
      Shared::Entry entry = shared->queue.front();
      shared->queue.pop_front();
      CTaskQueue* owner = shared->owner;
      lock.Unlock();
      owner->HandleTask(entry.task, entry.kind);
    }
  };

  HANDLE events[2] = {shared->stopEvent, shared->workEvent};
  for (;;) {
    // The stop event comes first, so it wins when both are set.
    DWORD which = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (which != WAIT_OBJECT_0 + 1) break;
    ResetEvent(shared->workEvent);
    drain();
    Sleep(1);
  }
  drain();
  return 0;
}
