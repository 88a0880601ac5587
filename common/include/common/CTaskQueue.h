// One worker thread per owner that runs posted tasks one at a time, in
// posting order, away from the user-interface thread. The owner derives from
// the class and overrides HandleTask; a task is an untyped pointer to a heap
// record (or null) and an int kind chosen by the owner.
//
// Ownership: a posted task belongs to the queue until it is handed to
// HandleTask, then to the handler. ClearTasks frees the tasks still queued
// with the global operator delete, so tasks that may be cleared must be
// records allocated with plain new whose destructor has nothing to do.
//
// Stopping: Stop waits for the worker without limit; StopWait gives up after
// its time and answers 0 (1 when the worker ended). A worker that has not
// ended by then is abandoned: it never
// starts another task, a synchronous message it is blocked in is withdrawn,
// and it is parked in whatever call of the window layer it blocks in next
// (AbandonThread). The worker keeps its own reference to the queue's state,
// so its last steps never touch freed memory; the task it was running may
// however still use its owner, which is why only blocked tasks are safe to
// abandon.
#pragma once

#include <memory>

#include "winapi/winbase.h"

class CTaskQueue {
 public:
  CTaskQueue();
  virtual ~CTaskQueue();
  CTaskQueue(const CTaskQueue&) = delete;
  CTaskQueue& operator=(const CTaskQueue&) = delete;

  virtual int HandleTask(void* task, int kind);

  int Start();
  int PostTask(void* task, int kind);
  int ClearTasks();
  int Stop();
  int StopWait(int milliseconds);

 private:
  struct Shared;
  static DWORD WorkerMain(LPVOID param);
  int StopFor(DWORD milliseconds);

  std::shared_ptr<Shared> m_shared;
  HANDLE m_hThread = 0;
};
