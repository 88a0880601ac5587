// The free cruise cell ids of one layout window, 1..2000. Taking gives the
// smallest free id, -1 when none is left.
#pragma once

#include <mutex>
#include <set>

class CruiseIdPool {
 public:
  static constexpr int kCapacity = 2000;

  CruiseIdPool() { Refill(); }

  int Take() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_free.empty()) return -1;
    const int id = *m_free.begin();
    m_free.erase(m_free.begin());
    return id;
  }
  // An id the caller chose: false when it is held already or outside the pool.
  bool TakeChosen(int id) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_free.erase(id) == 1;
  }
  void GiveBack(int id) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (id > 0) m_free.insert(id);
  }
  void Refill() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_free.clear();
    for (int id = 1; id <= kCapacity; ++id) m_free.insert(id);
  }
  size_t FreeCount() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_free.size();
  }

 private:
  std::mutex m_lock;
  std::set<int> m_free;
};
