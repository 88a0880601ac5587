// Objects by number, for callbacks whose user value is an int: a pointer
// does not fit into it on this platform. A callback looks its object up
// under a shared lock and runs while the object cannot leave the table; an
// object leaves the table (waiting for running callbacks) before it is
// destroyed. Numbers are not reused soon, so a late callback never reaches
// a newer object.
#pragma once

#include <map>
#include <mutex>
#include <shared_mutex>

template <typename T>
class CallbackUserTable {
 public:
  static int Add(T* object) {
    std::unique_lock<std::shared_mutex> hold(Lock());
    const int handle = Next();
    Next() = handle == 0x7FFFFFFF ? 1 : handle + 1;
    Table()[handle] = object;
    return handle;
  }

  static void Remove(int handle) {
    std::unique_lock<std::shared_mutex> hold(Lock());
    Table().erase(handle);
  }

  // Runs fn(object); false when the handle names no object.
  template <typename F>
  static bool With(int handle, F&& fn) {
    std::shared_lock<std::shared_mutex> hold(Lock());
    auto it = Table().find(handle);
    if (it == Table().end()) return false;
    fn(*it->second);
    return true;
  }

 private:
  // Never destroyed: an object that leaves the table while the process
  // exits (one held by a static that was made before the table) must still
  // find it.
  static std::shared_mutex& Lock() {
    static auto* lock = new std::shared_mutex;
    return *lock;
  }
  static std::map<int, T*>& Table() {
    static auto* table = new std::map<int, T*>;
    return *table;
  }
  static int& Next() {
    static int next = 1;
    return next;
  }
};
