// The table of every waitable and closable object of the process, behind its
// HANDLE value. Kernel objects of any kind (events, threads, and those that
// other parts of the layer add) derive from CWaitObject and are inserted here,
// so that WaitForSingleObject, WaitForMultipleObjects and CloseHandle serve
// them all.
//
// The state of in-process objects changes under SyncMutex(), and every change
// that may satisfy a wait calls NotifyWaiters(). An object whose state can
// change without that (one shared with another process) answers true to
// NeedsPolling(), and waits that include it re-check it every few
// milliseconds.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "winapi/wintypes.h"

namespace winapi {

class CWaitObject {
 public:
  virtual ~CWaitObject() = default;
  // Called with SyncMutex() held.
  virtual bool IsSignaledLocked() = 0;
  // Takes what a satisfied wait takes (resets an auto-reset event, owns a
  // mutex). Called with SyncMutex() held, only after IsSignaledLocked.
  virtual void AcquireLocked() {}
  virtual bool NeedsPolling() const { return false; }
  // An object that waits better on its own (blocking in the kernel instead
  // of polling, or reporting WAIT_ABANDONED) does so when it is the only
  // object of a wait: it sets the wait's result and answers true. Called
  // without SyncMutex() held.
  virtual bool WaitAlone(DWORD milliseconds, DWORD* result) {
    (void)milliseconds;
    (void)result;
    return false;
  }
};

std::mutex& SyncMutex();
void NotifyWaiters();  // call with SyncMutex() held
// Waiters on in-process objects sleep on this, with SyncMutex().
std::condition_variable_any& SyncWaitersCv();

class CHandleTable {
 public:
  static CHandleTable& Instance();
  HANDLE Insert(std::shared_ptr<CWaitObject> object);
  std::shared_ptr<CWaitObject> Find(HANDLE handle);
  template <class T>
  std::shared_ptr<T> FindAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(Find(handle));
  }
  bool Close(HANDLE handle);

  // Process-local names of named objects (weak: a name lives while a handle
  // to its object is open).
  std::shared_ptr<CWaitObject> FindNamed(const std::string& name);
  void Name(const std::string& name, const std::shared_ptr<CWaitObject>& object);

 private:
  CHandleTable() = default;
  struct Impl;
  Impl& impl();
};

}  // namespace winapi
