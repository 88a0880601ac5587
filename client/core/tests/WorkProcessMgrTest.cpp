// The worker-process manager within one process: reading the worker table,
// paths and start lines, the restart rules on the test clock, and the table
// shared between client processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestSandbox.h"
#include "protocol/WorkCmd.h"
#include "core/MainUIMessages.h"
#include "core/WorkProcessMgr.h"
#include "ipc/IPCMessages.h"
#include "ipc/IPCRecv.h"
#include "protocol/WorkProcessSharedEntry.h"
#include "winapi/TestClock.h"
#include "winapi/windows.h"

namespace fs = std::filesystem;

namespace {

// Windows and named objects of this test process are its own.
const fs::path& g_root = ProcessSandbox();

// Resolved paths use "\\", which the window layer reads as "/".
std::string Backslashed(const fs::path& path) {
  std::string text = path.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

// Each test's SetUp calls this again, so the class name is registered repeatedly in one process.
// The result of the registration is not looked at; the window creation only needs the name to be
// known by then.
HWND MakePlainWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "WpmTestWnd";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "WpmTestWnd", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

class WorkProcessMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter goes up before the name is built, so the first test works in client1, the next
    // in client2. A table written by one test can therefore not be read by another.
    folder_ = g_root / ("client" + std::to_string(++count_));
    fs::create_directories(folder_);
    // A program that starts and ends at once stands for a worker that never beats.
    fs::create_directories(folder_ / "w");
    // create_symlink throws when the link already exists, so this relies on the folder being new.
    fs::create_symlink("/bin/true", folder_ / "w" / "true");
    clientWnd_ = MakePlainWindow();
  }
  // The clock goes back to real time first. Releasing the manager then drops its worker table, so
  // the next test's GetInstance starts without entries, which the tests of missing tables depend
  // on. The window goes last because the manager was given its handle.
  void TearDown() override {
    TestClock_Disable();
    CWorkProcessMgr::ReleaseInstance();
    DestroyWindow(clientWnd_);
  }
  // The closing "/" is part of the form in which these tests hand over a program folder.
  std::string Folder() const { return folder_.string() + "/"; }
  // The stream is a temporary that closes at the end of the statement, so the whole table is on
  // disk before InitProcess reads it. A second call in one test replaces the table.
  void WriteTable(const std::string& items) {
    std::ofstream(folder_ / "WorkProcessInfo.xml") << "<WorkProcessStartInfo>" << items << "</WorkProcessStartInfo>";
  }
  // A null path leaves the Path element out altogether, which is how an incomplete item is made.
  // The texts go in unescaped, so they must not hold XML markup.
  static std::string Item(const char* parent, const char* key, const char* path, const char* autoStart,
                          const char* name = "Vellicor") {
    std::string item = std::string("<WorkProcessItem parent=\"") + parent + "\"><Key>" + key + "</Key>";
    item += std::string("<StartCheckName>") + name + "</StartCheckName>";
    if (path != nullptr) item += std::string("<Path>") + path + "</Path>";
    return item + "<AutoStart>" + autoStart + "</AutoStart></WorkProcessItem>";
  }
  CWorkProcessMgr& Mgr() { return *CWorkProcessMgr::GetInstance(); }

  // Static because gtest builds a new fixture object for every test; an ordinary member would
  // start at 0 each time and all tests would share client1.
  static int count_;
  fs::path folder_;
  HWND clientWnd_ = 0;
};
int WorkProcessMgrTest::count_ = 0;

TEST_F(WorkProcessMgrTest, ResolvesPathsAgainstTheProgramFolder) {
  struct Case {
    const char* folder;
    const char* path;
    const char* resolved;
  } cases[] = {
      {"C:/Apps/Client/", "Vellicor/Vellicor.exe", "C:\\Apps\\Client\\Vellicor\\Vellicor.exe"},
      {"C:/Apps/Client/", "../Vellicor/Vellicor.exe", "C:\\Apps\\Vellicor\\Vellicor.exe"},
      {"C:/Apps/Client/", "./a/./b.exe", "C:\\Apps\\Client\\a\\b.exe"},
      {"C:/A/B/C/", "..\\..\\W\\w.exe", "C:\\A\\W\\w.exe"},
      {"C:/A/", "../../../w.exe", "C:\\w.exe"},  // never above the drive
      {"/opt/kavrel/", "Vellicor/Vellicor.exe", "\\opt\\kavrel\\Vellicor\\Vellicor.exe"},
  };
  for (const Case& c : cases) {
    // One manager serves all cases, so the folder has to be set before each path is resolved. For
    // "C:/A/B/C/" and "..\..\W\w.exe" the two steps up drop C and B, and W\w.exe is added to C:\A.
    Mgr().SplitProgramFolder(c.folder);
    std::string out;
    Mgr().ResolvePath(out, c.path);
    EXPECT_EQ(out, c.resolved) << c.folder << " + " << c.path;
  }
}

TEST_F(WorkProcessMgrTest, ReadsOnlyCompleteClientItemsAndBuildsTheirStartLines) {
  // The five items cover one rule each: the parent name is matched with its case, so key 5 is left
  // out; key 2 lacks a path; key 1 comes twice and the first item wins, as the path check below
  // shows; key 3 has a check name of its own.
  WriteTable(Item("mainui", "5", "x.exe", "true") + Item("MainUI", "2", nullptr, "false") +
             Item("MainUI", "1", "Vellicor/Vellicor.exe", "TRUE") + Item("MainUI", "1", "other.exe", "false") +
             Item("MainUI", "3", "c.exe", "false", "Check"));
  EXPECT_EQ(Mgr().InitProcess(clientWnd_, Folder()), 1);
  WORK_PROCESS_INFO info;
  EXPECT_EQ(Mgr().FindProcess(5, info), 0);
  EXPECT_EQ(Mgr().FindProcess(2, info), 0);  // no Path: skipped
  ASSERT_EQ(Mgr().FindProcess(1, info), 1);
  EXPECT_EQ(info.strPath, Backslashed(folder_ / "Vellicor/Vellicor.exe"));
  EXPECT_EQ(info.nAutoStart, 0);  // only "true" starts by itself
  EXPECT_EQ(info.nState, WORK_PROCESS_STOPPED);
  EXPECT_EQ(info.nProcessId, -1);
  // The window handle appears in the start line as a decimal number, twice: handle 42 gives
  // CheckName=Vellicor_42 and MsgHWnd=42.
  const int wnd = static_cast<int>(clientWnd_);
  EXPECT_EQ(info.strCmdLine, "CustomCmdLine=1;ProcessKey=1;CheckName=Vellicor_" + std::to_string(wnd) +
                                 ";MsgHWnd=" + std::to_string(wnd));
  ASSERT_EQ(Mgr().FindProcess(3, info), 1);
  EXPECT_NE(info.strCmdLine.find("CheckName=Check_"), std::string::npos);
}

TEST_F(WorkProcessMgrTest, WithoutAReadableFileNothingIsPlayed) {
  EXPECT_EQ(Mgr().InitProcess(clientWnd_, Folder()), 0);
  // Well-formed XML with a different root element counts as no table, just like the missing file
  // before it.
  std::ofstream(folder_ / "WorkProcessInfo.xml") << "<Other/>";
  EXPECT_EQ(Mgr().InitProcess(clientWnd_, Folder()), 0);
  EXPECT_EQ(Mgr().SendCmd(1, 29, nullptr, 0), 0);
}

TEST_F(WorkProcessMgrTest, RestartRulesFollowTheTickCount) {
  WriteTable(Item("MainUI", "1", "w/true", "false"));
  ASSERT_EQ(Mgr().InitProcess(clientWnd_, Folder()), 1);
  WORK_PROCESS_INFO info;
  // FindProcess fills the caller's record, so the test fetches it again after each change before
  // looking at the state.
  Mgr().FindProcess(1, info);
  EXPECT_EQ(Mgr().CheckRestart(info), 1);  // stopped

  // This is 4096 ticks before the 32-bit count wraps. Advancing by 5000 brings the clock to 904,
  // yet the unsigned difference to the heartbeat is still 5000, the last age that counts as alive;
  // 5001 asks for a restart.
  TestClock_Enable(0xFFFFF000u);
  EXPECT_EQ(Mgr().OnHeartBeat(1, 4242), 1);
  // A heartbeat for a key that is not in the table is refused.
  EXPECT_EQ(Mgr().OnHeartBeat(7, 4242), 0);
  Mgr().FindProcess(1, info);
  EXPECT_EQ(info.nState, WORK_PROCESS_RUNNING);
  EXPECT_EQ(info.nProcessId, 4242);
  TestClock_Advance(5000);  // across the wrap of the tick count
  EXPECT_EQ(Mgr().CheckRestart(info), 0);
  TestClock_Advance(1);
  EXPECT_EQ(Mgr().CheckRestart(info), 1);

  // A start that never beats.
  Mgr().StartProcss(1, "");
  Mgr().FindProcess(1, info);
  EXPECT_EQ(info.nState, WORK_PROCESS_STARTING);
  // A starting worker gets 20000 ticks to send its first heartbeat, the limit included; one tick
  // more and it may be started again.
  TestClock_Advance(20000);
  EXPECT_EQ(Mgr().CheckRestart(info), 0);
  TestClock_Advance(1);
  EXPECT_EQ(Mgr().CheckRestart(info), 1);
}

TEST_F(WorkProcessMgrTest, CommandsStartAStoppedWorkerButQuitNever) {
  WriteTable(Item("MainUI", "1", "w/true", "false"));
  ASSERT_EQ(Mgr().InitProcess(clientWnd_, Folder()), 1);
  TestClock_Enable(1000);
  WORK_PROCESS_INFO info;
  // Command 0 returns the same 2 as command 29 below, so only the state read afterwards tells that
  // no start took place.
  EXPECT_EQ(Mgr().SendCmd(1, 0, nullptr, 0), 2);  // no window registered
  Mgr().FindProcess(1, info);
  EXPECT_EQ(info.nState, WORK_PROCESS_STOPPED);
  EXPECT_EQ(Mgr().SendCmd(1, 29, nullptr, 0), 2);
  Mgr().FindProcess(1, info);
  EXPECT_EQ(info.nState, WORK_PROCESS_STARTING);
  EXPECT_EQ(info.dwStartTick, 1000u);
  // Not again while it may still come up.
  TestClock_Advance(20000);
  // The clock stands at 21000, so the start is exactly 20000 ticks old and still within its limit;
  // the start tick must stay at 1000. One tick later the same command starts the worker anew and
  // records 21001.
  Mgr().SendCmd(1, 29, nullptr, 0);
  Mgr().FindProcess(1, info);
  EXPECT_EQ(info.dwStartTick, 1000u);
  TestClock_Advance(1);
  Mgr().SendCmd(1, 29, nullptr, 0);
  Mgr().FindProcess(1, info);
  EXPECT_EQ(info.dwStartTick, 21001u);
  EXPECT_EQ(Mgr().SendCmd(9, 29, nullptr, 0), 0);
}

TEST_F(WorkProcessMgrTest, AutoStartEntriesStartOnceAcrossARepeatedInit) {
  WriteTable(Item("MainUI", "1", "w/true", "true") + Item("MainUI", "1", "w/true", "true") +
             Item("MainUI", "2", "missing/none", "true"));
  TestClock_Enable(500);
  // Init still reports success although the program of key 2 does not exist; one entry's failed
  // start does not spoil the table.
  ASSERT_EQ(Mgr().InitProcess(clientWnd_, Folder()), 1);
  WORK_PROCESS_INFO info;
  Mgr().FindProcess(1, info);
  EXPECT_EQ(info.nState, WORK_PROCESS_STARTING);
  Mgr().FindProcess(2, info);
  EXPECT_EQ(info.nState, WORK_PROCESS_STOPPED);  // a failed start changes nothing
  // The heartbeat gives key 1 a running state and a process id, so the second init has something
  // to lose if it rebuilt or restarted the entry.
  Mgr().OnHeartBeat(1, 777);
  TestClock_Advance(100);
  ASSERT_EQ(Mgr().InitProcess(clientWnd_, Folder()), 1);
  Mgr().FindProcess(1, info);
  EXPECT_EQ(info.nState, WORK_PROCESS_RUNNING);
  EXPECT_EQ(info.nProcessId, 777);
  EXPECT_EQ(info.strPath, Backslashed(folder_ / "w/true"));  // resolved against the folder once
}

class SharedTable {
 public:
  SharedTable() {
    // INVALID_HANDLE_VALUE asks for shared memory without a file behind it. Creating a mapping
    // under a name in use opens the existing one, so this view and the manager's show the same
    // bytes whichever side comes first.
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, WORK_PROCESS_SHARED_BYTES,
                                  WORK_PROCESS_SHARED_NAME);
    view_ = static_cast<WORK_PROCESS_SHARED_ENTRY*>(
        MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, WORK_PROCESS_SHARED_BYTES));
  }
  ~SharedTable() {
    UnmapViewOfFile(view_);
    CloseHandle(mapping_);
  }
  WORK_PROCESS_SHARED_ENTRY& operator[](int i) { return view_[i]; }

 private:
  HANDLE mapping_;
  WORK_PROCESS_SHARED_ENTRY* view_;
};

TEST_F(WorkProcessMgrTest, TheFirstHeartbeatRecordsTheClientInTheSharedTable) {
  WriteTable(Item("MainUI", "1", "w/true", "false"));
  ASSERT_EQ(Mgr().InitProcess(clientWnd_, Folder()), 1);
  SharedTable table;  // all zero: every entry fails the window test
  // The process id is made up; it is the live window that keeps this entry from being cleared.
  table[3] = {1234, static_cast<uint32_t>(clientWnd_), -1, 0};  // a live client
  Mgr().OnHeartBeat(1, 555);
  const auto self = static_cast<int32_t>(getpid());
  EXPECT_EQ(table[0].clientPid, self);
  EXPECT_EQ(table[0].clientWnd, clientWnd_);
  EXPECT_EQ(table[0].workerPid, 555);
  // The heartbeat also sweeps the table: entries without a live window get -1 in both process ids,
  // which marks them as free.
  for (int i = 1; i < WORK_PROCESS_SHARED_COUNT; ++i) {
    if (i == 3) continue;
    EXPECT_EQ(table[i].clientPid, -1) << i;
    EXPECT_EQ(table[i].workerPid, -1) << i;
  }
  EXPECT_EQ(table[3].clientPid, 1234);
  // A restarted worker takes its predecessor's entry; later heartbeats change nothing.
  Mgr().OnHeartBeat(1, 556);
  Mgr().OnHeartBeat(1, 556);
  EXPECT_EQ(table[0].workerPid, 556);
  EXPECT_EQ(table[1].clientPid, -1);
  WORK_PROCESS_INFO info;
  Mgr().FindProcess(1, info);
  EXPECT_EQ(info.nProcessId, 556);
}

TEST_F(WorkProcessMgrTest, AFullSharedTableRecordsNothing) {
  WriteTable(Item("MainUI", "1", "w/true", "false"));
  ASSERT_EQ(Mgr().InitProcess(clientWnd_, Folder()), 1);
  SharedTable table;
  // A live window in each entry means that none can be cleared and reused, so the heartbeat finds
  // no place to write.
  for (int i = 0; i < WORK_PROCESS_SHARED_COUNT; ++i) table[i] = {1000 + i, static_cast<uint32_t>(clientWnd_), -1, 0};
  Mgr().OnHeartBeat(1, 555);
  for (int i = 0; i < WORK_PROCESS_SHARED_COUNT; ++i) EXPECT_EQ(table[i].clientPid, 1000 + i);
}

// A worker's receiving end on a thread of this process, registered as key 1.
class PlayWorker : public IPCRecv {
 public:
  int OnRecvCmd(int cmd, const void*, int, void*) override {
    received.push_back(cmd);
    return 0;
  }
  std::vector<int> received;  // read after the worker has ended
};

HWND g_registered = 0;
// Plays the client's part of the registration: wParam carries the worker's key and lParam its
// receiving window. The manager's answer is returned as the message result.
LRESULT RegisterProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PROCESS_IPCWND) {
    g_registered = static_cast<HWND>(l);
    return CWorkProcessMgr::GetInstance()->OnProcessIPCWnd(static_cast<int>(w), g_registered);
  }
  return DefWindowProcA(hwnd, msg, w, l);
}

TEST_F(WorkProcessMgrTest, ARegistrationOfAnyKeyTellsThePlayWorker) {
  WriteTable(Item("MainUI", "1", "w/true", "false") + Item("MainUI", "2", "w/true", "false"));
  WNDCLASSA wc{};
  wc.lpfnWndProc = RegisterProc;
  wc.lpszClassName = "WpmRegisterWnd";
  RegisterClassA(&wc);
  HWND client = CreateWindowExA(0, "WpmRegisterWnd", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_EQ(Mgr().InitProcess(client, Folder()), 1);
  PlayWorker worker;
  // The worker registers with the client window under key 1 and keeps receiving until the quit
  // command, so it needs a thread of its own while this one serves the window.
  std::thread thread([&] { worker.StartIPCRecv(client, 1, nullptr); });
  // The registration arrives as a message, so this thread has to pump or it would never be
  // handled. The bounded number of rounds turns a missing registration into a failed check instead
  // of a hang.
  for (int i = 0; i < 5000 && g_registered == 0; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(1);
  }
  ASSERT_NE(g_registered, 0u);
  // Key 2 comes up (its window here is any live window): key 1 hears of it.
  EXPECT_EQ(Mgr().OnProcessIPCWnd(2, clientWnd_), 0);
  // A result of 1 stands for a command handed to a registered window, where a worker without one
  // gives 2.
  EXPECT_EQ(Mgr().SendCmd(1, WORK_CMD_QUIT, nullptr, 0), 1);
  // The join must come before the list is read, as the worker thread fills it without a lock. The
  // first ready command stems from key 1's own registration, the second from key 2's; quit ends
  // the loop without being recorded.
  thread.join();
  EXPECT_EQ(worker.received, (std::vector<int>{WORK_CMD_IPC_READY, WORK_CMD_IPC_READY}));
  DestroyWindow(client);
}

TEST_F(WorkProcessMgrTest, WaitingForTheStartEndsWithoutAStartingPlayWorker) {
  Mgr().WaitProcessStarted(10000);  // no table: returns at once
  WriteTable(Item("MainUI", "1", "w/true", "false"));
  ASSERT_EQ(Mgr().InitProcess(clientWnd_, Folder()), 1);
  Mgr().WaitProcessStarted(10000);  // stopped
  Mgr().StartProcss(1, "");
  Mgr().WaitProcessStarted(0);  // starting: one sleep of 500 ms at most
  WORK_PROCESS_INFO info;
  // The program behind w/true sends no heartbeat, so the wait runs out and must leave the state as
  // it was.
  Mgr().FindProcess(1, info);
  EXPECT_EQ(info.nState, WORK_PROCESS_STARTING);
}

}  // namespace

// A worker killed while it runs is reported to the client window at once,
// with its key and its process id, long before any command is sent to it.
TEST_F(WorkProcessMgrTest, AKilledWorkerIsReportedToTheClientWindowAtOnce) {
  const fs::path pidFile = folder_ / "worker.pid";
  {
    // The inner block closes the script before it is run; Linux refuses to execute a file that is
    // still open for writing.
    std::ofstream script(folder_ / "w" / "stay");
    // The shell writes its own process id, and exec then puts sleep in its place under the same
    // id. The id in the file is thus the one of the process the manager started.
    script << "#!/bin/sh\necho $$ > '" << pidFile.string() << "'\nexec sleep 60\n";
  }
  fs::permissions(folder_ / "w" / "stay", fs::perms::owner_all);
  WriteTable(Item("MainUI", "1", "w/stay", "true"));
  ASSERT_EQ(Mgr().InitProcess(clientWnd_, Folder()), 1);
  // Polls every 10 ms against the steady clock and returns false once the limit has passed.
  const auto wait = [](const std::function<bool()>& done, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  };
  pid_t pid = 0;
  // The file may exist before the id is in it; reading then fails and the next round opens it
  // afresh.
  ASSERT_TRUE(wait([&] { return (std::ifstream(pidFile) >> pid) && pid > 0; }, 20000)) << "the worker did not start";
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  MSG seen{};
  const bool reported = wait(
      [&] {
        MSG msg;
        // Empties the client window's queue in each round and keeps only the report; other
        // messages are dropped without dispatch.
        while (PeekMessageA(&msg, clientWnd_, 0, 0, PM_REMOVE)) {
          if (msg.message == WM_WORKER_ENDED) seen = msg;
        }
        return seen.message == WM_WORKER_ENDED;
      },
      5000);
  ASSERT_TRUE(reported) << "no report of the end of worker " << pid;
  EXPECT_EQ(seen.wParam, 1u);
  EXPECT_EQ(static_cast<pid_t>(seen.lParam), pid);
}
