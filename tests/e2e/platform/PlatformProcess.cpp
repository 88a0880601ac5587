/*
 * Runs the platform program as a child process and gives tests its state and log. Start must come
 * first: it writes the settings, spawns the program and fills the map that Value reads, while
 * Journal rereads the log on each call. The two free functions prepare a sandbox for links and
 * find its processes through /proc.
 */
#include "PlatformProcess.h"

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "KavrelSandbox.h"

namespace fs = std::filesystem;

PlatformProcess::PlatformProcess(KavrelSandbox& box) : box_(box), out_(box.Root() / "platform") {}

PlatformProcess::~PlatformProcess() {
  // Without a started child pid_ is -1, and kill(-1, ...) would signal every process this user may
  // signal.
  if (pid_ > 0 && KavrelSandbox::IsAlive(pid_)) {
    kill(pid_, SIGTERM);
    if (box_.WaitExit(pid_, 10000) < 0) kill(pid_, SIGKILL);
  }
}

bool PlatformProcess::Start() {
  fs::create_directories(out_);
  const fs::path settings = out_ / "platform.ini";
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // the spawn.
  std::ofstream(settings) << "front_port = 0\nmedia_port = 0\nstorage_port = 0\nwebsocket_port = 0\n";
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "kavrel_platform";
  pid_ = box_.Spawn(program, "platform", {"--settings", settings.string(), "--out", out_.string()});
  const fs::path state = out_ / "platform.state";
  // A child that dies early ends the wait too; with no state file the map stays empty and Start
  // returns false.
  if (pid_ < 0 || !box_.WaitFor([&] { return fs::exists(state) || !KavrelSandbox::IsAlive(pid_); }, 30000)) {
    return false;
  }
  std::ifstream in(state);
  for (std::string line; std::getline(in, line);) {
    // Only the first '=' splits: "a=b=c" stores "b=c" under "a".
    const size_t equals = line.find('=');
    if (equals != std::string::npos) state_[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return !state_.empty();
}

std::string PlatformProcess::Value(const std::string& name) const {
  const auto found = state_.find(name);
  return found == state_.end() ? std::string() : found->second;
}

std::string PlatformProcess::Journal() const {
  std::ifstream in(out_ / "platform.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool PrepareForLinks(KavrelSandbox& box, const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  unsetenv("XDG_CURRENT_DESKTOP");
  unsetenv("DESKTOP_SESSION");
  box.AddWorker();
  const pid_t install = box.Spawn("/bin/bash", "install",
                                  {KAVREL_SOURCE_DIR "/scripts/install-url-protocol.sh",
                                   (box.ProgramFolder() / "Kavrel").string()});
  return box.WaitExit(install, 60000) == 0;
}

std::vector<pid_t> ProgramProcesses(const KavrelSandbox& box) {
  const std::string mark = box.ProgramFolder().string();
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string file = entry.path().filename().string();
    // Skips names such as "self", on which stol would throw.
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline");
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const pid_t pid = static_cast<pid_t>(std::stol(file));
    // Matches the folder anywhere in the command line, arguments included.
    if (line.find(mark) != std::string::npos && KavrelSandbox::IsAlive(pid)) found.push_back(pid);
  }
  return found;
}
