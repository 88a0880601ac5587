// A block of shared memory behind a file-mapping handle.
//
// A named block is its named file (KernelNamedObject): sized and zeroed by
// the process that makes it new, mapped by everyone who opens it, emptied
// when the last holder lets go. An unnamed block is an anonymous memory
// file of this process.
#pragma once

#include <memory>

#include "KernelNamedObject.h"
#include "HandleTable.h"
#include "winapi/kernel.h"

class SharedMemSection : public winapi::CWaitObject {
 public:
  // Null with the last error set; alreadyExisted reports an existing block.
  static std::shared_ptr<SharedMemSection> Named(const char* name, bool create, uint64_t size, bool writable,
                                                 bool* alreadyExisted);
  static std::shared_ptr<SharedMemSection> Anonymous(uint64_t size, bool writable);
  ~SharedMemSection() override;
  SharedMemSection(const SharedMemSection&) = delete;
  SharedMemSection& operator=(const SharedMemSection&) = delete;

  // A block is nothing to wait for.
  bool IsSignaledLocked() override { return false; }
  bool WaitAlone(DWORD, DWORD* result) override {
    SetLastError(ERROR_INVALID_HANDLE);
    *result = WAIT_FAILED;
    return true;
  }

  int Fd() const { return file_ ? file_->Fd() : anonymousFd_; }
  uint64_t Size() const { return size_; }
  bool Writable() const { return writable_; }

 private:
  SharedMemSection() = default;

  std::shared_ptr<KernelNamedObject> file_;
  int anonymousFd_ = -1;
  uint64_t size_ = 0;
  bool writable_ = true;
};
