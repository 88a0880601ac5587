// Sessions: object names without "Global\" and the windows FindWindow
// finds are the own of each session (the X display a process draws on,
// KAVREL_SESSION for a test's own, "headless" without either), "Global\"
// names are shared by all of them, and a program started through the layer
// is in the session of the process that started it. Every other session is
// a real second process started with another environment.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "PeerProcess.h"
#include "winapi/sharedmem.h"
#include "winapi/winuser.h"

// The window tests' X server (Xlib comes last).
#include "XServer.h"

extern char** environ;

namespace {

constexpr int kLimitMs = 30000;

// The environment of this process with changes: "NAME=value" sets a
// variable, a bare "NAME" removes it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
  const auto nameOf = [](const std::string& item) { return item.substr(0, item.find('=')); };
  std::set<std::string> changed;
  for (const std::string& c : changes) changed.insert(nameOf(c));
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (changed.count(nameOf(*e)) == 0) env.emplace_back(*e);
  }
  for (const std::string& c : changes) {
    if (c.find('=') != std::string::npos) env.push_back(c);
  }
  return env;
}

std::string TestProgram(const char* name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// A test program run as a process of its own in the environment given,
// its standard output read through a pipe; killed at the end if it runs.
class Started {
 public:
  Started(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = EnvironmentWith(env);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0) << program;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Started() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  // The next line it prints; empty when none came within the limit.
  std::string Line(int limitMs = kLimitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
      const size_t newline = text_.find('\n');
      if (newline != std::string::npos) {
        std::string line = text_.substr(0, newline);
        text_.erase(0, newline + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{out_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char buffer[256];
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) return {};
      text_.append(buffer, static_cast<size_t>(n));
    }
  }
  // Its exit code; -1 when it had not ended within the limit.
  int Exit(int limitMs = kLimitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > end) return -1;
      usleep(5000);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string text_;
};

// The helper's answer to a probe, run in the environment given: 0 yes, 1 no.
int Probe(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  Started probe(TestProgram("ProcessTestChild"), args, env);
  return probe.Exit();
}

// Ends every process that was given the argument: a program started through
// the layer is nobody's child here, and one left running would hold the
// output it inherited from this test open long after the test has ended.
void EndEveryProcessGiven(const std::string& argument) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string id = entry.path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream arguments(entry.path() / "cmdline", std::ios::binary);
    for (std::string item; std::getline(arguments, item, '\0');) {
      if (item == argument) {
        kill(static_cast<pid_t>(std::stol(id)), SIGKILL);
        break;
      }
    }
  }
}

// Another session than ours, named by the setting.
const std::string kOther = "KAVREL_SESSION=another session of the tests";
// The same session as ours: the environment unchanged.
const std::vector<std::string> kOurs;

class Sessions : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    ASSERT_FALSE(g_directory.path.empty());
  }

  // A manual-reset "Global\" event every session reaches, for a helper of
  // any session to say it is ready.
  HANDLE ReadyEvent(const std::string& name) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
    EXPECT_NE(event, 0u) << name;
    return event;
  }
};

TEST_F(Sessions, ANameWithoutGlobalIsTheSessionsOwnAndAGlobalOneIsEverySessions) {
  const struct {
    const char* ours;    // the name this process creates the object under
    const char* theirs;  // the name the other process looks for
    std::vector<std::string> env;
    int found;  // 0: the other process finds our object, 1: it does not
  } cases[] = {
      {"N", "N", kOurs, 0},
      {"Local\\N", "N", kOurs, 0},
      {"N", "Local\\N", kOurs, 0},
      {"N", "N", {kOther}, 1},
      {"Local\\N", "Local\\N", {kOther}, 1},
      {"N", "N", {"KAVREL_SESSION", "DISPLAY=:4711"}, 1},
      {"Global\\N", "Global\\N", kOurs, 0},
      {"Global\\N", "Global\\N", {kOther}, 0},
      {"Global\\N", "Global\\N", {"KAVREL_SESSION", "DISPLAY=:4711"}, 0},
      // One session holds a name twice: its own and the shared one.
      {"Global\\N", "N", kOurs, 1},
      {"N", "Global\\N", kOurs, 1},
      {"N", "Global\\N", {kOther}, 1},
  };
  for (const char* kind : {"mutex", "event", "section"}) {
    for (const auto& c : cases) {
      const std::string ours = std::string(c.ours) + "_" + std::to_string(getpid());
      const std::string theirs = std::string(c.theirs) + "_" + std::to_string(getpid());
      HANDLE object = 0;
      if (std::strcmp(kind, "mutex") == 0) object = CreateMutexA(nullptr, FALSE, ours.c_str());
      if (std::strcmp(kind, "event") == 0) object = CreateEventA(nullptr, TRUE, FALSE, ours.c_str());
      if (std::strcmp(kind, "section") == 0) {
        object = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, ours.c_str());
      }
      ASSERT_NE(object, 0u) << kind << " " << ours;
      std::string env;
      for (const std::string& e : c.env) env += " " + e;
      EXPECT_EQ(Probe({"exists", kind, theirs}, c.env), c.found)
          << kind << ": ours " << ours << ", looked for as " << theirs << " with" << (env.empty() ? " our environment" : env);
      CloseHandle(object);
    }
  }
}

TEST_F(Sessions, OneNameGivesEachSessionAnObjectOfItsOwnWhileAGlobalNameGivesAllOne) {
  const std::string own = Unique("own_block"), global = "Global\\" + Unique("shared_block");
  HANDLE ownBlock = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, own.c_str());
  HANDLE globalBlock = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, global.c_str());
  ASSERT_NE(ownBlock, 0u);
  ASSERT_NE(globalBlock, 0u);
  auto* ownBytes = static_cast<unsigned char*>(MapViewOfFile(ownBlock, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  auto* globalBytes = static_cast<unsigned char*>(MapViewOfFile(globalBlock, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(ownBytes, nullptr);
  ASSERT_NE(globalBytes, nullptr);
  std::memset(ownBytes, 0x11, 64);
  std::memset(globalBytes, 0x11, 64);
  const std::string mutex = Unique("own_mutex");
  HANDLE ownMutex = CreateMutexA(nullptr, TRUE, mutex.c_str());
  ASSERT_NE(ownMutex, 0u);

  // A process of another session fills "both" blocks and takes "the" mutex
  // that we own.
  const std::string ready1 = "Global\\" + Unique("ready1"), ready2 = "Global\\" + Unique("ready2"),
                    ready3 = "Global\\" + Unique("ready3");
  HANDLE events[] = {ReadyEvent(ready1), ReadyEvent(ready2), ReadyEvent(ready3)};
  Started fillOwn(TestProgram("ProcessTestChild"), {"hold-block", own, "64", "34", ready1}, {kOther});
  Started fillGlobal(TestProgram("ProcessTestChild"), {"hold-block", global, "64", "51", ready2}, {kOther});
  Started takeMutex(TestProgram("ProcessTestChild"), {"hold-mutex", mutex, ready3}, {kOther});
  EXPECT_EQ(WaitForSingleObject(events[0], kLimitMs), WAIT_OBJECT_0) << "the other session's block was not filled";
  EXPECT_EQ(WaitForSingleObject(events[1], kLimitMs), WAIT_OBJECT_0) << "the shared block was not filled";
  EXPECT_EQ(WaitForSingleObject(events[2], kLimitMs), WAIT_OBJECT_0)
      << "the other session's mutex of our mutex's name was not free to take";
  EXPECT_EQ(ownBytes[0], 0x11);
  EXPECT_EQ(ownBytes[63], 0x11);
  EXPECT_EQ(globalBytes[0], 51);
  EXPECT_EQ(globalBytes[63], 51);
  // Ours is still ours alone.
  EXPECT_EQ(WaitForSingleObject(ownMutex, 0), WAIT_OBJECT_0);
  ReleaseMutex(ownMutex);
  ReleaseMutex(ownMutex);

  UnmapViewOfFile(ownBytes);
  UnmapViewOfFile(globalBytes);
  for (HANDLE h : {ownBlock, globalBlock, ownMutex, events[0], events[1], events[2]}) CloseHandle(h);
}

TEST_F(Sessions, TheDisplayNamesTheSessionWithoutItsScreenUnlessTheSettingNamesOne) {
  const std::string mutex = Unique("display_mutex"), ready = "Global\\" + Unique("display_ready");
  HANDLE event = ReadyEvent(ready);
  Started holder(TestProgram("ProcessTestChild"), {"hold-mutex", mutex, ready}, {"KAVREL_SESSION", "DISPLAY=:4711"});
  ASSERT_EQ(WaitForSingleObject(event, kLimitMs), WAIT_OBJECT_0) << "the holder on display :4711 did not start";
  const struct {
    std::vector<std::string> env;
    int found;
  } cases[] = {
      {{"KAVREL_SESSION", "DISPLAY=:4711"}, 0},
      {{"KAVREL_SESSION", "DISPLAY=:4711.0"}, 0},
      {{"KAVREL_SESSION", "DISPLAY=unix:4711.1"}, 0},
      {{"KAVREL_SESSION", "DISPLAY=:4712"}, 1},
      {{"KAVREL_SESSION", "DISPLAY=:47110"}, 1},
      {{"KAVREL_SESSION", "DISPLAY"}, 1},
      {{"KAVREL_SESSION=named", "DISPLAY=:4711"}, 1},
  };
  for (const auto& c : cases) {
    std::string env;
    for (const std::string& e : c.env) env += " " + e;
    EXPECT_EQ(Probe({"exists", "mutex", mutex}, c.env), c.found) << "with" << env;
  }
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, mutex.c_str()), 0u) << "our own session is not that display's";
  CloseHandle(event);
}

TEST_F(Sessions, FindWindowSeesTheWindowsOfItsOwnSessionOnly) {
  XServer x;
  const bool withDisplay = XServer::Installed() && x.Start();
  const std::vector<std::string> onDisplay{"KAVREL_SESSION", "DISPLAY=" + x.Name()};
  const std::string ours = Unique("our session's window"), other = Unique("other session's window"),
                    display = Unique("display session's window");
  Started ourPeer(TestProgram("winapi_peer"), {ours}, kOurs);
  Started otherPeer(TestProgram("winapi_peer"), {other}, {kOther});
  std::optional<Started> displayPeer;
  if (withDisplay) displayPeer.emplace(TestProgram("winapi_peer"), std::vector<std::string>{display}, onDisplay);
  const std::string ourReady = ourPeer.Line();
  ASSERT_EQ(ourReady.rfind("ready ", 0), 0u) << "our session's peer did not start: " << ourReady;
  ASSERT_EQ(otherPeer.Line().rfind("ready ", 0), 0u) << "the other session's peer did not start";
  if (displayPeer) {
    ASSERT_EQ(displayPeer->Line().rfind("ready ", 0), 0u) << "the display's peer did not start";
  }

  const auto ourWindow = static_cast<HWND>(std::stoul(ourReady.substr(6)));
  EXPECT_EQ(FindWindowA(nullptr, ours.c_str()), ourWindow);
  EXPECT_EQ(FindWindowA(nullptr, other.c_str()), 0u);
  EXPECT_EQ(FindWindowA(nullptr, display.c_str()), 0u);
  EXPECT_EQ(FindWindowA("WinapiPeer", nullptr), ourWindow);

  // Each session sees its own windows, and only those.
  struct Case {
    std::vector<std::string> env;
    const std::string& title;
    int found;
  };
  std::vector<Case> cases{{kOurs, ours, 0}, {{kOther}, other, 0}, {{kOther}, ours, 1}};
  if (withDisplay) {
    cases.push_back({onDisplay, display, 0});
    cases.push_back({onDisplay, other, 1});
    cases.push_back({onDisplay, ours, 1});
    cases.push_back({{kOther}, display, 1});
  }
  for (const Case& c : cases) {
    std::string env;
    for (const std::string& e : c.env) env += " " + e;
    EXPECT_EQ(Probe({"find-window", c.title}, c.env), c.found)
        << "\"" << c.title << "\" looked for with" << (env.empty() ? " our environment" : env);
  }
  if (!withDisplay) GTEST_SKIP() << "Xvfb did not start: the display's session was left out";
}

TEST_F(Sessions, AProgramStartedThroughTheLayerIsInTheSessionOfItsStarter) {
  XServer x;
  const bool withDisplay = XServer::Installed() && x.Start();
  struct Case {
    std::vector<std::string> env;  // the starter's
    bool window;                  // the started program holds a window, else a mutex
  };
  std::vector<Case> cases{{{kOther}, false}, {{"KAVREL_SESSION", "DISPLAY=:4711"}, false}, {{kOther}, true}};
  if (withDisplay) cases.push_back({{"KAVREL_SESSION", "DISPLAY=" + x.Name()}, true});
  for (const Case& c : cases) {
    std::string env;
    for (const std::string& e : c.env) env += " " + e;
    // A window's title or a mutex's name.
    const std::string name = Unique(c.window ? "started_window" : "started_mutex");
    const std::string ready = "Global\\" + Unique("started_ready");
    HANDLE event = ReadyEvent(ready);
    std::vector<std::string> args{"run"};
    if (c.window) {
      args.insert(args.end(), {TestProgram("winapi_peer"), name});
    } else {
      args.insert(args.end(), {TestProgram("ProcessTestChild"), "hold-mutex", name, ready});
    }
    // The started program is nobody's child: it is ended here whatever the
    // checks find, also when the starter never said which one it is.
    struct EndAtExit {
      const std::string& name;
      ~EndAtExit() { EndEveryProcessGiven(name); }
    } end{name};
    Started starter(TestProgram("ProcessTestChild"), args, c.env);
    // The starter says "started <pid>" once the layer has started the
    // program, and a started peer says "ready <hwnd>" on the output it
    // inherited from the starter: the two run side by side, so either line
    // may come first.
    std::string started, peerSaid;
    for (std::string line; (started.empty() || (c.window && peerSaid.empty())) && !(line = starter.Line()).empty();) {
      (line.rfind("started ", 0) == 0 ? started : peerSaid) = line;
    }
    ASSERT_EQ(started.rfind("started ", 0), 0u)
        << "with" << env << ": the starter did not say it started the program; the program said \"" << peerSaid << "\"";
    if (c.window) {
      EXPECT_EQ(peerSaid.rfind("ready ", 0), 0u)
          << "with" << env << ": the started peer did not start, it said \"" << peerSaid << "\"";
      EXPECT_EQ(Probe({"find-window", name}, c.env), 0) << "with" << env;
      EXPECT_EQ(FindWindowA(nullptr, name.c_str()), 0u) << "with" << env;
    } else {
      EXPECT_EQ(WaitForSingleObject(event, kLimitMs), WAIT_OBJECT_0) << "with" << env << ": it did not take the mutex";
      EXPECT_EQ(Probe({"exists", "mutex", name}, c.env), 0) << "with" << env;
      EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()), 0u) << "with" << env;
    }
    CloseHandle(event);
  }
}

}  // namespace
