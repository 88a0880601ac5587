// Live-view objects by number: the stream and gateway libraries hand back
// an int user value, which cannot hold a pointer on this platform. A
// callback looks its object up under a shared lock; an object leaves the
// table before it is destroyed, after its stream was stopped.
#pragma once

#include <map>
#include <shared_mutex>

class CPlayRealOperBase;

class COperTable {
 public:
  static int Add(CPlayRealOperBase* oper);
  static void Remove(int handle);
  // Runs fn(oper) while the object cannot leave the table; false when the
  // handle names no object.
  template <typename F>
  static bool With(int handle, F&& fn) {
    std::shared_lock<std::shared_mutex> hold(Lock());
    auto it = Table().find(handle);
    if (it == Table().end()) return false;
    fn(*it->second);
    return true;
  }

 private:
  static std::shared_mutex& Lock();
  static std::map<int, CPlayRealOperBase*>& Table();
};
