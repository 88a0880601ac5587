// The worker's end of the worker channel. StartIPCRecv runs it on the
// calling thread: the hidden window takes each command, the receive
// callback copies it into a task, and the queue thread hands the tasks to
// OnRecvCmd one at a time in arrival order. The worker's own class derives
// from IPCRecv and overrides OnRecvCmd.
#pragma once

#include <deque>

#include "common/CTaskQueue.h"
#include "ipc/CIPCHideWnd.h"

class IPCRecv : public CTaskQueue {
 public:
  // More than this many commands waiting, the oldest for longer than
  // kDeadlockMs, makes the next arriving command report a stalled queue.
  static constexpr size_t kDeadlockPending = 10;
  static constexpr DWORD kDeadlockMs = 20000;

  IPCRecv();
  ~IPCRecv() override;

  int HandleTask(void* task, int kind) override;
  // One command, on the queue thread; data holds size bytes (null for none)
  // and is valid during the call only.
  virtual int OnRecvCmd(int cmd, const void* data, int size, void* user);

  // 0 when clientWnd is not a window; otherwise registers with the client,
  // runs until command 0 or the loss of the client window and returns 1.
  int StartIPCRecv(HWND clientWnd, int processKey, void* user);
  void PauseHeartBeat(BOOL pause) { m_hideWnd.PauseHeartBeat(pause); }
  HWND GetIPCWnd() const { return m_hideWnd.GetSafeHwnd(); }

  static void OnRecvData(int cmd, const void* data, int size, IPCRecv* recv);

 private:
  void Receive(int cmd, const void* data, int size);

  HWND m_hClientWnd = 0;
  CIPCHideWnd m_hideWnd;
  void* m_pUser = nullptr;
  int m_nProcessKey = 0;
  std::deque<DWORD> m_arrivals;  // ticks of the commands not yet handled
  CRITICAL_SECTION m_arrivalLock;
};
