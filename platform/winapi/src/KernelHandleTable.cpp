// The process's table of kernel handles.
#include <mutex>
#include <unordered_map>

#include "KernelObject.h"

namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> objects;
  // Values grow by 4 as on the original platform and are not reused soon,
  // so a stale handle rarely names a newer object.
  HANDLE next = 0x1000;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // outlives static destructors
  return *table;
}

}  // namespace

HANDLE KernelInsertHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  for (;;) {
    table.next += 4;
    if (table.next < 0x1000 || table.next >= 0xFFFFF000u) table.next = 0x1004;
    if (table.objects.find(table.next) == table.objects.end()) break;
  }
  table.objects.emplace(table.next, std::move(object));
  return table.next;
}

std::shared_ptr<KernelObject> KernelLookupHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.objects.find(handle);
  if (it == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

bool KernelRemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> dropped;  // released outside the lock
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.objects.find(handle);
  if (it == table.objects.end()) return false;
  dropped = std::move(it->second);
  table.objects.erase(it);
  return true;
}

BOOL CloseHandle(HANDLE handle) {
  if (!KernelRemoveHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto object = KernelLookupHandle(handle);
  if (!object) return WAIT_FAILED;
  return object->Wait(milliseconds);
}
