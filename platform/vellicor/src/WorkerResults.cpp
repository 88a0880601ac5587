/*
 * Sends one record as WM_COPYDATA and drops the result, so callers learn of no failure.
 */
#include "WorkerResults.h"

void SendCopyData(HWND to, ULONG_PTR id, const void* record, DWORD size) {
  if (to == 0) return;
  COPYDATASTRUCT data{id, size, const_cast<void*>(record)};
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(to, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, &answer);
}
