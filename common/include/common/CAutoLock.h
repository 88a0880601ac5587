// Scoped lock on a critical section: entered at construction, left at
// destruction unless Unlock left it early.
#pragma once

#include "winapi/winbase.h"

class CAutoLock {
 public:
  explicit CAutoLock(CRITICAL_SECTION* cs);
  ~CAutoLock();
  CAutoLock(const CAutoLock&) = delete;
  CAutoLock& operator=(const CAutoLock&) = delete;

  void Unlock();

 private:
  CRITICAL_SECTION* m_pcs;
};
