/*
 * Starts, supervises, replaces and stops the client's worker processes and passes commands to
 * them. InitProcess reads the worker list and launches the automatic ones; a worker then registers
 * its window through OnProcessIPCWnd and reports through OnHeartBeat, which marks it running.
 * SendCmd checks that state first: when a running worker has died or gone silent, Replace launches
 * a successor and Hold queues commands until it registers. WatchLoop reports ended processes to
 * the client window from its own thread. m_lock guards the list, handles and queues, and it must
 * stay recursive because methods holding it call others that take it.
 */
#include "core/WorkProcessMgr.h"

#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/AdmitMessages.h"
#include "common/CAutoLock.h"
#include "core/MainUIMessages.h"
#include "core/SystemHelpers.h"
#include "ipc/IPCMessages.h"
#include "protocol/WorkCmd.h"
#include "protocol/WorkProcessSharedEntry.h"
#include "markup/Markup.h"
#include "mirrel/mirrel.h"
#include "winapi/ProcessStartLine.h"
#include "winapi/ShellExecuteEx.h"
#include "winapi/process.h"
#include "winapi/sharedmem.h"
#include "winapi/winuser.h"

// The format must be a string literal, since it is joined to the prefix at compile time.
// __VA_OPT__ drops the comma when a message has no arguments.
#define WORKER_LOG(level, where, fmt, ...) \
  mirrel_write(level, "MainUI", "<%d>\t<%s>," fmt, __LINE__, where __VA_OPT__(, ) __VA_ARGS__)

namespace {

CWorkProcessMgr* g_pWorkProcessMgr = nullptr;

// The heartbeat limit applies to a running worker and counts from its last heartbeat; the start
// limit below applies to a starting one and counts from its launch.
constexpr DWORD kHeartBeatTimeoutMs = 5000;
constexpr DWORD kStartTimeoutMs = 20000;
constexpr DWORD kWaitStepMs = 500;
// How long an ended worker may take to be gone before its replacement starts.
constexpr DWORD kEndWaitMs = 5000;
const char kWorkerImage[] = "Vellicor.exe";

// The shared table's mutex and block stay open for the life of the process,
// so the block lives as long as some client process holds it.
HANDLE g_hSharedMutex = 0;
HANDLE g_hSharedMapping = 0;

// A worker process of the given image, opened to be ended, or 0.
HANDLE OpenWorker(int pid) {
  // An id of 0 or less means that no process was recorded.
  if (pid <= 0) return 0;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE, FALSE,
                               static_cast<DWORD>(pid));
  if (process == 0) return 0;
  HMODULE module = 0;
  DWORD needed = 0;
  char name[MAX_PATH] = {};
  // The first module of a process is its executable. The name is compared because the system may
  // have given the id to an unrelated program since it was recorded. On a match the caller owns
  // the handle and must close it.
  if (EnumProcessModules(process, &module, sizeof module, &needed) &&
      GetModuleBaseNameA(process, module, name, sizeof name) > 0 && strcasecmp(name, kWorkerImage) == 0) {
    return process;
  }
  CloseHandle(process);
  return 0;
}

// True when the start line names clientWnd as the window the worker serves.
bool ServesWindow(const std::string& line, uint32_t clientWnd) {
  // The cast to int mirrors MakeCmdLine, which prints the window as a signed number; a large
  // handle would otherwise be written differently here and never match.
  const std::string mark = ";MsgHWnd=" + std::to_string(static_cast<int>(clientWnd));
  for (size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at + 1)) {
    const size_t end = at + mark.size();
    // The number must end here: looking for window 12 must not match ";MsgHWnd=123". The search
    // then goes on to a later mark.
    if (end == line.size() || line[end] < '0' || line[end] > '9') return true;
  }
  return false;
}

// Ends the worker of a vanished client only when the process behind the
// recorded id is still that client's worker: the id may since have been
// given to another client's worker.
void TerminateClientWorker(int pid, uint32_t clientWnd) {
  HANDLE process = OpenWorker(pid);
  if (process == 0) return;
  std::string line;
  // If the start line cannot be read, the process is left running.
  if (GetProcessStartLine(process, &line) && ServesWindow(line, clientWnd)) TerminateProcess(process, 0);
  CloseHandle(process);
}

}  // namespace

CWorkProcessMgr* CWorkProcessMgr::GetInstance() {
  // Creating the manager also starts its watcher thread.
  if (g_pWorkProcessMgr == nullptr) g_pWorkProcessMgr = new CWorkProcessMgr();
  return g_pWorkProcessMgr;
}

void CWorkProcessMgr::ReleaseInstance() {
  delete g_pWorkProcessMgr;
  g_pWorkProcessMgr = nullptr;
}

namespace {

// Set once the program is ending: the workers, children of the client, end
// with it, and the watcher must not log or post while the logging library
// and the window layer are being taken down.
std::atomic<bool> g_programEnding{false};

}  // namespace

CWorkProcessMgr::CWorkProcessMgr() {
  // At the program's end the watcher is ended and joined: left running, it
  // would end on its own later, a thread nobody joins, when a worker ends.
  static const bool registered = [] {
    // The static makes this run once, even if the manager is released and created again. The
    // handler therefore goes through the global pointer, which is null after a release, and not
    // through this object.
    return std::atexit([] {
      // Set before the watcher is woken, so that it returns without logging or posting.
      g_programEnding = true;
      if (g_pWorkProcessMgr != nullptr) g_pWorkProcessMgr->EndWatcher();
    }) == 0;
  }();
  (void)registered;
  InitializeCriticalSection(&m_lock);
  // Non-blocking, so neither a write to a full counter nor a read of an empty one can stall a
  // thread.
  m_nWatchWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Started last, because the loop uses the lock and the wake descriptor at once.
  m_watcher = std::thread([this] { WatchLoop(); });
}

void CWorkProcessMgr::EndWatcher() {
  // The flag is set before the wake-up, or the loop could wake, see no end and block in poll
  // again. A second call finds nothing to join, so both the exit handler and the destructor can
  // call this.
  m_bWatchEnd = true;
  WakeWatcher();
  if (m_watcher.joinable()) m_watcher.join();
}

CWorkProcessMgr::~CWorkProcessMgr() {
  // The thread must be gone before the descriptors it polls are closed and the lock it takes is
  // deleted.
  EndWatcher();
  if (m_nWatchWake >= 0) close(m_nWatchWake);
  for (const WATCHED& entry : m_listWatched) close(entry.pidfd);
  // The workers outlive the manager; they end by themselves once the client window is gone.
  for (const auto& [key, process] : m_mapWorkerProcess) CloseHandle(process);
  DeleteCriticalSection(&m_lock);
}

void CWorkProcessMgr::WakeWatcher() {
  const uint64_t one = 1;
  if (m_nWatchWake >= 0 && write(m_nWatchWake, &one, sizeof one) < 0) {
    // The counter is full, so the watcher is being woken already.
  }
}

// The caller holds m_lock. If no descriptor can be opened, the worker merely goes unwatched;
// WorkerEnded and the time limits in CheckRestart still notice its end.
void CWorkProcessMgr::Watch(int processKey, HANDLE process) {
  const DWORD pid = GetProcessId(process);
  if (pid == 0) return;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (pidfd < 0) return;
  // Still running once the descriptor is open: it names this worker, not a later holder of its id.
  if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
    close(pidfd);
    return;
  }
  m_listWatched.push_back({processKey, static_cast<int>(pid), pidfd});
  // The loop is blocked on its old set of descriptors, so it has to be woken to include the new
  // one.
  WakeWatcher();
}

void CWorkProcessMgr::WatchLoop() {
  while (!m_bWatchEnd) {
    std::vector<WATCHED> watched;
    {
      CAutoLock lock(&m_lock);
      // A copy, so that the lock is not held while poll waits without limit. Entry i of this copy
      // is entry i + 1 of fds, because the wake descriptor comes first.
      watched = m_listWatched;
    }
    std::vector<pollfd> fds{{m_nWatchWake, POLLIN, 0}};
    for (const WATCHED& entry : watched) fds.push_back({entry.pidfd, POLLIN, 0});
    // An interrupted poll simply starts over with a fresh copy of the list.
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (g_programEnding) return;
    if ((fds[0].revents & POLLIN) != 0) {
      uint64_t count = 0;
      // Reading resets the counter to 0; without it the descriptor would stay readable and the
      // loop would spin.
      if (read(m_nWatchWake, &count, sizeof count) < 0) count = 0;
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      const WATCHED ended = watched[i - 1];
      HWND clientWnd = 0;
      {
        CAutoLock lock(&m_lock);
        // The entry is removed before its descriptor is closed. Once closed, the number can be
        // given to a new worker's descriptor, and removal by number would then hit the wrong
        // entry.
        std::erase_if(m_listWatched, [&](const WATCHED& w) { return w.pidfd == ended.pidfd; });
        clientWnd = m_hClientWnd;
      }
      close(ended.pidfd);
      if (g_programEnding) return;
      // While all workers are being told to quit, their ends are expected and not reported; the
      // entry and descriptor are already released at this point.
      if (m_bQuitting) continue;
      WORKER_LOG(3, "CWorkProcessMgr::WatchLoop", "Process %d (%d) Ended", ended.key, ended.pid);
      // The process id goes along with the key because a successor may already be running under
      // the same key.
      PostMessageA(clientWnd, WM_WORKER_ENDED, static_cast<WPARAM>(ended.key), static_cast<LPARAM>(ended.pid));
    }
  }
}

int CWorkProcessMgr::InitProcess(HWND clientWnd) { return InitProcess(clientWnd, GetProgramFolder()); }

int CWorkProcessMgr::InitProcess(HWND clientWnd, const std::string& programFolder) {
  // The folder and window are stored before the items are read, since ResolvePath and MakeCmdLine
  // use them. If the configuration cannot be loaded, those two have changed but the previous
  // worker list stays.
  CAutoLock lock(&m_lock);
  SplitProgramFolder(programFolder);
  m_hClientWnd = clientWnd;
  // The workers are processes of their own: their registration, heartbeats
  // and stall reports reach the client window only when it admits them.
  AdmitMessages(clientWnd, {WM_PROCESS_IPCWND, WM_PROCESS_HEARTBEAT, WM_PROCESS_DEADLOCK});
  // programFolder must end with a slash: the file name is appended directly, and
  // SplitProgramFolder ignores whatever follows the last slash.
  const std::string path = programFolder + "WorkProcessInfo.xml";
  CMarkup xml;
  if (!xml.Load(path)) {
    WORKER_LOG(2, "CWorkProcessMgr::InitProcess", "InitProcess Fail, config file %s load fail", path.c_str());
    return 0;
  }
  WORKER_LOG(2, "CWorkProcessMgr::InitProcess", "InitProcess Param %s", xml.GetDoc().c_str());
  if (!xml.FindElem("WorkProcessStartInfo")) return 0;
  xml.IntoElem();
  std::vector<WORK_PROCESS_INFO> items;
  ReadItems(xml, items);
  xml.OutOfElem();

  // A worker already known keeps its state, so it is neither started twice
  // nor taken for stopped.
  std::vector<bool> carried(m_listProcess.size(), false);
  for (WORK_PROCESS_INFO& item : items) {
    for (size_t i = 0; i < m_listProcess.size(); ++i) {
      const WORK_PROCESS_INFO& old = m_listProcess[i];
      // Each old entry is carried over once, so two items with the same key and path do not both
      // take over one worker. An item whose path has changed is treated as new.
      if (carried[i] || old.nProcessKey != item.nProcessKey || old.strPath != item.strPath) continue;
      item.nState = old.nState;
      item.dwLastHeartBeat = old.dwLastHeartBeat;
      item.dwStartTick = old.dwStartTick;
      item.nProcessId = old.nProcessId;
      carried[i] = true;
      break;
    }
  }
  m_listProcess = std::move(items);
  // Starts only the entries still marked stopped, which is why the states had to be carried over
  // first.
  AutoStart();
  return 1;
}

bool CWorkProcessMgr::ReadItems(CMarkup& xml, std::vector<WORK_PROCESS_INFO>& out) {
  while (xml.FindElem("WorkProcessItem")) {
    if (xml.GetAttrib("parent") != "MainUI") continue;
    WORK_PROCESS_INFO info;
    xml.IntoElem();
    // Each search continues from the previous element, so the four must appear in this order: Key,
    // StartCheckName, Path, AutoStart. The first one missing ends the reading of the item.
    bool complete = xml.FindElem("Key");
    if (complete) info.nProcessKey = std::atoi(xml.GetData().c_str());
    complete = complete && xml.FindElem("StartCheckName");
    if (complete) info.strStartCheckName = xml.GetData();
    complete = complete && xml.FindElem("Path");
    if (complete) ResolvePath(info.strPath, xml.GetData());
    complete = complete && xml.FindElem("AutoStart");
    if (complete) info.nAutoStart = xml.GetData() == "true" ? 1 : 0;
    // Needed for incomplete items too, or the outer search would continue inside this item instead
    // of at its siblings.
    xml.OutOfElem();
    if (!complete) continue;
    MakeCmdLine(info);
    out.push_back(info);
  }
  return true;
}

// For "/opt/app/" the list becomes "", "opt", "app"; the empty first component stands for the
// root.
void CWorkProcessMgr::SplitProgramFolder(const std::string& programFolder) {
  m_listFolder.clear();
  size_t begin = 0;
  for (size_t slash = programFolder.find('/'); slash != std::string::npos; slash = programFolder.find('/', begin)) {
    m_listFolder.push_back(programFolder.substr(begin, slash - begin));
    begin = slash + 1;
  }
}

// Joins a configured path to the program folder, with backslashes throughout. With the folder "",
// "opt", "app" and the path "../bin/x.exe", one component is dropped and the result is
// "\opt\bin\x.exe".
void CWorkProcessMgr::ResolvePath(std::string& out, const std::string& path) {
  std::string text = path;
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  std::vector<std::string> parts;
  size_t begin = 0;
  for (size_t sep = text.find('\\');; sep = text.find('\\', begin)) {
    parts.push_back(text.substr(begin, sep == std::string::npos ? std::string::npos : sep - begin));
    if (sep == std::string::npos) break;
    begin = sep + 1;
  }
  size_t prefix = 0;
  size_t up = 0;
  // Only leading parts are resolved. Empty ones are skipped as well, so a path that begins with a
  // slash still ends up under the program folder, while a ".." further on is copied as it stands.
  while (prefix < parts.size() && (parts[prefix].empty() || parts[prefix] == "." || parts[prefix] == "..")) {
    if (parts[prefix] == "..") ++up;
    ++prefix;
  }
  // ".." never climbs above the folder's first component (the drive or root).
  size_t keep = m_listFolder.size();
  // With three folder components, one ".." keeps two, and three or more keep one.
  keep = up < keep ? keep - up : (keep > 0 ? 1 : 0);
  out.clear();
  for (size_t i = 0; i < keep; ++i) out += m_listFolder[i] + "\\";
  bool first = true;
  for (size_t i = prefix; i < parts.size(); ++i) {
    if (parts[i] == ".") continue;
    if (!first) out += "\\";
    out += parts[i];
    first = false;
  }
}

// Key 2, name "abc" and window 77 give "CustomCmdLine=1;ProcessKey=2;CheckName=abc_77;MsgHWnd=77".
// ServesWindow looks for the last field in a worker's start line, so the two formats must change
// together, and text that StartProcss appends must not begin with a digit.
void CWorkProcessMgr::MakeCmdLine(WORK_PROCESS_INFO& info) {
  char line[1024];
  const int wnd = static_cast<int>(m_hClientWnd);
  std::snprintf(line, sizeof line, "CustomCmdLine=1;ProcessKey=%d;CheckName=%s_%d;MsgHWnd=%d", info.nProcessKey,
                info.strStartCheckName.c_str(), wnd, wnd);
  info.strCmdLine = line;
}

// Returns the first entry with the key. The pointer leads into m_listProcess, so the caller must
// hold m_lock and drop it before the list is replaced.
WORK_PROCESS_INFO* CWorkProcessMgr::FindEntry(int processKey) {
  for (WORK_PROCESS_INFO& info : m_listProcess) {
    if (info.nProcessKey == processKey) return &info;
  }
  return nullptr;
}

int CWorkProcessMgr::FindProcess(int processKey, WORK_PROCESS_INFO& out) {
  CAutoLock lock(&m_lock);
  const WORK_PROCESS_INFO* info = FindEntry(processKey);
  if (info == nullptr) return 0;
  // A copy, which the caller can go on reading after the lock is released.
  out = *info;
  return 1;
}

// The caller holds m_lock. The old worker is ended before the new one is tried, so after a failed
// start the key has neither, and the entry's state is unchanged.
int CWorkProcessMgr::Launch(WORK_PROCESS_INFO& info, const std::string& parameters, const char* where) {
  // A worker started before for the key never serves it alongside its successor.
  EndWorker(info);
  SHELLEXECUTEINFOA start{};
  start.cbSize = sizeof start;
  // Asks for the process handle, which m_mapWorkerProcess then owns until EndWorker or the
  // destructor closes it.
  start.fMask = SEE_MASK_NOCLOSEPROCESS;
  start.hwnd = m_hClientWnd;
  start.lpVerb = "open";
  start.lpFile = info.strPath.c_str();
  start.lpParameters = parameters.c_str();
  start.nShow = SW_SHOWNORMAL;
  // ShellExecute reports errors as instance values of 32 or less.
  if (!ShellExecuteExA(&start) || start.hInstApp <= 32) return 0;
  if (start.hProcess != 0) {
    m_mapWorkerProcess[info.nProcessKey] = start.hProcess;
    Watch(info.nProcessKey, start.hProcess);
  }
  // A launch after a quit makes the watcher report ended workers again.
  m_bQuitting = false;
  WORKER_LOG(3, where, "Process %s Is Starting with %s", info.strPath.c_str(), info.strCmdLine.c_str());
  // The entry stays in this state until the first heartbeat; CheckRestart measures the start limit
  // from the tick stored next.
  info.nState = WORK_PROCESS_STARTING;
  info.dwStartTick = GetTickCount();
  return 1;
}

bool CWorkProcessMgr::IsOwnWorker(DWORD senderPid) {
  // A sender id of 0 and this process's own id are accepted without a look at the workers.
  if (senderPid == 0 || senderPid == GetCurrentProcessId()) return true;
  CAutoLock lock(&m_lock);
  for (const auto& [key, process] : m_mapWorkerProcess) {
    // A process still running under its handle: its id names no later process.
    if (GetProcessId(process) == senderPid && WaitForSingleObject(process, 0) != WAIT_OBJECT_0) return true;
  }
  return false;
}

bool CWorkProcessMgr::FromOwnWorker(const char* what) {
  const DWORD sender = GetMessageSenderProcessId();
  if (IsOwnWorker(sender)) return true;
  WORKER_LOG(5, "CWorkProcessMgr::FromOwnWorker", "%s from process %u refused: not a worker of this client", what,
             static_cast<unsigned>(sender));
  return false;
}

// Besides coming from a worker, the message must name a window that belongs to its sender, so one
// worker cannot register another's window.
bool CWorkProcessMgr::FromOwnWorker(const char* what, HWND ipcWnd) {
  if (!FromOwnWorker(what)) return false;
  const DWORD sender = GetMessageSenderProcessId();
  if (sender == 0 || sender == GetCurrentProcessId()) return true;
  // If the lookup does not fill this in, it stays 0 and cannot equal the sender, which is nonzero
  // here, so the message is refused.
  DWORD owner = 0;
  GetWindowThreadProcessId(ipcWnd, &owner);
  if (owner == sender) return true;
  WORKER_LOG(5, "CWorkProcessMgr::FromOwnWorker", "%s of process %u names a window of process %u: refused", what,
             static_cast<unsigned>(sender), static_cast<unsigned>(owner));
  return false;
}

bool CWorkProcessMgr::FromOwnWorker(const char* what, int reportedPid) {
  if (!FromOwnWorker(what)) return false;
  const DWORD sender = GetMessageSenderProcessId();
  if (sender == 0 || sender == GetCurrentProcessId() || static_cast<DWORD>(reportedPid) == sender) return true;
  WORKER_LOG(5, "CWorkProcessMgr::FromOwnWorker", "%s of process %u reports process %d: refused", what,
             static_cast<unsigned>(sender), reportedPid);
  return false;
}

// True only for a worker whose handle is held and whose process is over. Without a handle the
// answer is false, and only the time limits apply.
bool CWorkProcessMgr::WorkerEnded(int processKey) {
  auto it = m_mapWorkerProcess.find(processKey);
  return it != m_mapWorkerProcess.end() && WaitForSingleObject(it->second, 0) == WAIT_OBJECT_0;
}

// A held handle decides. Without one, a recorded id is enough, even if that process may be gone;
// EndWorker checks the id again through OpenWorker.
bool CWorkProcessMgr::HasWorker(const WORK_PROCESS_INFO& info) {
  auto it = m_mapWorkerProcess.find(info.nProcessKey);
  if (it != m_mapWorkerProcess.end()) return WaitForSingleObject(it->second, 0) != WAIT_OBJECT_0;
  return info.nProcessId > 0;
}

void CWorkProcessMgr::EndWorker(WORK_PROCESS_INFO& info) {
  HANDLE process = 0;
  auto it = m_mapWorkerProcess.find(info.nProcessKey);
  if (it != m_mapWorkerProcess.end()) {
    // Ownership of the handle moves from the map to this function, so the single CloseHandle at
    // the end serves both branches.
    process = it->second;
    m_mapWorkerProcess.erase(it);
  } else {
    // Known by its heartbeat only: its id is checked to still be a worker.
    process = OpenWorker(info.nProcessId);
  }
  if (process == 0) return;
  if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process, 0);
    if (WaitForSingleObject(process, kEndWaitMs) != WAIT_OBJECT_0) {
      WORKER_LOG(5, "CWorkProcessMgr::EndWorker", "Process %s did not end", info.strPath.c_str());
    }
  }
  // The entry's nProcessId is left alone: OnHeartBeat needs it to find the predecessor's place in
  // the shared table.
  CloseHandle(process);
}

int CWorkProcessMgr::Replace(WORK_PROCESS_INFO& info, const char* why) {
  WORKER_LOG(3, "CWorkProcessMgr::Replace", "Process %s %s, Process will ReStart", info.strPath.c_str(), why);
  const int key = info.nProcessKey;
  // The mark is removed first, so a failed launch does not leave later commands waiting for a
  // worker that will never register. The commands already held are dropped in that case, but kept
  // when the launch succeeds.
  m_setReplacing.erase(key);
  if (!Launch(info, info.strCmdLine, "CWorkProcessMgr::Replace")) {
    m_mapHeldCmd.erase(key);
    return 0;
  }
  m_setReplacing.insert(key);
  return 1;
}

// Returns 1 when the command is queued and 2 when the queue is full; SendCmd passes both on. At
// the limit the new command is dropped, not the oldest.
int CWorkProcessMgr::Hold(int processKey, int cmd, const void* payload, int size) {
  std::vector<HELD_CMD>& held = m_mapHeldCmd[processKey];
  if (held.size() >= kHeldLimit) {
    WORKER_LOG(5, "CWorkProcessMgr::Hold", "Cmd %d to Process %d dropped, %zu waiting", cmd, processKey,
               held.size());
    return 2;
  }
  const char* bytes = static_cast<const char*>(payload);
  // The bytes are copied because the caller's payload need not exist any more when the command is
  // finally sent.
  held.push_back({cmd, size > 0 && bytes != nullptr ? std::vector<char>(bytes, bytes + size) : std::vector<char>()});
  return 1;
}

// Returns 1 even for an unknown key or a failed launch. The extra text applies to this start only:
// Replace uses the stored command line alone.
int CWorkProcessMgr::StartProcss(int processKey, const std::string& extra) {
  CAutoLock lock(&m_lock);
  WORK_PROCESS_INFO* info = FindEntry(processKey);
  if (info != nullptr) Launch(*info, info->strCmdLine + extra, "CWorkProcessMgr::StartProcss");
  return 1;
}

int CWorkProcessMgr::AutoStart() {
  CAutoLock lock(&m_lock);
  for (WORK_PROCESS_INFO& info : m_listProcess) {
    // A successful launch changes the state, so a repeated call does not start a worker twice; one
    // that failed to start is tried again.
    if (info.nAutoStart == 1 && info.nState == WORK_PROCESS_STOPPED) {
      Launch(info, info.strCmdLine, "CWorkProcessMgr::AutoStart");
    }
  }
  return 1;
}

int CWorkProcessMgr::CheckRestart(const WORK_PROCESS_INFO& info) {
  // The differences below are unsigned and survive the tick counter's wrap: a heartbeat at
  // 4294967196 and a present tick of 100 give 200 ms.
  const DWORD now = GetTickCount();
  const char* where = "CWorkProcessMgr::CheckRestart";
  if (info.nState == WORK_PROCESS_STOPPED) {
    WORKER_LOG(3, where, "Process %s Stoped, Process will ReStart", info.strPath.c_str());
    return 1;
  }
  if (info.nState == WORK_PROCESS_RUNNING && now - info.dwLastHeartBeat > kHeartBeatTimeoutMs) {
    WORKER_LOG(3, where, "Process %s HeartBeat TimeOut, Process will ReStart", info.strPath.c_str());
    return 1;
  }
  if (info.nState == WORK_PROCESS_STARTING && now - info.dwStartTick > kStartTimeoutMs) {
    WORKER_LOG(3, where, "Process %s Start TimeOut, Process will ReStart", info.strPath.c_str());
    return 1;
  }
  return 0;
}

// Returns 0 for an unknown key, 1 for a held command, 2 for one lost because no replacement could
// start or the queue is full, and otherwise the sender's own result.
int CWorkProcessMgr::SendCmd(int processKey, int cmd, const void* payload, int size) {
  {
    CAutoLock lock(&m_lock);
    WORK_PROCESS_INFO* info = FindEntry(processKey);
    if (info == nullptr) return 0;
    const bool restart = CheckRestart(*info) != 0;
    // A quit command skips all of this, so no worker is started just to be told to stop.
    if (cmd != WORK_CMD_QUIT) {
      if (m_setReplacing.count(processKey) != 0) {
        // A replacement that itself failed to come up in time is replaced in turn, and the
        // commands already held wait for the next one.
        if (restart && Replace(*info, "Replacement Start TimeOut") == 0) return 2;
        return Hold(processKey, cmd, payload, size);
      }
      const bool wasRunning = info->nState == WORK_PROCESS_RUNNING;
      if (wasRunning && WorkerEnded(processKey)) {
        return Replace(*info, "Ended") ? Hold(processKey, cmd, payload, size) : 2;
      }
      if (wasRunning && restart) return Replace(*info, "Silent") ? Hold(processKey, cmd, payload, size) : 2;
      // A worker that was stopped or never finished starting is launched without the replacing
      // mark, so this command is not held but goes on to the send below.
      if (restart) StartProcss(processKey, "");
    }
  }
  // Sent after the lock is released, so a slow send does not block heartbeats and registrations on
  // other threads.
  return SendToWorker(processKey, cmd, payload, size);
}

int CWorkProcessMgr::SendToWorker(int processKey, int cmd, const void* payload, int size) {
  // The command goes to the window registered last for the key; a worker
  // just started registers its own when it comes up.
  CIPCSender::SendFault fault = CIPCSender::SEND_TAKEN;
  const int result = m_ipcSender.SendCmd(processKey, cmd, payload, size, &fault);
  // Only a timeout or a vanished window leads to a replacement; other results go back to the
  // caller unchanged.
  if (cmd == WORK_CMD_QUIT || (fault != CIPCSender::SEND_TIMED_OUT && fault != CIPCSender::SEND_DEAD_WINDOW)) {
    return result;
  }
  CAutoLock lock(&m_lock);
  WORK_PROCESS_INFO* info = FindEntry(processKey);
  // Looked up afresh because the lock was free during the send: the list may have changed, or
  // another call may already have begun the replacement.
  if (info == nullptr || m_setReplacing.count(processKey) != 0) return result;
  // The window of a worker that was just started again is its predecessor's:
  // the command is lost as before any registration.
  if (fault == CIPCSender::SEND_DEAD_WINDOW && info->nState != WORK_PROCESS_RUNNING) return result;
  if (fault == CIPCSender::SEND_TIMED_OUT) {
    // Ended before it wakes, so the command reported as not sent never runs.
    Replace(*info, "Hung");
    return result;
  }
  // A command aimed at a vanished window can be held for the successor. After a timeout it is
  // reported as failed instead, since the worker may already have received it.
  return Replace(*info, "Window Gone") ? Hold(processKey, cmd, payload, size) : result;
}

int CWorkProcessMgr::OnProcessIPCWnd(int processKey, HWND ipcWnd) {
  std::vector<HELD_CMD> held;
  {
    CAutoLock lock(&m_lock);
    m_ipcSender.SetIPCWnd(processKey, ipcWnd);
    // The mark is removed before the held commands are sent, or SendCmd would put them straight
    // back into the queue.
    if (m_setReplacing.erase(processKey) != 0) {
      held = std::move(m_mapHeldCmd[processKey]);
      m_mapHeldCmd.erase(processKey);
    }
  }
  SendCmd(PLAY_PROCESS_KEY, WORK_CMD_IPC_READY, nullptr, 0);
  for (const HELD_CMD& cmd : held) {
    // Sent in the order they were queued and outside the lock. A command held without bytes goes
    // out as a null payload of size 0.
    SendCmd(processKey, cmd.cmd, cmd.bytes.empty() ? nullptr : cmd.bytes.data(), static_cast<int>(cmd.bytes.size()));
  }
  return 0;
}

int CWorkProcessMgr::OnHeartBeat(int processKey, int workerPid) {
  CAutoLock lock(&m_lock);
  WORK_PROCESS_INFO* info = FindEntry(processKey);
  if (info == nullptr) return 0;
  info->dwLastHeartBeat = GetTickCount();
  // The first heartbeat is what turns a starting worker into a running one.
  info->nState = WORK_PROCESS_RUNNING;
  // Every worker of the client is recorded, a replacement in its predecessor's entry.
  if (info->nProcessId != workerPid) UpdateWorkProcess(workerPid, info->nProcessId);
  // Stored after the table update, which needs the previous id to find the entry to overwrite.
  info->nProcessId = workerPid;
  return 1;
}

int CWorkProcessMgr::RestartProcess(int processKey) {
  CAutoLock lock(&m_lock);
  // Only the workers of this client: other clients' workers are healthy as
  // far as anyone knows. Each one ended is started again, not only the key
  // that reported.
  std::vector<int> keys{processKey};
  for (WORK_PROCESS_INFO& info : m_listProcess) {
    // Of several entries with the same key only the first counts, so no key is restarted twice
    // here.
    if (FindEntry(info.nProcessKey) != &info || !HasWorker(info)) continue;
    EndWorker(info);
    if (info.nProcessKey != processKey) keys.push_back(info.nProcessKey);
  }
  // A second pass, so every worker found has been ended before the first replacement starts.
  for (int key : keys) {
    WORK_PROCESS_INFO* info = FindEntry(key);
    if (info != nullptr) Replace(*info, "Deadlock");
  }
  return 1;
}

int CWorkProcessMgr::QuitAllProcess() {
  // Set before the first quit command, so the watcher does not report the ends that follow.
  m_bQuitting = true;
  std::vector<int> keys;
  {
    CAutoLock lock(&m_lock);
    // The keys are copied so that the commands can be sent without holding the lock.
    for (const WORK_PROCESS_INFO& info : m_listProcess) keys.push_back(info.nProcessKey);
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    SendCmd(keys[i], WORK_CMD_QUIT, nullptr, 0);
    WORKER_LOG(3, "CWorkProcessMgr::QuitAllProcess", "QuitProcess %d Cmd Sended", keys[i]);
    CAutoLock lock(&m_lock);
    // Waiting commands are discarded, so a worker that registers late is not given work after the
    // quit.
    m_setReplacing.erase(keys[i]);
    m_mapHeldCmd.erase(keys[i]);
    // The bound is checked again because InitProcess may have put in a shorter list between the
    // two locks.
    if (i < m_listProcess.size()) m_listProcess[i].nState = WORK_PROCESS_STOPPED;
  }
  return 1;
}

void CWorkProcessMgr::WaitProcessStarted(int milliseconds) {
  // The check comes before each sleep, and the sleeps number one more than this limit: 2000 ms
  // gives a limit of 4 and at most five sleeps, 2500 ms in all. The lock is free during a sleep,
  // so a heartbeat can change the state.
  const int limit = milliseconds / static_cast<int>(kWaitStepMs);
  for (int slept = 0;; ++slept) {
    WORK_PROCESS_INFO info;
    if (!FindProcess(PLAY_PROCESS_KEY, info) || info.nState != WORK_PROCESS_STARTING) return;
    Sleep(kWaitStepMs);
    if (slept >= limit) return;
  }
}

void CWorkProcessMgr::TerminateProcessById(int pid) {
  // Checks the image name only; unlike TerminateClientWorker, it does not ask which client the
  // worker serves.
  HANDLE process = OpenWorker(pid);
  if (process == 0) return;
  TerminateProcess(process, 0);
  CloseHandle(process);
}

// Records the worker in a table shared between client processes, so that a later client can end
// workers whose own client has vanished. One pass over the table clears dead entries and finds the
// place for the new one. A replacedPid of 0 or less means there is no predecessor to overwrite.
void CWorkProcessMgr::UpdateWorkProcess(int workerPid, int replacedPid) {
  if (g_hSharedMutex == 0) {
    g_hSharedMutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, WORK_PROCESS_SHARED_MUTEX);
    if (g_hSharedMutex == 0) g_hSharedMutex = CreateMutexA(nullptr, FALSE, WORK_PROCESS_SHARED_MUTEX);
    if (g_hSharedMutex == 0) return;
  }
  // Other client processes edit the same table, so the mutex is held from here to the end, and
  // each early return below has to release it.
  WaitForSingleObject(g_hSharedMutex, INFINITE);
  if (g_hSharedMapping == 0) {
    g_hSharedMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          WORK_PROCESS_SHARED_BYTES, WORK_PROCESS_SHARED_NAME);
  }
  if (g_hSharedMapping == 0) {
    WORKER_LOG(5, "CWorkProcessMgr::UpdateWorkProcess", "Get MiniUI WorkProcess CreateFileMapping Fail");
    ReleaseMutex(g_hSharedMutex);
    return;
  }
  void* view = MapViewOfFile(g_hSharedMapping, FILE_MAP_ALL_ACCESS, 0, 0, WORK_PROCESS_SHARED_BYTES);
  if (view == nullptr) {
    WORKER_LOG(5, "CWorkProcessMgr::UpdateWorkProcess", "Get MiniUI WorkProcess MapViewOfFile Fail");
    ReleaseMutex(g_hSharedMutex);
    return;
  }
  WORK_PROCESS_SHARED_ENTRY entries[WORK_PROCESS_SHARED_COUNT];
  // The pass works on a local copy, which is written back whole while the mutex is still held.
  std::memcpy(entries, view, sizeof entries);
  const auto self = static_cast<int32_t>(GetCurrentProcessId());
  int freeIndex = -1;
  int ownIndex = -1;
  for (int i = 0; i < WORK_PROCESS_SHARED_COUNT; ++i) {
    WORK_PROCESS_SHARED_ENTRY& entry = entries[i];
    // A negative clientPid marks a free entry.
    if (entry.clientPid >= 0) {
      if (ownIndex < 0 && replacedPid > 0 && entry.clientPid == self && entry.clientWnd == m_hClientWnd &&
          entry.workerPid == replacedPid) {
        ownIndex = i;
      }
      // An entry whose client window still exists is left alone. Otherwise its worker is ended and
      // the entry reset, and it then counts as free: with entry 0 live, 1 dead and 2 free, the new
      // worker goes into 1.
      if (IsWindow(entry.clientWnd)) continue;
      TerminateClientWorker(entry.workerPid, entry.clientWnd);
      entry = WORK_PROCESS_SHARED_ENTRY();
    }
    if (freeIndex < 0) freeIndex = i;
  }
  // The predecessor's entry is preferred over a free one, so a replacement does not take up a
  // second place.
  if (ownIndex >= 0) freeIndex = ownIndex;
  // In a full table the worker goes unrecorded, but the entries cleared above are still written
  // back.
  if (freeIndex >= 0) {
    entries[freeIndex].clientPid = self;
    entries[freeIndex].clientWnd = m_hClientWnd;
    entries[freeIndex].workerPid = workerPid;
    entries[freeIndex].reserved = 0;
  }
  std::memcpy(view, entries, sizeof entries);
  UnmapViewOfFile(view);
  ReleaseMutex(g_hSharedMutex);
}
