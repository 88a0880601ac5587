/*
 * Keeps one window per worker key and sends commands to it synchronously. SetIPCWnd must have
 * stored a window before SendCmd can reach that worker.
 */
#include "ipc/CIPCSender.h"

#include "common/CAutoLock.h"
#include "mirrel/mirrel.h"
#include "winapi/winuser.h"

CIPCSender::CIPCSender() { InitializeCriticalSection(&m_lock); }

CIPCSender::~CIPCSender() { DeleteCriticalSection(&m_lock); }

HWND CIPCSender::FindIPCWnd(int processKey) {
  CAutoLock lock(&m_lock);
  auto it = m_mapIPCWnd.find(processKey);
  return it == m_mapIPCWnd.end() ? 0 : it->second;
}

int CIPCSender::SendCmd(int processKey, int cmd, const void* payload, int size, SendFault* fault) {
  SendFault ignored;
  if (fault == nullptr) fault = &ignored;
  // The handle is copied out under the lock, so a send that waits the full 5000 ms does not hold
  // up SetIPCWnd on another thread.
  HWND ipcWnd = FindIPCWnd(processKey);
  *fault = ipcWnd == 0 ? SEND_NO_WINDOW : SEND_DEAD_WINDOW;
  if (ipcWnd == 0 || !IsWindow(ipcWnd)) return 2;
  // A size of 0 or below travels as no payload: a length of 0 and a null pointer.
  COPYDATASTRUCT envelope{static_cast<ULONG_PTR>(cmd), static_cast<DWORD>(size > 0 ? size : 0),
                          size > 0 ? const_cast<void*>(payload) : nullptr};
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(ipcWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&envelope), SMTO_NORMAL, kSendLimitMs,
                           &answer)) {
    mirrel_write(5, "MainUI", "<%d>\t<%s>,Cmd %d to Process %d not taken within %u ms", __LINE__,
                 "CIPCSender::SendCmd", cmd, processKey, kSendLimitMs);
    *fault = SEND_TIMED_OUT;
    return 2;
  }
  *fault = SEND_TAKEN;
  return 1;
}

void CIPCSender::SetIPCWnd(int processKey, HWND ipcWnd) {
  CAutoLock lock(&m_lock);
  m_mapIPCWnd[processKey] = ipcWnd;
}
