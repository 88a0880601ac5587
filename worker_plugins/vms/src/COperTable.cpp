#include "COperTable.h"

#include <mutex>

namespace {

int g_next = 1;

}  // namespace

std::shared_mutex& COperTable::Lock() {
  static std::shared_mutex lock;
  return lock;
}

std::map<int, CPlayRealOperBase*>& COperTable::Table() {
  static std::map<int, CPlayRealOperBase*> table;
  return table;
}

int COperTable::Add(CPlayRealOperBase* oper) {
  std::unique_lock<std::shared_mutex> hold(Lock());
  // Numbers are not reused soon, so a late callback never reaches a newer object.
  const int handle = g_next;
  g_next = g_next == 0x7FFFFFFF ? 1 : g_next + 1;
  Table()[handle] = oper;
  return handle;
}

void COperTable::Remove(int handle) {
  std::unique_lock<std::shared_mutex> hold(Lock());
  Table().erase(handle);
}
