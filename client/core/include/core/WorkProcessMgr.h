// The one place that knows the worker processes: reads their definitions
// from "WorkProcessInfo.xml", starts them, follows their heartbeats,
// restarts a worker that stopped, went silent or never came up before a
// command is sent to it, and carries every command to a worker.
//
// A worker that was running and is found ended, with a dead window, silent
// or not taking a command within the send limit is ended for sure and
// replaced; the commands sent while its replacement comes up are kept and
// delivered once it registers, so none is lost and none waits on a hung
// worker.
//
// The end of every worker it started is seen at once, on a thread of its
// own that waits for the worker processes: the client window is told
// (WM_WORKER_ENDED) so that the cells the worker drew stop showing its last
// pictures. The worker is not started again then but by the next command,
// which it then carries out.
//
// Locking: the manager lock guards the worker table and is held only for
// work on it, never while a command waits for a worker, so a hung worker or
// a thread given up on in the middle of a send never leaves it taken.
#pragma once

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/WorkProcessInfo.h"
#include "ipc/CIPCSender.h"
#include "winapi/winbase.h"

class CWorkProcessMgr {
 public:
  static CWorkProcessMgr* GetInstance();
  static void ReleaseInstance();

  // Reads the program folder's "WorkProcessInfo.xml" (or the one in
  // `programFolder`, "/"-separated and ending in "/") and starts the
  // auto-start workers. 1 when the file was read, 0 when it did not load or
  // has no "WorkProcessStartInfo". A repeated call rebuilds the table from
  // the file; workers already starting or running keep their state and are
  // not started again.
  int InitProcess(HWND clientWnd);
  int InitProcess(HWND clientWnd, const std::string& programFolder);

  // 0 when the key is not in the table; otherwise restarts the worker first
  // when CheckRestart says so (never for command 0) and gives the result of
  // CIPCSender::SendCmd. A command for a worker being replaced is kept (1)
  // until the replacement registers, up to kHeldLimit of them (then 2). A
  // command the worker did not take in time gives 2 and is never carried
  // out: the worker is ended and replaced. The payload is only read during
  // the call.
  int SendCmd(int processKey, int cmd, const void* payload, int size);
  int StartProcss(int processKey, const std::string& extra);
  int AutoStart();
  int FindProcess(int processKey, WORK_PROCESS_INFO& out);
  int CheckRestart(const WORK_PROCESS_INFO& info);

  // Message 2023 of the client window: keeps the worker's receiving window,
  // tells the play worker that a worker came up (command 29 to key 1,
  // whichever key registered) and delivers what was kept for the key.
  int OnProcessIPCWnd(int processKey, HWND ipcWnd);
  // Message 2024. 0 for a key not in the table.
  int OnHeartBeat(int processKey, int workerPid);
  // Message 2039: ends this client's workers and starts again the key and
  // every worker it ended.
  int RestartProcess(int processKey);
  int QuitAllProcess();
  // Whether the message being handled comes from this process or from a
  // worker this manager started and that still runs: the worker messages
  // (2023, 2024, 2039) and the worker's result records are taken only from
  // those. `senderPid` is the layer's sender id (0 outside any message).
  bool IsOwnWorker(DWORD senderPid);
  // IsOwnWorker for the message the calling thread handles now; a refusal is
  // logged with `what`. For 2023 the receiving window must also be the
  // sender's, and for 2024 the process id it reports the sender's own.
  bool FromOwnWorker(const char* what);
  bool FromOwnWorker(const char* what, HWND ipcWnd);
  bool FromOwnWorker(const char* what, int reportedPid);
  void WaitProcessStarted(int milliseconds);

  static constexpr size_t kHeldLimit = 16;

  void TerminateProcessById(int pid);
  // Records the worker in the shared table: in this client's entry of
  // `replacedPid` when there is one, else in a free entry.
  void UpdateWorkProcess(int workerPid, int replacedPid = -1);
  void MakeCmdLine(WORK_PROCESS_INFO& info);
  void ResolvePath(std::string& out, const std::string& path);
  void SplitProgramFolder(const std::string& programFolder);

 private:
  CWorkProcessMgr();
  ~CWorkProcessMgr();
  CWorkProcessMgr(const CWorkProcessMgr&) = delete;
  CWorkProcessMgr& operator=(const CWorkProcessMgr&) = delete;

  WORK_PROCESS_INFO* FindEntry(int processKey);
  bool ReadItems(class CMarkup& xml, std::vector<WORK_PROCESS_INFO>& out);
  int Launch(WORK_PROCESS_INFO& info, const std::string& parameters, const char* where);
  bool WorkerEnded(int processKey);
  bool HasWorker(const WORK_PROCESS_INFO& info);
  void EndWorker(WORK_PROCESS_INFO& info);
  int Replace(WORK_PROCESS_INFO& info, const char* why);
  int Hold(int processKey, int cmd, const void* payload, int size);
  int SendToWorker(int processKey, int cmd, const void* payload, int size);
  // The watcher waits on a process descriptor of its own for the end of the worker started for the key.
  void Watch(int processKey, HANDLE process);
  void WatchLoop();
  void WakeWatcher();
  // Ends the watcher thread and joins it (once; again it does nothing).
  void EndWatcher();

  struct HELD_CMD {
    int cmd;
    std::vector<char> bytes;
  };

  CIPCSender m_ipcSender;
  std::vector<WORK_PROCESS_INFO> m_listProcess;
  std::vector<std::string> m_listFolder;
  HWND m_hClientWnd = 0;
  std::map<int, HANDLE> m_mapWorkerProcess;  // the process last started for a key
  std::set<int> m_setReplacing;              // keys whose replacement has not registered yet
  std::map<int, std::vector<HELD_CMD>> m_mapHeldCmd;
  CRITICAL_SECTION m_lock;
  struct WATCHED {
    int key;
    int pid;
    int pidfd;
  };
  std::vector<WATCHED> m_listWatched;  // guarded by m_lock
  int m_nWatchWake = -1;               // an eventfd, written when the list changes or the manager ends
  std::atomic<bool> m_bWatchEnd{false};
  std::atomic<bool> m_bQuitting{false};  // the workers were told to quit: their ends are expected
  std::thread m_watcher;
};
