/*
 * Holds a critical section for a scope; Unlock clears the pointer, so it is left once.
 */
#include "common/CAutoLock.h"

CAutoLock::CAutoLock(CRITICAL_SECTION* cs) : m_pcs(cs) {
  if (m_pcs != nullptr) EnterCriticalSection(m_pcs);
}

CAutoLock::~CAutoLock() { Unlock(); }

void CAutoLock::Unlock() {
  if (m_pcs == nullptr) return;
  LeaveCriticalSection(m_pcs);
  m_pcs = nullptr;
}
