// The client's end of the worker channel: which receiving window each worker
// process key registered, and the synchronous WM_COPYDATA that carries one
// command to it.
#pragma once

#include <map>

#include "winapi/winbase.h"

class CIPCSender {
 public:
  // A worker copies and queues a command in its window procedure, so a
  // healthy one answers at once; one that does not answer within this time
  // is taken as hung rather than left to block the sending thread.
  static constexpr UINT kSendLimitMs = 5000;

  CIPCSender();
  ~CIPCSender();
  CIPCSender(const CIPCSender&) = delete;
  CIPCSender& operator=(const CIPCSender&) = delete;

  // Why a command was not taken, for the manager that restarts workers.
  enum SendFault { SEND_TAKEN = 0, SEND_NO_WINDOW, SEND_DEAD_WINDOW, SEND_TIMED_OUT };

  // 1 when the worker's window procedure took the command; 2 when no window
  // is registered for the key, the handle is 0 or no longer a window (nothing
  // sent), or the worker did not answer within kSendLimitMs. The payload is
  // only read during the call. `fault`, when given, tells which.
  int SendCmd(int processKey, int cmd, const void* payload, int size, SendFault* fault = nullptr);
  // Stores the window for the key, replacing an older one.
  void SetIPCWnd(int processKey, HWND ipcWnd);

 private:
  HWND FindIPCWnd(int processKey);

  CRITICAL_SECTION m_lock;  // the map only; never held during a send
  std::map<int, HWND> m_mapIPCWnd;
};
