// A process behind a process handle: its id and a pidfd, which names the
// process itself (not whatever later gets its id) and becomes readable when
// the process ends.
#pragma once

#include <sys/types.h>

#include "HandleTable.h"
#include "winapi/kernel.h"

class ProcessObject : public winapi::CWaitObject {
 public:
  ProcessObject(DWORD processId, int pidfd, DWORD access) : processId_(processId), pidfd_(pidfd), access_(access) {}
  ~ProcessObject() override;
  ProcessObject(const ProcessObject&) = delete;
  ProcessObject& operator=(const ProcessObject&) = delete;

  // Signalled once the process has ended.
  bool IsSignaledLocked() override { return HasEnded(); }
  bool NeedsPolling() const override { return true; }
  bool WaitAlone(DWORD milliseconds, DWORD* result) override;
  bool Terminate();
  bool HasEnded() const;

  DWORD ProcessId() const { return processId_; }
  DWORD Access() const { return access_; }

 private:
  DWORD processId_;
  int pidfd_;
  DWORD access_;
};

// A pidfd for the process, or -1.
int ProcessOpenPidfd(pid_t pid);
