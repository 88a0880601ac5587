// The client program as real processes: start from a launch line, one
// instance with the hand-over of later lines, the compact and embedded
// modes, the workers driven through the main dialog, and the bounded end.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "KavrelSandbox.h"
#include "StandInWindow.h"
#include "protocol/WorkProcessSharedEntry.h"
#include "ipc/IPCMessages.h"
#include "winapi/sharedmem.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;

std::string Line(const std::string& items, int port = 9) {
  return "QorKavrel://VersionTag:KETMO2.0;reqtype:PlayReal;jexloip:127.0.0.1;jexloport:" + std::to_string(port) +
         ";" + items;
}

// Closes the client's main dialog as the user's close button does.
int CloseClient(KavrelSandbox& box, pid_t pid) {
  HWND main = box.MainWindow();
  if (main != 0) PostMessageA(main, WM_CLOSE, 0, 0);
  return box.WaitExit(pid, 20000);
}

// A platform address that takes the connection and never answers.
class SilentServer {
 public:
  SilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(fd_, 8);
    thread_ = std::thread([this] {
      for (;;) {
        const int client = accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        clients_.push_back(client);
        ++accepted_;
      }
    });
  }
  ~SilentServer() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
    for (int c : clients_) close(c);
  }
  int Port() const { return port_; }
  int Accepted() const { return accepted_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<int> accepted_{0};
  std::vector<int> clients_;
  std::thread thread_;
};

// The worker recorded for the client in the worker table shared by clients, or 0.
pid_t RecordedWorker(pid_t client) {
  HANDLE block = OpenFileMappingA(FILE_MAP_READ, FALSE, WORK_PROCESS_SHARED_NAME);
  if (block == 0) return 0;
  auto* entries = static_cast<WORK_PROCESS_SHARED_ENTRY*>(MapViewOfFile(block, FILE_MAP_READ, 0, 0, 0));
  pid_t worker = 0;
  for (int i = 0; entries != nullptr && i < WORK_PROCESS_SHARED_COUNT; ++i) {
    if (entries[i].clientPid == client && entries[i].workerPid > 0) worker = entries[i].workerPid;
  }
  if (entries != nullptr) UnmapViewOfFile(entries);
  CloseHandle(block);
  return worker;
}

}  // namespace

TEST(KavrelProcessTest, ASecondLaunchIsHandedToTheRunningInstanceAndEnds) {
  KavrelSandbox box;
  const pid_t first = box.Start(Line("loginpwd:first-secret;camlist:c1;"), "first");
  ASSERT_TRUE(box.WaitForLog("first", "Show MainUiDlg Top"));
  EXPECT_NE(box.LogOf("first").find("loginpwd:******"), npos);

  const pid_t second = box.Start(Line("loginpwd:second-secret;camlist:c2;"), "second");
  EXPECT_EQ(box.WaitExit(second, 20000), 0);
  ASSERT_TRUE(box.WaitForLog("first", "camlist:c2;]"));
  const std::string firstLog = box.LogOf("first");
  const std::string secondLog = box.LogOf("second");
  EXPECT_NE(secondLog.find("SendReq cmdline"), npos);
  EXPECT_EQ(secondLog.find("OnCreate Begin"), npos);  // no window of its own
  for (const std::string& log : {firstLog, secondLog}) {
    EXPECT_EQ(log.find("first-secret"), npos);
    EXPECT_EQ(log.find("second-secret"), npos);
  }
  EXPECT_TRUE(KavrelSandbox::IsAlive(first));
  EXPECT_EQ(CloseClient(box, first), 0);
  EXPECT_NE(box.LogOf("first").find("CMainUIDlg OnDestroy End"), npos);
}

// A browser may percent-encode the line: every form of it the client logs
// (as started, decoded, as handled) hides what the parser reads as secrets.
TEST(KavrelProcessTest, SecretsOfAPercentEncodedLaunchLineAreNeverLogged) {
  KavrelSandbox box;
  const std::string items =
      "loginpwd%3Asecret-one%3B%22fennowpwd%22%3Asecret-two%3B%20appsecret%20%3Asecret-three%3B"
      "%55SER%3asecret-four;fennowtoken:secret%2Dfive%3Bcamlist%3Ac1%3B";
  const pid_t first = box.Start(Line(items), "first");
  ASSERT_TRUE(box.WaitForLog("first", "Show MainUiDlg Top"));
  ASSERT_TRUE(box.WaitForLog("first", "camlist:c1;]"));
  const std::string log = box.LogOf("first");
  EXPECT_NE(log.find("UrlDecode cmd is"), npos);
  for (const char* secret : {"secret-one", "secret-two", "secret-three", "secret-four", "secret-five", "secret%2Dfive"})
    EXPECT_EQ(log.find(secret), npos) << secret;
  EXPECT_EQ(CloseClient(box, first), 0);
}

TEST(KavrelProcessTest, AfterAFailedHandOverTheNewInstanceTakesTheSingleInstanceMutex) {
  KavrelSandbox box;
  // A recorded instance of the client's image that holds the mutex but has no window.
  const fs::path ready = box.Root() / "holder.ready";
  const pid_t holder = box.StartCopy(
      (fs::read_symlink("/proc/self/exe").parent_path() / "kavrel_instance_holder").string(), "Kavrel",
      {ready.string()});
  ASSERT_TRUE(box.WaitFor([&] { return fs::exists(ready); }));
  const pid_t first = box.Start(Line("camlist:c1;"), "first");
  ASSERT_TRUE(box.WaitForLog("first", "Show MainUiDlg Top"));
  EXPECT_EQ(box.WaitExit(holder, 20000), 128 + SIGKILL);  // ended as the recorded client
  EXPECT_EQ(box.LogOf("first").find("still held"), npos);
  // The mutex is the new instance's now: a later launch is handed to it.
  const pid_t later = box.Start(Line("camlist:c8;"), "later");
  EXPECT_EQ(box.WaitExit(later, 20000), 0);
  EXPECT_NE(box.LogOf("later").find("SendReq cmdline"), npos);
  EXPECT_TRUE(box.WaitForLog("first", "camlist:c8;]"));
  EXPECT_EQ(CloseClient(box, first), 0);
}

TEST(KavrelProcessTest, ALaunchLineFromAnotherProgramIsRefused) {
  KavrelSandbox box;
  const pid_t client = box.Start(Line("camlist:c1;"), "client");
  ASSERT_TRUE(box.WaitForLog("client", "Show MainUiDlg Top"));
  const std::string injected = Line("camlist:injected;");
  COPYDATASTRUCT data{1, static_cast<DWORD>(injected.size() + 1), const_cast<char*>(injected.c_str())};
  EXPECT_EQ(SendMessageA(box.MainWindow(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
  EXPECT_TRUE(box.WaitForLog("client", "refused"));
  EXPECT_EQ(box.LogOf("client").find("injected"), npos);
  EXPECT_EQ(CloseClient(box, client), 0);
}

TEST(KavrelProcessTest, CompactRequestsRunBesideTheMainInstance) {
  KavrelSandbox box;
  const pid_t main = box.Start(Line("camlist:c1;"), "main");
  ASSERT_TRUE(box.WaitForLog("main", "Show MainUiDlg Top"));
  // Several cameras: the request goes to the main instance in its multi-camera layout.
  const pid_t multi = box.Start(Line("MiniUI:1;CamList:c1,c2;"), "multi");
  EXPECT_EQ(box.WaitExit(multi, 20000), 0);
  EXPECT_NE(box.LogOf("multi").find("Mode compact:0 multimini:1 embedded:0 instance:Ferrowind"), npos);
  EXPECT_NE(box.LogOf("multi").find("SendReq cmdline"), npos);
  // One camera: each compact launch is a player process of its own.
  std::vector<pid_t> players;
  for (const char* name : {"compact1", "compact2"}) {
    players.push_back(box.Start(Line("MiniUI:1;CamList:c1;"), name));
    ASSERT_TRUE(box.WaitForLog(name, "Mode compact:1 multimini:0 embedded:0 instance:\n"));
  }
  for (const char* name : {"compact1", "compact2"}) {
    ASSERT_TRUE(box.WaitForLog(name, "CMiniUIDlg OnCreate End"));
    EXPECT_EQ(box.LogOf(name).find("SendReq cmdline"), npos);
  }
  for (pid_t player : players) EXPECT_TRUE(KavrelSandbox::IsAlive(player));
  for (pid_t player : players) {
    kill(player, SIGKILL);
    box.WaitExit(player, 20000);
  }
  EXPECT_TRUE(KavrelSandbox::IsAlive(main));
  EXPECT_EQ(CloseClient(box, main), 0);
}

TEST(KavrelProcessTest, EmbeddedInstancesPerHostEndWhenTheHostWindowIsGone) {
  KavrelSandbox box;
  // The host window comes with the single-sign-on generation's lines.
  const std::string line = "QorKavrel://VersionTag:DOLVEX1.0;reqtype:playreal;jexloip:127.0.0.1;jexloport:9;camlist:c1";
  const pid_t a = box.Start(line + ";ParentWnd:66048;", "hostA");
  const pid_t b = box.Start(line + ";ParentWnd:66049;", "hostB");
  ASSERT_TRUE(box.WaitForLog("hostA", "OnCreate End"));
  ASSERT_TRUE(box.WaitForLog("hostB", "OnCreate End"));
  EXPECT_NE(box.LogOf("hostA").find("instance:g_MainUI_OCX_66048Client"), npos);
  EXPECT_NE(box.LogOf("hostB").find("instance:g_MainUI_OCX_66049Client"), npos);
  // No host window of either handle exists: each watch ends its instance.
  EXPECT_EQ(box.WaitExit(a, 20000), 0);
  EXPECT_EQ(box.WaitExit(b, 20000), 0);
  EXPECT_NE(box.LogOf("hostA").find("ParentWnd 66048 is not a window========>Suicide"), npos);
  EXPECT_NE(box.LogOf("hostB").find("ParentWnd 66049 is not a window========>Suicide"), npos);
  EXPECT_EQ(box.LogOf("hostB").find("SendReq cmdline"), npos);
}

TEST(KavrelProcessTest, WithoutItsSkinTheProgramEndsSilently) {
  KavrelSandbox box;
  box.RemoveSkin();
  const pid_t pid = box.Start(Line("camlist:c1;"), "noskin");
  EXPECT_EQ(box.WaitExit(pid, 20000), 0);
  const std::string log = box.LogOf("noskin");
  EXPECT_NE(log.find("MaiUI ExitInstance"), npos);
  EXPECT_EQ(log.find("OnCreate Begin"), npos);
}

TEST(KavrelProcessTest, ACrashIsReportedInThePerUserDumpFolder) {
  KavrelSandbox box;
  const pid_t pid = box.Start(Line("camlist:c1;"), "crash");
  ASSERT_TRUE(box.WaitForLog("crash", "Show MainUiDlg Top"));
  const fs::path dumps = box.StateFolder() / "Kavrel" / "Dump";
  EXPECT_NE(box.LogOf("crash").find("Dump Dir " + dumps.string()), npos);
  kill(pid, SIGSEGV);
  EXPECT_EQ(box.WaitExit(pid, 20000), 128 + SIGSEGV);
  int reports = 0;
  for (const auto& entry : fs::directory_iterator(dumps)) {
    reports += entry.path().filename().string().rfind("crash_" + std::to_string(pid) + "_", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(fs::status(box.StateFolder() / "Kavrel").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(KavrelProcessTest, WorkersRegisterAndBeatThroughTheMainDialogAndOtherProcessesSpeakForNone) {
  KavrelSandbox box;
  box.AddWorker();
  const pid_t client = box.Start(Line("camlist:c1;"), "workers");
  ASSERT_TRUE(box.WaitForLog("Vellicor", "Cmd 29"));  // the dialog told the worker it is registered
  ASSERT_TRUE(box.WaitFor([&] { return RecordedWorker(client) != 0; }));  // and took its heartbeat
  const pid_t worker = RecordedWorker(client);
  const HWND main = box.MainWindow();

  // This process is not a worker of the client: its stall report, its
  // registration of a window of its own and a heartbeat naming another
  // process are each refused.
  StandInWindow impostor("ImpostorWorker");
  PostMessageA(main, WM_PROCESS_DEADLOCK, 1, 0);
  ASSERT_TRUE(box.WaitForLog("workers", "Deadlock report from process " + std::to_string(getpid()) + " refused"));
  EXPECT_EQ(SendMessageA(main, WM_PROCESS_IPCWND, 1, static_cast<LPARAM>(impostor.Wnd())), 0);
  EXPECT_NE(box.LogOf("workers").find("IPC window from process " + std::to_string(getpid()) + " refused"), npos);
  PostMessageA(main, WM_PROCESS_HEARTBEAT, 1, getpid());
  ASSERT_TRUE(box.WaitForLog("workers", "Heartbeat from process " + std::to_string(getpid()) + " refused"));
  EXPECT_EQ(RecordedWorker(client), worker);
  EXPECT_EQ(CountOf(box.LogOf("workers"), "Is Starting with"), 1);
  EXPECT_EQ(CountOf(box.WorkerLog(), "Cmd 29"), 1);

  // The commands still go to the worker: it is told to quit and ends.
  EXPECT_EQ(CloseClient(box, client), 0);
  EXPECT_NE(box.LogOf("workers").find("QuitProcess 1 Cmd Sended"), npos);
  EXPECT_TRUE(box.WaitFor([&] { return !KavrelSandbox::IsAlive(worker); }));
  EXPECT_TRUE(impostor.messages.empty());
}

TEST(KavrelProcessTest, AStallReportOfTheClientsOwnWorkerStartsItAgain) {
  KavrelSandbox box;
  box.AddRecordWorker();
  const pid_t client = box.Start(Line("camlist:c1;"), "stall");
  ASSERT_TRUE(box.WaitFor([&] { return RecordedWorker(client) != 0; }));
  const pid_t firstWorker = RecordedWorker(client);
  box.PostFromWorker(WM_PROCESS_DEADLOCK, 1, 0);
  ASSERT_TRUE(box.WaitForLog("stall", "Proc Vellicor Deadlock"));
  EXPECT_TRUE(box.WaitFor([&] { return !KavrelSandbox::IsAlive(firstWorker); }));
  EXPECT_TRUE(box.WaitFor([&] { return RecordedWorker(client) != 0 && RecordedWorker(client) != firstWorker; }));
  EXPECT_EQ(CountOf(box.LogOf("stall"), "Is Starting with"), 2);
  const std::vector<pid_t> workers = box.Workers();
  ASSERT_EQ(workers.size(), 1u);
  EXPECT_NE(workers[0], firstWorker);
  EXPECT_EQ(CloseClient(box, client), 0);
  EXPECT_TRUE(box.WaitFor([&] { return box.Workers().empty(); }));
}

TEST(KavrelProcessTest, ClosingEndsInBoundedTimeWhileAPlayTaskWaitsOnThePlatform) {
  KavrelSandbox box;
  box.AddWorker();
  SilentServer platform;
  const pid_t client = box.Start(Line("camlist:c1;", platform.Port()), "blocked");
  ASSERT_TRUE(box.WaitFor([&] { return platform.Accepted() > 0; }));
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(CloseClient(box, client), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(15));
  const std::string log = box.LogOf("blocked");
  EXPECT_EQ(log.find("Connect JEXLO("), npos);  // the platform step never came back
  EXPECT_NE(log.find("CMainUIDlg OnDestroy End"), npos);
  EXPECT_NE(log.find("QuitProcess 1 Cmd Sended"), npos);
}
