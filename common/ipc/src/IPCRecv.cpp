/*
 * Takes commands in on the message thread and runs them on the queue thread. Receive copies each
 * payload into a task and notes its arrival tick; HandleTask runs OnRecvCmd, frees the task and
 * drops the tick. Both threads reach the ticks under m_arrivalLock.
 */
#include "ipc/IPCRecv.h"

#include <cstring>

#include "common/CAutoLock.h"
#include "ipc/IPCMessages.h"
#include "mirrel/mirrel.h"

namespace {

// A received command as it waits on the queue.
struct IPC_CMD_TASK {
  int cmd;
  char* data;  // heap copy of the payload, null for none
  int size;
};

#define IPC_LOG(level, where, fmt, ...) \
  mirrel_write(level, "MainUI", "<%d>\t<%s>," fmt, __LINE__, where __VA_OPT__(, ) __VA_ARGS__)

}  // namespace

IPCRecv::IPCRecv() { InitializeCriticalSection(&m_arrivalLock); }

IPCRecv::~IPCRecv() {
  // HandleTask uses m_arrivalLock on the queue thread, so that thread must end before the lock is
  // deleted.
  Stop();
  DeleteCriticalSection(&m_arrivalLock);
}

int IPCRecv::OnRecvCmd(int, const void*, int, void*) { return 0; }

int IPCRecv::StartIPCRecv(HWND clientWnd, int processKey, void* user) {
  IPC_LOG(3, "IPCRecv::StartIPCRecv", "Process InitIPCRecv");
  if (!IsWindow(clientWnd)) return 0;
  if (!m_hideWnd.Create()) return 0;
  m_hideWnd.StartHeartBeat(&IPCRecv::OnRecvData, this, processKey, clientWnd);
  // The user pointer and the queue are ready before the client learns the window, since commands
  // can follow at once.
  m_pUser = user;
  m_nProcessKey = processKey;
  Start();
  if (IsWindow(clientWnd)) {
    IPC_LOG(3, "IPCRecv::StartIPCRecv", "IPCRecv SendMessage WM_PROCESS_IPCWND");
    m_hClientWnd = clientWnd;
    SendMessageA(clientWnd, WM_PROCESS_IPCWND, static_cast<WPARAM>(processKey),
                 static_cast<LPARAM>(m_hideWnd.GetSafeHwnd()));
  }
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The window outlives the queue thread, so GetIPCWnd still gives its handle to a command being
  // finished.
  Stop();
  m_hideWnd.StopHeartBeat();
  m_hideWnd.Destroy();
  return 1;
}

void IPCRecv::OnRecvData(int cmd, const void* data, int size, IPCRecv* recv) {
  if (recv != nullptr) recv->Receive(cmd, data, size);
}

void IPCRecv::Receive(int cmd, const void* data, int size) {
  auto* task = new IPC_CMD_TASK{cmd, nullptr, size > 0 ? size : 0};
  if (task->size > 0 && data != nullptr) {
    task->data = new char[task->size];
    std::memcpy(task->data, data, task->size);
  } else {
    task->size = 0;
  }
  CAutoLock lock(&m_arrivalLock);
  DWORD now = GetTickCount();
  // A command still running counts too, as its tick leaves only after OnRecvCmd. With 11 ticks and
  // the oldest 20001 ms old a report goes out; with 10 ticks, or at exactly 20000 ms, none does.
  if (m_arrivals.size() > kDeadlockPending && now - m_arrivals.front() > kDeadlockMs) {
    PostMessageA(m_hClientWnd, WM_PROCESS_DEADLOCK, static_cast<WPARAM>(m_nProcessKey), 0);
  }
  // The tick goes in before the task can run, so the handler always removes
  // the tick of a command it has handled.
  m_arrivals.push_back(now);
  PostTask(task, 0);
}

int IPCRecv::HandleTask(void* task, int) {
  auto* cmd = static_cast<IPC_CMD_TASK*>(task);
  if (cmd != nullptr) {
    OnRecvCmd(cmd->cmd, cmd->data, cmd->size, m_pUser);
    delete[] cmd->data;
    delete cmd;
  }
  CAutoLock lock(&m_arrivalLock);
  // Tasks run in arrival order, so the front tick is this command's.
  if (!m_arrivals.empty()) m_arrivals.pop_front();
  return 0;
}
