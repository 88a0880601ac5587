// Objects by number, for callbacks whose user value is an int: a pointer
// does not fit into it on this platform. A callback looks its object up and
// runs while the object cannot leave the table; an object leaves the table
// (waiting for running callbacks) before it is destroyed. Numbers are not
// reused soon, so a late callback never reaches a newer object.
//
// The table's lock is held only to find an entry and count its running
// callbacks, never while one runs: a callback arrives on a library's thread
// holding that library's locks and goes on to take the object's own, so a
// table lock held across it would join every caller's locks into one order.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>

template <typename T>
class CallbackUserTable {
 public:
  static int Add(T* object) {
    std::lock_guard<std::mutex> hold(Lock());
    const int handle = Next();
    Next() = handle == 0x7FFFFFFF ? 1 : handle + 1;
    Table()[handle] = Entry{object};
    return handle;
  }

  // Refuses new callbacks at once, then waits for the running ones.
  static void Remove(int handle) {
    std::unique_lock<std::mutex> hold(Lock());
    auto it = Table().find(handle);
    if (it == Table().end()) return;
    it->second.leaving = true;
    Finished().wait(hold, [&] { return it->second.running == 0; });
    Table().erase(it);
  }

  // Runs fn(object); false when the handle names no object (or one leaving).
  template <typename F>
  static bool With(int handle, F&& fn) {
    T* object = Enter(handle);
    if (object == nullptr) return false;
    struct Leave {
      int handle;
      ~Leave() { CallbackUserTable::Leave(handle); }
    } leave{handle};
    fn(*object);
    return true;
  }

 private:
  struct Entry {
    T* object = nullptr;
    int running = 0;
    bool leaving = false;
  };

  static T* Enter(int handle) {
    std::lock_guard<std::mutex> hold(Lock());
    auto it = Table().find(handle);
    if (it == Table().end() || it->second.leaving) return nullptr;
    ++it->second.running;
    return it->second.object;
  }

  static void Leave(int handle) {
    bool last;
    {
      std::lock_guard<std::mutex> hold(Lock());
      Entry& entry = Table().at(handle);
      last = --entry.running == 0 && entry.leaving;
    }
    if (last) Finished().notify_all();
  }

  // Never destroyed: an object that leaves the table while the process
  // exits (one held by a static that was made before the table) must still
  // find it.
  static std::mutex& Lock() {
    static auto* lock = new std::mutex;
    return *lock;
  }
  static std::condition_variable& Finished() {
    static auto* finished = new std::condition_variable;
    return *finished;
  }
  static std::map<int, Entry>& Table() {
    static auto* table = new std::map<int, Entry>;
    return *table;
  }
  static int& Next() {
    static int next = 1;
    return next;
  }
};
