// Critical sections, events, waits, threads, Sleep and the last error.
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <climits>
#include <functional>
#include <thread>
#include <vector>

#include "HandleTable.h"
#include "KernelEvent.h"
#include "MessageHub.h"
#include "ThreadControl.h"
#include "winapi/winbase.h"

using winapi::CHandleTable;
using winapi::CWaitObject;
using winapi::SyncMutex;

namespace {

// One value per thread, so a failing call on one thread cannot disturb what another reads.
thread_local DWORD tLastError = 0;

// An event known to this process alone. Its state is guarded by SyncMutex, which callers of the
// Locked methods must hold.
class CEventObject : public CWaitObject {
 public:
  CEventObject(bool manual, bool signaled) : manual_(manual), signaled_(signaled) {}
  bool IsSignaledLocked() override { return signaled_; }
  // Runs when a wait succeeds. An auto-reset event drops its signal here, so one SetEvent lets one
  // waiter through; a manual one stays set until ResetEvent.
  void AcquireLocked() override {
    if (!manual_) signaled_ = false;
  }
  void SetLocked(bool signaled) { signaled_ = signaled; }

 private:
  const bool manual_;
  bool signaled_;
};

// A thread's handle: signalled once the thread has ended.
class CThreadObject : public CWaitObject {
 public:
  bool IsSignaledLocked() override { return ended; }

  bool ended = false;
  bool suspended = false;
  DWORD exitCode = STILL_ACTIVE;
  // Zero until the thread has run far enough to store its own id, which CreateThread waits for.
  DWORD threadId = 0;
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID param = nullptr;
};

// The exit code is stored in the same lock hold as ended, so whoever sees the thread signalled
// also finds its final code.
void FinishThread(const std::shared_ptr<CThreadObject>& self, DWORD code) {
  std::lock_guard<std::mutex> lock(SyncMutex());
  self->exitCode = code;
  self->ended = true;
  winapi::NotifyWaiters();
}

void* ThreadMain(void* arg) {
  // Copies the shared pointer out of its heap cell and frees the cell. The copy keeps the object
  // alive while the thread runs, even if its handles are closed.
  auto self = *static_cast<std::shared_ptr<CThreadObject>*>(arg);
  delete static_cast<std::shared_ptr<CThreadObject>*>(arg);
  {
    std::unique_lock<std::mutex> lock(SyncMutex());
    self->threadId = winapi::CurrentThreadId();
    // Must come before the suspended wait: CreateThread is waiting for the id, and until it
    // returns nobody has a handle to resume this thread with.
    winapi::NotifyWaiters();
    winapi::SyncWaitersCv().wait(lock, [&] { return !self->suspended; });
  }
  FinishThread(self, self->start(self->param));
  return nullptr;
}

// Waits until `ready` holds (checked with SyncMutex held) or the time is up.
bool WaitUntil(std::unique_lock<std::mutex>& lock, DWORD milliseconds, bool polling,
               const std::function<bool()>& ready) {
  // The steady clock keeps timeouts unaffected by changes to the system time. For INFINITE the
  // deadline is computed but not consulted.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  auto& cv = winapi::SyncWaitersCv();
  DWORD self = winapi::CurrentThreadId();
  // The condition is tested before the time, so a timeout of 0 still takes an object that is
  // already signalled.
  while (!ready()) {
    if (winapi::IsThreadAbandoned(self)) {
      // The mutex is given up first, or the parked thread would block other waits and signals.
      lock.unlock();
      winapi::ParkThread();
    }
    auto now = std::chrono::steady_clock::now();
    if (milliseconds != INFINITE && now >= deadline) return false;
    // Some objects can become signalled without a notification here, so the condition is tested
    // again every 2 ms. A 5 ms timeout wakes at about 2, 4 and 5 ms, the last slice being cut at
    // the deadline.
    if (polling) {
      auto slice = now + std::chrono::milliseconds(2);
      cv.wait_until(lock, milliseconds == INFINITE ? slice : std::min(slice, deadline));
    } else if (milliseconds == INFINITE) {
      cv.wait(lock);
    } else {
      cv.wait_until(lock, deadline);
    }
  }
  return true;
}

}  // namespace

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD error) { tLastError = error; }

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive, so the owning thread may enter again without blocking itself; it must leave as
  // often as it entered.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&cs->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_destroy(&cs->mutex); }
void EnterCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_lock(&cs->mutex); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) { return pthread_mutex_trylock(&cs->mutex) == 0 ? TRUE : FALSE; }
void LeaveCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_unlock(&cs->mutex); }

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  // Named events are shared with other processes (KernelEvent.h).
  if (name != nullptr && *name != '\0') return KernelCreateNamedEvent(manualReset, initialState, name);
  auto event = std::make_shared<CEventObject>(manualReset != FALSE, initialState != FALSE);
  SetLastError(ERROR_SUCCESS);
  return CHandleTable::Instance().Insert(event);
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) { return KernelOpenNamedEvent(name); }

BOOL SetEvent(HANDLE event) {
  // Named events get the first try. A handle that is not one falls through to the events of this
  // process.
  if (KernelSignalNamedEvent(event, true)) return TRUE;
  auto object = CHandleTable::Instance().FindAs<CEventObject>(event);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(SyncMutex());
  object->SetLocked(true);
  winapi::NotifyWaiters();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  if (KernelSignalNamedEvent(event, false)) return TRUE;
  auto object = CHandleTable::Instance().FindAs<CEventObject>(event);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // No waiters are notified, since clearing an event cannot complete a wait.
  std::lock_guard<std::mutex> lock(SyncMutex());
  object->SetLocked(false);
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  DWORD result = WAIT_FAILED;
  auto object = CHandleTable::Instance().Find(handle);
  // An object that does its own waiting answers here. Other objects, and unknown handles, go to
  // the general wait, which also sets the error.
  if (object && object->WaitAlone(milliseconds, &result)) return result;
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // These references keep the objects alive if another thread closes the handles during the wait.
  std::vector<std::shared_ptr<CWaitObject>> objects;
  bool polling = false;
  for (DWORD i = 0; i < count; ++i) {
    auto object = CHandleTable::Instance().Find(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    polling = polling || object->NeedsPolling();
    objects.push_back(std::move(object));
  }
  DWORD index = 0;
  auto ready = [&]() {
    if (waitAll) {
      // Two passes: nothing is acquired until all objects are signalled. Otherwise an auto-reset
      // event could lose its signal to a wait that then times out.
      for (auto& o : objects) {
        if (!o->IsSignaledLocked()) return false;
      }
      for (auto& o : objects) o->AcquireLocked();
      return true;
    }
    // The lowest index among the signalled objects wins, as on the platform.
    for (DWORD i = 0; i < count; ++i) {
      if (objects[i]->IsSignaledLocked()) {
        objects[i]->AcquireLocked();
        index = i;
        return true;
      }
    }
    return false;
  };
  // Held from testing the objects to acquiring them, so two waiters cannot take the same
  // auto-reset signal.
  std::unique_lock<std::mutex> lock(SyncMutex());
  if (!WaitUntil(lock, milliseconds, polling, ready)) return WAIT_TIMEOUT;
  // Waiting for any of three handles with just the third signalled returns WAIT_OBJECT_0 + 2;
  // waiting for all returns WAIT_OBJECT_0.
  return WAIT_OBJECT_0 + (waitAll ? 0 : index);
}

BOOL CloseHandle(HANDLE handle) {
  if (!CHandleTable::Instance().Close(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, HANDLE* target, DWORD, BOOL, DWORD) {
  auto object = CHandleTable::Instance().Find(source);
  if (!object || target == nullptr) return FALSE;
  *target = CHandleTable::Instance().Insert(object);
  return TRUE;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    DWORD* threadId) {
  if (start == nullptr) return 0;
  auto self = std::make_shared<CThreadObject>();
  self->start = start;
  self->param = param;
  self->suspended = (flags & CREATE_SUSPENDED) != 0;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Nobody joins these threads; their end is learned from the thread object instead.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // Smaller sizes, 0 included, keep the default stack, because pthreads refuses anything below its
  // minimum.
  if (stackSize >= static_cast<size_t>(PTHREAD_STACK_MIN)) pthread_attr_setstacksize(&attr, stackSize);
  pthread_t thread;
  // A reference of its own for the new thread. ThreadMain frees the cell, or this function does
  // when the thread could not be started.
  auto* arg = new std::shared_ptr<CThreadObject>(self);
  int rc = pthread_create(&thread, &attr, ThreadMain, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  {
    // The id is the new thread's own, known once it runs.
    std::unique_lock<std::mutex> lock(SyncMutex());
    winapi::SyncWaitersCv().wait(lock, [&] { return self->threadId != 0; });
  }
  if (threadId != nullptr) *threadId = self->threadId;
  return CHandleTable::Instance().Insert(self);
}

namespace {
struct BeginThreadArgs {
  unsigned (*start)(void*);
  void* arg;
};
// Adapts the C runtime's start signature to CreateThread's. The arguments are copied and freed
// before the call, so they do not leak if the routine ends the thread itself.
DWORD BeginThreadTrampoline(LPVOID p) {
  BeginThreadArgs args = *static_cast<BeginThreadArgs*>(p);
  delete static_cast<BeginThreadArgs*>(p);
  return args.start(args.arg);
}
}  // namespace

uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned (*start)(void*), void* arg, unsigned flags,
                         unsigned* threadId) {
  if (start == nullptr) return 0;
  auto* args = new BeginThreadArgs{start, arg};
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, stackSize, BeginThreadTrampoline, args, flags, &id);
  if (h == 0) {
    // When the thread could not be started the trampoline never ran, so the arguments still belong
    // to this function.
    delete args;
    return 0;
  }
  if (threadId != nullptr) *threadId = id;
  return h;
}

// Returns the previous suspend count, which is 1 or 0 here because suspension is a flag; one call
// is enough to release the thread. A handle that is not a thread gives -1.
DWORD ResumeThread(HANDLE thread) {
  auto object = CHandleTable::Instance().FindAs<CThreadObject>(thread);
  if (!object) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> lock(SyncMutex());
  DWORD was = object->suspended ? 1 : 0;
  object->suspended = false;
  winapi::NotifyWaiters();
  return was;
}

// Gives STILL_ACTIVE until FinishThread has stored the real code.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  auto object = CHandleTable::Instance().FindAs<CThreadObject>(thread);
  if (!object || exitCode == nullptr) return FALSE;
  std::lock_guard<std::mutex> lock(SyncMutex());
  *exitCode = object->exitCode;
  return TRUE;
}

DWORD GetCurrentThreadId() { return winapi::CurrentThreadId(); }

DWORD GetThreadId(HANDLE thread) {
  auto object = CHandleTable::Instance().FindAs<CThreadObject>(thread);
  if (!object) return 0;
  std::lock_guard<std::mutex> lock(SyncMutex());
  return object->threadId;
}

void Sleep(DWORD milliseconds) {
  // Zero gives up the rest of the time slice without a timed sleep.
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
