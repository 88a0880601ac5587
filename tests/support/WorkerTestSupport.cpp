/*
 * Runs the client's half of the worker channel inside a test process. WorkerClient prepares a
 * program folder and a window; messages reach WndProc on the thread that pumps, which records them
 * and passes registrations and heartbeats on to the process manager singleton. Nothing is recorded
 * unless that thread handles messages, so waits go through PumpUntil. WorkerFixture builds a new
 * client for each test and drops it afterwards, while free functions freeze a process, start
 * helper programs and read the shared table.
 */
#include "WorkerTestSupport.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TestSandbox.h"
#include "common/AdmitMessages.h"
#include "core/WorkProcessMgr.h"
#include "ipc/IPCMessages.h"
#include "protocol/WorkResultMsg.h"
#include "winapi/TestClock.h"

extern char** environ;

namespace fs = std::filesystem;

const fs::path& TestRoot() {
  // The worker logs beside the windows and named objects of the process.
  static const bool logs = [] {
    // A static's initializer runs once per process, at the first call, so later calls just return
    // the path.
    if (!ProcessSandbox().empty()) SandboxLogs(ProcessSandbox() / "logs");
    return true;
  }();
  (void)logs;
  return ProcessSandbox();
}

WorkerClient::WorkerClient(const fs::path& folder) : folder_(folder) {
  // Called for its effect: the log folder has to be set before this client starts a worker.
  TestRoot();
  fs::create_directories(folder_ / "Vellicor");
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "Vellicor";
  std::error_code ec;
  // The link may be there already from an earlier client in the same folder. With ec that is no
  // exception, and the old link stays in use.
  fs::create_symlink(program, folder_ / "Vellicor" / "Vellicor", ec);
  WNDCLASSA wc{};
  wc.lpfnWndProc = WndProc;
  wc.lpszClassName = "WorkerTestClient";
  RegisterClassA(&wc);
  // The object's address travels as the creation parameter. WndProc stores it at WM_NCCREATE,
  // which comes before CreateWindowExA returns, so messages sent later during creation find their
  // client too.
  hwnd_ = CreateWindowExA(0, "WorkerTestClient", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, this);
  // The window stands in for the client's result windows too.
  AdmitMessages(hwnd_, {WM_PLAY_RECORD_QUERY_RESULT, WM_PLAYBACK_TIME, WM_PLAY_CELL_REDRAW, WM_PLAY_START_RESULT,
                        WM_INSTANT_PLAYBACK_PROGRESS, WM_DOWNLOAD_PROGRESS, WM_PLAYBACK_FILE_LENGTH, WM_VIDEO_SIZE,
                        WM_DOWNLOAD_TOOL_RESULT, WM_PLAY_BAR_STATE, WM_PLAYBACK_ACTIVE_TYPE, WM_PLAY_CELL_FLAG,
                        WM_PLAYBACK_END});
}

WorkerClient::~WorkerClient() {
  DestroyWnd();
  CWorkProcessMgr::ReleaseInstance();
  // Workers quit at their next heartbeat once the client window is gone;
  // one that is held or silent is ended here.
  for (int pid : workerPids) {
    if (!WaitProcessGone(pid, 4000)) CWorkProcessMgr::GetInstance()->TerminateProcessById(pid);
  }
  // The loop may have asked for the instance again, so it is released a second time and the next
  // test starts without it.
  CWorkProcessMgr::ReleaseInstance();
}

void WorkerClient::DestroyWnd() {
  if (hwnd_ != 0) DestroyWindow(hwnd_);
  // Zeroed so that the destructor does nothing here when a test has already destroyed the window
  // to play a vanished client.
  hwnd_ = 0;
}

void WorkerClient::WriteTable(const std::string& items) {
  std::ofstream(folder_ / "WorkProcessInfo.xml") << "<WorkProcessStartInfo>" << items << "</WorkProcessStartInfo>";
}

void WorkerClient::WriteSnapConfig(const std::string& pictureFolder, const std::string& recordFolder) {
  std::ofstream(folder_ / "KavrelConfig.xml") << "<KavrelConfig><SnapConfig><PicPath>" << pictureFolder
                                               << "</PicPath><RecPath>" << recordFolder
                                               << "</RecPath></SnapConfig></KavrelConfig>";
}

std::string WorkerClient::Item(int key, bool autoStart) {
  return "<WorkProcessItem parent=\"MainUI\"><Key>" + std::to_string(key) +
         "</Key><StartCheckName>Vellicor</StartCheckName><Path>Vellicor/Vellicor.exe</Path><AutoStart>" +
         (autoStart ? "true" : "false") + "</AutoStart></WorkProcessItem>";
}

LRESULT WorkerClient::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<WorkerClient*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // Both ends matter: 2000 and 2099 reach Handle, 2100 goes to the default procedure. A message
  // that comes before the pointer is stored finds self null and goes there too.
  if (self != nullptr && msg >= 2000 && msg < 2100) return self->Handle(msg, wParam, lParam);
  if (self != nullptr && msg == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The sender's buffer is good only while the message is handled, so the bytes are copied. The
    // length comes from cbData, which keeps zero bytes inside the data.
    const ReceivedCopyData got{data->dwData, std::string(static_cast<const char*>(data->lpData), data->cbData)};
    self->copyData.push_back(got);
    // A copy of both: the handler may pump messages that add to copyData or
    // replace the handler.
    const auto handler = self->onCopyData;
    if (handler) handler(got);
    return 1;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT WorkerClient::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  CWorkProcessMgr* mgr = CWorkProcessMgr::GetInstance();
  switch (msg) {
    case WM_PROCESS_IPCWND:
      registeredKeys.push_back(static_cast<int>(wParam));
      return mgr->OnProcessIPCWnd(static_cast<int>(wParam), static_cast<HWND>(lParam));
    case WM_PROCESS_HEARTBEAT: {
      const int pid = static_cast<int>(lParam);
      // Just the last id is compared, so a run of beats from one worker is kept once. Beats from
      // 10, 10, 11, 10 leave 10, 11, 10: with two workers alive an id can appear repeatedly.
      if (workerPids.empty() || workerPids.back() != pid) workerPids.push_back(pid);
      mgr->OnHeartBeat(static_cast<int>(wParam), pid);
      return 0;
    }
    case WM_PROCESS_DEADLOCK:
      ++deadlocks;
      // The manager is left alone unless the test asks for the restart, so a test can also count
      // deadlock reports from a worker that stays stuck.
      if (restartOnDeadlock) mgr->RestartProcess(static_cast<int>(wParam));
      return 0;
    default:
      msgs.push_back({msg, wParam, lParam});
      return 0;
  }
}

bool WorkerClient::PumpUntil(const std::function<bool()>& done, DWORD limitMs) {
  // Elapsed time, not loop passes: on a busy machine each pass takes far
  // longer than its sleep.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  // The queue is emptied before done() is asked, so the condition sees all that has arrived. The
  // body runs at least once, even with a limit of 0.
  do {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (done()) return true;
    Sleep(2);
  } while (std::chrono::steady_clock::now() < end);
  // One last look after the deadline: messages that came during the final sleep still count.
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  return done();
}

bool WorkerClient::HasMsg(UINT msg, WPARAM wParam) const {
  for (const ReceivedMsg& m : msgs) {
    if (m.msg == msg && m.wParam == wParam) return true;
  }
  return false;
}

// The pointer leads into msgs. Pumping again may add a message and move the vector's storage, so
// use the result before the next PumpUntil.
const ReceivedMsg* WorkerClient::FindMsg(UINT msg) const {
  for (const ReceivedMsg& m : msgs) {
    if (m.msg == msg) return &m;
  }
  return nullptr;
}

// Finds the earliest match, and like FindMsg its pointer holds only until copyData next grows.
const ReceivedCopyData* WorkerClient::FindCopyData(ULONG_PTR id) const {
  for (const ReceivedCopyData& c : copyData) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

bool WaitProcessGone(int pid, DWORD limitMs) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // A process that cannot be opened counts as gone, which covers one that ended before the call.
  if (process == 0) return true;
  const bool gone = WaitForSingleObject(process, limitMs) == WAIT_OBJECT_0;
  CloseHandle(process);
  return gone;
}

std::string ReadWorkerLog() {
  std::ifstream in(TestRoot() / "logs" / "Vellicor.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

// True when every thread of the process is stopped (and it has threads).
bool AllThreadsStopped(int pid) {
  std::error_code ec;
  bool any = false;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The state follows the command name, which may hold spaces and brackets.
    const size_t close = stat.rfind(')');
    // The last bracket ends the name: in "12 (a) b) T 1" the search finds the one after b, and two
    // characters on stands the state, T. A line too short for that counts as not stopped.
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    const char state = stat[close + 2];
    // Linux shows T for a thread stopped by a signal and t for one stopped by a tracer.
    if (state != 'T' && state != 't') return false;
    any = true;
  }
  // Without `any`, a process whose task folder lists nothing would pass as stopped.
  return any && !ec;
}

// The whole-file and record locks the process holds, from the lock lines of
// each of its open files. Those of an open file description are left out.
// (The machine's list in /proc/locks is read in pieces while other processes
// change it, and may miss a line.)
std::vector<std::string> HeldFileLocks(int pid) {
  const fs::path fdinfo = "/proc/" + std::to_string(pid) + "/fdinfo";
  std::vector<std::string> held;
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(fdinfo, ec)) {
    std::ifstream in(file.path());
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string label, id, type;
      words >> label >> id >> type;
      // A line such as "lock: 1: FLOCK ADVISORY WRITE" splits into the label, the number and the
      // type. Locks of an open file description carry the type OFDLCK and fail this test.
      if (label == "lock:" && (type == "FLOCK" || type == "POSIX")) held.push_back(line);
    }
  }
  // Unread, the files may hold anything.
  if (ec) held.push_back(fdinfo.string() + ": " + ec.message());
  return held;
}

}  // namespace

::testing::AssertionResult HoldProcess(int pid, DWORD limitMs) {
  // One deadline serves all rounds and the waits inside them. The process is left stopped on
  // success alone; the later failures send SIGCONT first. After success the caller has to continue
  // or end it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  std::vector<std::string> held;
  for (;;) {
    if (kill(pid, SIGSTOP) != 0) {
      return ::testing::AssertionFailure() << "process " << pid << " cannot be stopped: " << std::strerror(errno);
    }
    while (!AllThreadsStopped(pid) && std::chrono::steady_clock::now() < end) Sleep(1);
    if (!AllThreadsStopped(pid)) {
      kill(pid, SIGCONT);
      return ::testing::AssertionFailure() << "process " << pid << " had threads still running " << limitMs
                                           << " ms after SIGSTOP";
    }
    // Read only once all threads stand still, since a running thread could take a lock just after
    // the look.
    held = HeldFileLocks(pid);
    if (held.empty()) return ::testing::AssertionSuccess();
    // Caught inside a locked call: let it finish the call and try again.
    kill(pid, SIGCONT);
    if (std::chrono::steady_clock::now() >= end) break;
    Sleep(1);
  }
  std::string lines;
  for (const std::string& line : held) lines += "\n  " + line;
  return ::testing::AssertionFailure() << "process " << pid << " held a file lock each time it was stopped for "
                                       << limitMs << " ms; the last time:" << lines;
}

pid_t StartHelper(const std::string& name, const std::vector<std::string>& args, std::string* firstLine) {
  firstLine->clear();
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
  // The array borrows the characters of `program` and `args`, which outlive the spawn call. The
  // casts are there because posix_spawn takes non-const pointers, and the list has to end with a
  // null.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the read. While it stayed open, a helper that ended
  // without printing would leave fgets waiting forever instead of meeting the end of the pipe.
  close(fds[1]);
  FILE* out = fdopen(fds[0], "r");
  char line[256];
  // At most 255 characters are taken; a longer first line is cut there. The read has no time
  // limit, so the helper must print a line or end.
  if (pid > 0 && std::fgets(line, sizeof line, out) != nullptr) {
    *firstLine = line;
    if (!firstLine->empty() && firstLine->back() == '\n') firstLine->pop_back();
  }
  std::fclose(out);
  // The helper may still be running, and the caller has to reap it, as OtherClient::Kill does.
  return pid;
}

OtherClient::OtherClient(const std::string& folder) {
  std::string ready;
  pid_ = StartHelper("vellicor_test_client", {folder}, &ready);
  EXPECT_GT(pid_, 0);
  // For "ready 77 1234" the window is 77 and the worker 1234, and sscanf reports 2 fields.
  // Anything less fails the test but leaves the object usable for Kill.
  EXPECT_EQ(std::sscanf(ready.c_str(), "ready %u %d", &hwnd_, &workerPid_), 2) << "the helper printed " << ready;
}

void OtherClient::Kill() {
  // The guard matters for more than repeated calls: kill with -1 would signal every process this
  // user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Reaped so that no zombie keeps the id in use.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::vector<WORK_PROCESS_SHARED_ENTRY> ReadSharedTable() {
  std::vector<WORK_PROCESS_SHARED_ENTRY> entries(WORK_PROCESS_SHARED_COUNT);
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, WORK_PROCESS_SHARED_NAME);
  if (mapping == 0) return {};
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, WORK_PROCESS_SHARED_BYTES);
  // Copied out so that the result outlives the mapping. WORK_PROCESS_SHARED_BYTES must not exceed
  // the size of the entries allocated above.
  std::memcpy(entries.data(), view, WORK_PROCESS_SHARED_BYTES);
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return entries;
}

void WorkerFixture::SetUp() {
  for (const char* name :
       {"VELLICOR_TEST_ERROR", "VELLICOR_TEST_STALL", "VELLICOR_TEST_SILENT_MS", "VELLICOR_TEST_CLOCK_RATE"}) {
    // Programs started from here inherit the environment, so a setting left by an earlier test
    // would reach this test's workers.
    unsetenv(name);
  }
  // The channel's tests need no platform: the cells show the test picture.
  setenv("VELLICOR_TEST_PICTURE", "1", 1);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  client_ = std::make_unique<WorkerClient>(TestRoot() / info->name() / "Client");
}

void WorkerFixture::TearDown() {
  TestClock_Disable();
  client_.reset();
}

CWorkProcessMgr& WorkerFixture::Mgr() { return *CWorkProcessMgr::GetInstance(); }

void WorkerFixture::StartWorker() {
  client_->WriteTable(WorkerClient::Item(1, true));
  ASSERT_EQ(Mgr().InitProcess(client_->Wnd(), client_->Folder()), 1);
  // Both signs arrive as messages to the client window, so this thread has to pump for them. A
  // failed ASSERT returns from this function alone; the test goes on unless it checks for a fatal
  // failure.
  ASSERT_TRUE(client_->PumpUntil([&] { return !client_->registeredKeys.empty() && !client_->workerPids.empty(); }));
}

WORK_PROCESS_INFO WorkerFixture::Entry(int key) {
  WORK_PROCESS_INFO info;
  Mgr().FindProcess(key, info);
  return info;
}
