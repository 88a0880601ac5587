// The worker's hidden receiving window: takes each command's WM_COPYDATA
// (from the client window's process only) and hands it to the receive callback, and beats the heartbeat to the client
// window every 3000 ms until that window is gone, which ends the worker.
#pragma once

#include <atomic>

#include "winapi/winuser.h"

class IPCRecv;

// Called inside the client's SendMessage with the command, its payload and
// size, and the receiver; it must not block.
using IPC_RECV_CALLBACK = void (*)(int cmd, const void* data, int size, IPCRecv* recv);

class CIPCHideWnd {
 public:
  CIPCHideWnd();
  ~CIPCHideWnd();
  CIPCHideWnd(const CIPCHideWnd&) = delete;
  CIPCHideWnd& operator=(const CIPCHideWnd&) = delete;

  // Registers the class "CIPCHideWnd" (an existing one is accepted), creates
  // the window on the calling thread and hides it.
  BOOL Create();
  void Destroy();
  HWND GetSafeHwnd() const { return m_hWnd; }

  // Keeps the callback, receiver, key and client window, posts the first
  // heartbeat at once and starts timer 0.
  void StartHeartBeat(IPC_RECV_CALLBACK callback, IPCRecv* recv, int processKey, HWND clientWnd);
  void StopHeartBeat();
  // While paused, the timer still watches the client window but posts no
  // heartbeat (a worker's test setting uses it).
  void PauseHeartBeat(BOOL pause) { m_bPaused = pause; }

 private:
  static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnCopyData(const COPYDATASTRUCT* envelope);
  // Whether the message being handled comes from this process or from the
  // process of the client window; any other sender is refused and logged.
  bool FromClient() const;
  void OnTimer();
  void PostHeartBeat();

  HWND m_hWnd = 0;
  IPC_RECV_CALLBACK m_pfnRecv = nullptr;
  IPCRecv* m_pRecv = nullptr;
  int m_nProcessKey = 0;
  HWND m_hClientWnd = 0;
  DWORD m_dwProcessId;
  std::atomic<BOOL> m_bPaused{FALSE};
};
