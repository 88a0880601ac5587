/*
 * Turns lists of xdotool arguments into child processes. The functions in `xdo` build nothing but
 * argument vectors, which Then joins so that one run carries out the whole sequence. Xdotool
 * blocks in RunProgram, StartXdotool returns at once with a process id, and XdotoolWhilePumping
 * polls that id from inside the caller's pump. A child's exit status can be collected once, so one
 * waiter has to own each id.
 */
#include "XdoTool.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

extern char** environ;

bool RunProgram(const std::string& program, const std::vector<std::string>& args) {
  // argv needs writable char pointers, so they point into these copies, which must stay unchanged
  // until the exec.
  std::vector<std::string> copy = args;
  std::string name = program;
  std::vector<char*> argv{name.data()};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execvp(name.c_str(), argv.data());
    // Reached when the exec failed; _exit skips the exit handlers and stdio buffers inherited from
    // the parent, and 127 makes the parent return false.
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string RunTool(const std::string& commandLine) {
  std::string out;
  FILE* pipe = popen(commandLine.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n = 0; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool XdotoolInstalled() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

bool Xdotool(const XdoArgs& args) { return RunProgram("xdotool", args); }

pid_t StartXdotool(const XdoArgs& args) {
  std::vector<std::string> all{"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp returns its error instead of setting errno. Passing environ hands on a DISPLAY
  // set by setenv.
  return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

bool XdotoolEnded(pid_t pid) {
  int status = 0;
  if (pid < 0) return true;
  // Gives 0 while the child runs. The call that returns the pid also reaps it, so a later call
  // meets ECHILD and still answers true.
  const pid_t r = waitpid(pid, &status, WNOHANG);
  return r == pid || (r < 0 && errno == ECHILD);
}

bool XdotoolWhilePumping(const XdoArgs& args, const XdoPump& pump, uint32_t limitMs) {
  const pid_t pid = StartXdotool(args);
  if (pid < 0) return false;
  int status = 0;
  // The poll that reaps the child fills status, so status counts only when the pump reports the
  // end.
  const bool ended = pump([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limitMs);
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace xdo {

XdoArgs MoveTo(int x, int y) { return {"mousemove", "--sync", std::to_string(x), std::to_string(y)}; }

XdoArgs Click(const std::string& button, int repeat, int delayMs) {
  if (repeat <= 1) return {"click", button};
  return {"click", "--repeat", std::to_string(repeat), "--delay", std::to_string(delayMs), button};
}

XdoArgs ClickAt(int x, int y, const std::string& button) { return Then(MoveTo(x, y), Click(button)); }

XdoArgs Down(const std::string& button) { return {"mousedown", button}; }

XdoArgs Up(const std::string& button) { return {"mouseup", button}; }

// Each move is synced, so neighbouring points must differ or the tool waits for ever.
XdoArgs Drag(int x0, int y0, int x1, int y1, const std::vector<std::pair<int, int>>& through) {
  XdoArgs steps = Then(MoveTo(x0, y0), Down());
  for (const auto& [x, y] : through) steps = Then(std::move(steps), MoveTo(x, y));
  return Then(std::move(steps), MoveTo(x1, y1), Up());
}

XdoArgs Key(const std::vector<std::string>& keys, int delayMs) {
  XdoArgs steps{"key"};
  if (delayMs > 0) steps.insert(steps.end(), {"--delay", std::to_string(delayMs)});
  steps.insert(steps.end(), keys.begin(), keys.end());
  return steps;
}

XdoArgs Type(const std::string& text, int delayMs) {
  if (delayMs <= 0) return {"type", text};
  return {"type", "--delay", std::to_string(delayMs), text};
}

XdoArgs Sleep(double seconds) {
  std::ostringstream text;
  // Stream output gives 0.3 as "0.3", where std::to_string would give "0.300000".
  text << seconds;
  return {"sleep", text.str()};
}

XdoArgs Then(XdoArgs first, const XdoArgs& next) {
  first.insert(first.end(), next.begin(), next.end());
  return first;
}

}  // namespace xdo
