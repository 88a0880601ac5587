/*
 * Maps handle values to shared objects and names to weak references, both guarded by one mutex
 * that is separate from SyncMutex(). Find returns a shared pointer, so an object in use survives a
 * Close on another thread. The table, its state and the synchronisation objects are allocated once
 * and never freed, so they still work while static objects are destroyed at exit.
 */
#include "HandleTable.h"

#include <map>
#include <unordered_map>

namespace winapi {
namespace {

std::condition_variable_any& WaitersCv() {
  static auto* cv = new std::condition_variable_any;
  return *cv;
}

}  // namespace

std::mutex& SyncMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

void NotifyWaiters() { WaitersCv().notify_all(); }

std::condition_variable_any& SyncWaitersCv() { return WaitersCv(); }

struct CHandleTable::Impl {
  std::mutex mutex;
  std::unordered_map<HANDLE, std::shared_ptr<CWaitObject>> objects;
  std::map<std::string, std::weak_ptr<CWaitObject>> names;
  HANDLE next = 0x100;
};

CHandleTable& CHandleTable::Instance() {
  static auto* table = new CHandleTable;
  return *table;
}

CHandleTable::Impl& CHandleTable::impl() {
  static auto* state = new Impl;
  return *state;
}

HANDLE CHandleTable::Insert(std::shared_ptr<CWaitObject> object) {
  auto& s = impl();
  std::lock_guard<std::mutex> lock(s.mutex);
  do {
    // Values go up in steps of 4 from 0x104 and start over near the top of the range; the loop
    // then skips those still open.
    s.next += 4;
    if (s.next >= 0xFFFFFF00u) s.next = 0x104;
  } while (s.objects.count(s.next) != 0);
  s.objects[s.next] = std::move(object);
  return s.next;
}

std::shared_ptr<CWaitObject> CHandleTable::Find(HANDLE handle) {
  auto& s = impl();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.objects.find(handle);
  return it == s.objects.end() ? nullptr : it->second;
}

bool CHandleTable::Close(HANDLE handle) {
  // Declared outside the locked block: a destructor run by the last reference may then use the
  // table without locking its mutex twice.
  std::shared_ptr<CWaitObject> object;
  auto& s = impl();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.objects.find(handle);
    if (it == s.objects.end()) return false;
    object = std::move(it->second);
    s.objects.erase(it);
  }
  // The object itself is released outside the table's lock.
  return true;
}

std::shared_ptr<CWaitObject> CHandleTable::FindNamed(const std::string& name) {
  auto& s = impl();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.names.find(name);
  if (it == s.names.end()) return nullptr;
  auto object = it->second.lock();
  // The object is gone but its name remained, so the stale entry is removed on lookup.
  if (!object) s.names.erase(it);
  return object;
}

void CHandleTable::Name(const std::string& name, const std::shared_ptr<CWaitObject>& object) {
  auto& s = impl();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.names[name] = object;
}

}  // namespace winapi
