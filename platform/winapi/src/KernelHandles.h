// The layer's handle table as the kernel objects of this folder use it.
#pragma once

#include <memory>

#include "HandleTable.h"
#include "winapi/kernel.h"

inline HANDLE KernelInsertHandle(std::shared_ptr<winapi::CWaitObject> object) {
  return winapi::CHandleTable::Instance().Insert(std::move(object));
}

// The object of a handle when it is of kind T, else null with
// ERROR_INVALID_HANDLE.
template <typename T>
std::shared_ptr<T> KernelLookupHandleAs(HANDLE handle) {
  auto object = winapi::CHandleTable::Instance().FindAs<T>(handle);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}
