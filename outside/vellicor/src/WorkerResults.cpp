/*
 * Sends records to client windows as WM_COPYDATA messages, waiting a limited time for each.
 */
#include "WorkerResults.h"

#include <cstdint>

#include "protocol/WorkResultMsg.h"

void SendCopyData(HWND to, ULONG_PTR id, const void* record, DWORD size) {
  if (to == 0) return;
  COPYDATASTRUCT data{id, size, const_cast<void*>(record)};
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(to, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, &answer);
}

void TellDrawing(HWND videoWnd, bool& drawing, bool on) {
  if (drawing == on) return;
  // Set before sending and whatever the outcome, so a message that times out is not repeated.
  drawing = on;
  const int32_t state = on ? 1 : 0;
  SendCopyData(videoWnd, PLAY_COPYDATA_CELLSTATE, &state, sizeof state);
}
