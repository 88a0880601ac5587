// A mutex owned by one thread at a time, re-entrant for its owner.
//
// A named mutex is one object per process (all its handles in the process
// share it, so a thread that owns it through one handle owns it through
// all); between processes the ownership byte of the named file decides,
// and the file keeps a "held" mark that a dying owner leaves behind, which
// tells the next owner that the mutex was abandoned. An owner that closes
// its last handle without releasing abandons it the same way. The state of
// this process's side is kept under SyncMutex(), like every waitable
// object of the layer.
#pragma once

#include <memory>
#include <thread>

#include "HandleTable.h"
#include "KernelNamedObject.h"
#include "winapi/kernel.h"

class KernelMutex : public winapi::CWaitObject {
 public:
  // The process's object for a name, made or opened; null with the last
  // error set. alreadyExisted reports an existing object.
  static std::shared_ptr<KernelMutex> Named(const char* name, bool create, bool initialOwner,
                                            bool* alreadyExisted);
  // A mutex of this process only.
  explicit KernelMutex(bool initialOwner);

  // Waits on several objects poll a named mutex: a free one is taken for
  // the process at once and handed to the waiter that acquires it.
  bool IsSignaledLocked() override;
  void AcquireLocked() override;
  bool NeedsPolling() const override { return file_ != nullptr; }
  // A wait on the mutex alone blocks on the file's lock and tells an
  // abandoned mutex apart.
  bool WaitAlone(DWORD milliseconds, DWORD* result) override;
  bool Release();

 private:
  KernelMutex() = default;
  // Makes the calling thread the owner; true when the mutex was abandoned.
  bool TakeLocked();
  bool ReadHeldMark() const;
  void WriteHeldMark(bool held) const;

  std::shared_ptr<KernelNamedObject> file_;
  std::thread::id owner_;
  unsigned count_ = 0;
  bool acquiring_ = false;  // a thread of this process waits for the file
  bool fileLocked_ = false;  // this process holds the ownership byte
};
