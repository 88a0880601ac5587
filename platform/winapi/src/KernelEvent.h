// A manual- or auto-reset event.
//
// The state is two words: "signalled" and "manual reset". A named event
// keeps them at the start of its named file, mapped by every process that
// holds it; waiters sleep on the signalled word with a futex, which works
// across processes on shared memory and leaves nothing behind when a
// process dies.
#pragma once

#include <memory>

#include "KernelNamedObject.h"
#include "KernelObject.h"

class KernelEvent : public KernelObject {
 public:
  // Null with the last error set; alreadyExisted reports an existing event.
  static std::shared_ptr<KernelEvent> Named(const char* name, bool create, bool manualReset, bool initialState,
                                            bool* alreadyExisted);
  KernelEvent(bool manualReset, bool initialState);
  ~KernelEvent() override;

  DWORD Wait(DWORD milliseconds) override;
  void Set();
  void Reset();

 private:
  KernelEvent() = default;

  std::shared_ptr<KernelNamedObject> file_;
  uint32_t local_[2] = {0, 0};  // the words of an unnamed event
  uint32_t* words_ = local_;    // [0] signalled, [1] manual reset
};
