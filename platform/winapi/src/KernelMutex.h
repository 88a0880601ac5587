// A mutex owned by one thread at a time, re-entrant for its owner.
//
// A named mutex is one object per process (all its handles in the process
// share it, so a thread that owns it through one handle owns it through
// all); between processes the ownership byte of the named file decides,
// and the file keeps a "held" mark that a dying owner leaves behind, which
// tells the next owner that the mutex was abandoned. An owner that closes
// its last handle without releasing abandons it the same way.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "KernelNamedObject.h"
#include "KernelObject.h"

class KernelMutex : public KernelObject {
 public:
  // The process's object for a name, made or opened; null with the last
  // error set. alreadyExisted reports an existing object.
  static std::shared_ptr<KernelMutex> Named(const char* name, bool create, bool initialOwner,
                                            bool* alreadyExisted);
  // A mutex of this process only.
  explicit KernelMutex(bool initialOwner);

  DWORD Wait(DWORD milliseconds) override;
  bool Release();

 private:
  KernelMutex() = default;
  bool ReadHeldMark() const;
  void WriteHeldMark(bool held) const;

  std::shared_ptr<KernelNamedObject> file_;
  std::mutex lock_;
  std::condition_variable freed_;
  std::thread::id owner_;
  unsigned count_ = 0;
  bool acquiring_ = false;  // a thread of this process waits for the file
};
