// A process-wide object made on first use. The accessor reads the pointer
// without the mutex once the object exists; Destroy deletes it under the
// mutex and a later accessor call builds a fresh one.
#pragma once

#include <atomic>
#include <new>

#include "dovane/dovane.h"

template <class T>
class singleton {
 public:
  virtual ~singleton() = default;

  static T* Instance() {
    T* instance = s_instance.load(std::memory_order_acquire);
    if (instance != nullptr) return instance;
    s_mutex.Lock();
    instance = s_instance.load(std::memory_order_relaxed);
    if (instance == nullptr) {
      instance = new (std::nothrow) T;
      s_instance.store(instance, std::memory_order_release);
    }
    s_mutex.Unlock();
    return instance;
  }

  static void Destroy() {
    s_mutex.Lock();
    T* instance = s_instance.exchange(nullptr);
    delete instance;
    s_mutex.Unlock();
  }

 private:
  static inline std::atomic<T*> s_instance{nullptr};
  static inline DOVANE_Mutex s_mutex;
};
