// A named event, shared by the processes of one user.
//
// The state is two words at the start of the event's named file, mapped by
// every process that holds it: "signalled" and "manual reset". A wait on
// the event alone sleeps on the signalled word with a futex, which works
// across processes on shared memory and leaves nothing behind when a
// process dies; waits on several objects poll it. Unnamed events are the
// layer's in-process ones (SyncApi.cpp).
#pragma once

#include <memory>

#include "HandleTable.h"
#include "KernelNamedObject.h"
#include "winapi/kernel.h"

class KernelEvent : public winapi::CWaitObject {
 public:
  // Null with the last error set; alreadyExisted reports an existing event.
  static std::shared_ptr<KernelEvent> Named(const char* name, bool create, bool manualReset, bool initialState,
                                            bool* alreadyExisted);
  ~KernelEvent() override;
  KernelEvent(const KernelEvent&) = delete;
  KernelEvent& operator=(const KernelEvent&) = delete;

  bool IsSignaledLocked() override;
  void AcquireLocked() override;
  bool NeedsPolling() const override { return true; }
  bool WaitAlone(DWORD milliseconds, DWORD* result) override;
  void Set();
  void Reset();

 private:
  KernelEvent() = default;
  bool TakeSignal();

  std::shared_ptr<KernelNamedObject> file_;
  uint32_t* words_ = nullptr;  // [0] signalled, [1] manual reset
  // An auto-reset signal a wait on several objects took but did not use
  // yet (under SyncMutex()); the next wait in this process gets it.
  bool taken_ = false;
};

// CreateEventA and OpenEventA with a name.
HANDLE KernelCreateNamedEvent(BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE KernelOpenNamedEvent(LPCSTR name);
// SetEvent / ResetEvent when the handle is a named event; false otherwise.
bool KernelSignalNamedEvent(HANDLE handle, bool signalled);
