// The operation log: records posted by the pages are written on the
// manager's own task thread, to the gateway as a signed REST record when
// the launch came through it ("pelmora"), and always to the platform's
// SOAP operation-log service.
//
// Release stops the thread with a bound of 1000 ms. A record still being
// written then (a slow platform) is left to finish on its own: the manager
// is not freed under it but parked until the process ends, records still
// queued behind it are dropped, and WriterLeftBehind tells the program to end
// without running its exit-time teardown under that write.
#pragma once

#include <atomic>
#include <string>

#include "common/CTaskQueue.h"
#include "core/PlatLogInfo.h"

class CPlatLogMgr : public CTaskQueue {
 public:
  static constexpr int kTaskPlatLog = 1;
  static constexpr int kStopWaitMs = 1000;

  static CPlatLogMgr* GetInstance();
  static void ReleaseInstance();
  // Records posted and not yet written (0 without a manager).
  static long PendingRecords();
  // True once a release gave up on a record still being written.
  static bool WriterLeftBehind();
  // Records the writers left behind have not finished (0: they no longer
  // touch the manager or the web-service layer).
  static long LeftBehindRecords();

  // Queues a copy of the record and returns 1 at once.
  int PostPlatLog(const PLAT_LOG_INFO& info);
  int HandleTask(void* task, int kind) override;
  void WritePlatLog(PLAT_LOG_INFO* info);

 private:
  CPlatLogMgr();
  ~CPlatLogMgr() override;

  std::string m_strIp;   // the workstation address that is logged
  std::string m_strMac;  // its adapters, found with the address
  std::atomic<long> m_nPosted{0};
  std::atomic<long> m_nDone{0};
};
