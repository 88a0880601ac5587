// The X server's pointer moved and clicked by xdotool, as a person would,
// while the client's loop keeps running.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "DialogTestSupport.h"

extern char** environ;

inline bool XdoTool(const std::vector<std::string>& args) {
  std::vector<std::string> all{"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  bool ended = PumpAfxUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000);
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::vector<std::string> MoveTo(POINT pt) {
  return {"mousemove", "--sync", std::to_string(pt.x), std::to_string(pt.y)};
}
