#include "KavrelSandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestSandbox.h"
#include "common/StringConv.h"
#include "core/MainUIMessages.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path BuiltProgram(const char* name) {
  return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

// The registry of every sandbox of the process; the window layer and the
// named objects are the process's own already.
const fs::path& ProcessRoot() {
  static const bool registry = [] {
    SandboxRegistry(ProcessSandbox() / "registry.ini");
    return true;
  }();
  (void)registry;
  return ProcessSandbox();
}

}  // namespace

KavrelSandbox::KavrelSandbox() {
  static int count = 0;
  root_ = ProcessRoot() / ("run" + std::to_string(++count));
  MakePrivateFolder(ProgramFolder());
  SandboxLogs(root_ / "logs");
  SandboxXdgFolders(root_);
  fs::copy_file(BuiltProgram("Kavrel"), ProgramFolder() / "Kavrel");
  fs::create_directory_symlink(BuiltProgram("skin"), ProgramFolder() / "skin");
}

KavrelSandbox::~KavrelSandbox() {
  for (pid_t pid : started_) {
    if (kill(pid, 0) == 0) kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // A test that failed before it closed its client leaves that client (a
  // link opener's child, not ours) and its workers running, and with them
  // the output CTest reads to its end: whatever still runs from the sandbox
  // is ended too, and looked for again until nothing is (a client ended
  // while starting a worker may have started it).
  // (The folder with its slash: "run1" would name "run10" too.)
  const fs::path inside = root_ / "";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (std::vector<pid_t> left = RunningFrom(inside); !left.empty(); left = RunningFrom(inside)) {
    for (pid_t pid : left) kill(pid, SIGKILL);
    if (std::chrono::steady_clock::now() > end) {
      std::fprintf(stderr, "sandbox %s: %zu processes still run after 10 s of SIGKILL\n", root_.c_str(), left.size());
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::error_code ec;
  fs::remove_all(root_, ec);
}

namespace {

// The client starts `program` as its play worker, under the worker's own name.
void UseWorkerProgram(const fs::path& programFolder, const fs::path& program) {
  fs::create_directories(programFolder / "Vellicor");
  fs::create_symlink(program, programFolder / "Vellicor" / "Vellicor");
  std::ofstream(programFolder / "WorkProcessInfo.xml")
      << "<WorkProcessStartInfo><WorkProcessItem parent=\"MainUI\"><Key>1</Key>"
         "<StartCheckName>Vellicor</StartCheckName><Path>Vellicor/Vellicor.exe</Path>"
         "<AutoStart>true</AutoStart></WorkProcessItem></WorkProcessStartInfo>";
}

}  // namespace

void KavrelSandbox::AddWorker() { UseWorkerProgram(ProgramFolder(), BuiltProgram("Vellicor")); }

void KavrelSandbox::AddRecordWorker() { UseWorkerProgram(ProgramFolder(), BuiltProgram("kavrel_record_worker")); }

namespace {

void Request(const fs::path& folder, const std::string& text) {
  fs::remove(folder / "result");
  std::ofstream(folder / "request.part") << text;
  fs::rename(folder / "request.part", folder / "request");
}

}  // namespace

long long KavrelSandbox::SendFromWorker(unsigned long long tag, const void* record, size_t size, int limitMs) {
  const fs::path folder = ProgramFolder() / "Vellicor";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", static_cast<const unsigned char*>(record)[i]);
    hex += two;
  }
  Request(folder, "copydata " + std::to_string(tag) + " " + hex);
  if (limitMs == 0) return 0;
  if (!WaitFor([&] { return fs::exists(folder / "result"); }, limitMs)) return -1;
  long long result = -1;
  std::ifstream(folder / "result") >> result;
  return result;
}

void KavrelSandbox::PostFromWorker(unsigned message, unsigned long long wParam, long long lParam) {
  Request(ProgramFolder() / "Vellicor",
          "post " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
}

int KavrelSandbox::InstallUrlHandler() {
  // xdg-open on a bare X server: no desktop's own opener.
  unsetenv("XDG_CURRENT_DESKTOP");
  unsetenv("DESKTOP_SESSION");
  const pid_t install = Spawn("/bin/bash", "install",
                              {KAVREL_SOURCE_DIR "/scripts/install-url-protocol.sh",
                               (ProgramFolder() / "Kavrel").string()});
  return WaitExit(install, 60000);
}

void KavrelSandbox::RemoveSkin() { fs::remove(ProgramFolder() / "skin"); }

pid_t KavrelSandbox::Start(const std::string& argument, const std::string& name) {
  return StartCopy("", name, {argument});
}

pid_t KavrelSandbox::StartCopy(const std::string& program, const std::string& name,
                               const std::vector<std::string>& args) {
  fs::path path = ProgramFolder() / "Kavrel";
  if (!program.empty()) {
    fs::create_directories(root_ / "other");
    path = root_ / "other" / name;
    if (!fs::exists(path)) fs::copy_file(program, path);
  }
  return Spawn(path, name, args);
}

pid_t KavrelSandbox::Spawn(const fs::path& path, const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("MIRREL_PROGRAM=", 0) != 0) env.emplace_back(*e);
  }
  env.push_back("MIRREL_PROGRAM=" + name);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore{path.string()};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  // From the sandbox, so that nothing is found in the test's own folder.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, root_.c_str());
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  started_.push_back(pid);
  return pid;
}

int KavrelSandbox::WaitExit(pid_t pid, int limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

namespace {

// The state letter of /proc/<pid>/stat, 0 when there is no such process.
// A file of /proc; empty once the process has gone (a read then fails with
// ESRCH, which a stream would throw).
std::string ProcFile(pid_t pid, const char* name) {
  std::string out;
  const int fd = open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buffer[4096];
  for (ssize_t n = 0; (n = read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(fd);
  return out;
}

char ProcessState(pid_t pid) {
  const std::string text = ProcFile(pid, "stat");
  const size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

}  // namespace

std::string KavrelSandbox::CommandLine(pid_t pid) { return ProcFile(pid, "cmdline"); }

bool KavrelSandbox::IsAlive(pid_t pid) {
  // A zombie has ended; only its parent has not looked yet.
  const char state = pid > 0 ? ProcessState(pid) : 0;
  return state != 0 && state != 'Z';
}

std::vector<pid_t> KavrelSandbox::RunningFrom(const fs::path& program) {
  const std::string mark = program.string();
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string file = entry.path().filename().string();
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(file));
    const std::string line = CommandLine(pid);
    if (line.find(mark) != std::string::npos && IsAlive(pid)) found.push_back(pid);
  }
  return found;
}

std::vector<pid_t> KavrelSandbox::Workers() const {
  // Started from this program folder (window handles of other sandboxes may be the same).
  return RunningFrom(ProgramFolder() / "Vellicor" / "Vellicor");
}

std::vector<pid_t> KavrelSandbox::LeftBehind() const { return RunningFrom(ProgramFolder()); }

std::string KavrelSandbox::LogOf(const std::string& name) const {
  std::ifstream in(root_ / "logs" / (name + ".log"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool KavrelSandbox::WaitFor(const std::function<bool()>& done, int limitMs) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool KavrelSandbox::WaitForLog(const std::string& name, const std::string& text, int limitMs) const {
  return WaitFor([&] { return LogOf(name).find(text) != std::string::npos; }, limitMs);
}

HWND KavrelSandbox::MainWindow() const {
  return FindWindowA(nullptr, Utf8ToAnsi(MAINUI_TITLE_UTF8).c_str());
}

int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}
