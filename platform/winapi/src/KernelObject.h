// Kernel objects behind the process's 32-bit handles.
//
// Each object kind derives from KernelObject; the handle table keeps a
// reference per handle, so an object lives while a handle (or whatever else
// keeps a reference, such as a mapped view) holds it. Other parts of the
// layer (threads, for instance) add their own kinds here and get waits and
// CloseHandle for free.
#pragma once

#include <memory>

#include "winapi/kernel.h"

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, or WAIT_FAILED with the
  // last error set. Objects that cannot be waited for keep this default.
  virtual DWORD Wait(DWORD milliseconds) {
    (void)milliseconds;
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
};

// A new handle to the object (never 0 or INVALID_HANDLE_VALUE).
HANDLE KernelInsertHandle(std::shared_ptr<KernelObject> object);
// The object of a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> KernelLookupHandle(HANDLE handle);
// The object of a handle when it is of kind T, else null with
// ERROR_INVALID_HANDLE.
template <typename T>
std::shared_ptr<T> KernelLookupHandleAs(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(KernelLookupHandle(handle));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}
// Drops the handle; false when there was none.
bool KernelRemoveHandle(HANDLE handle);
