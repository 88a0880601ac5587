// The stand-in storage server as a child process, for tests that cut
// connections: the server finds the socket to cut among its own process's
// descriptors, which must not be the test's.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

class TestbedProcess {
 public:
  // Starts storage_testbed (beside the test program) with these arguments.
  explicit TestbedProcess(const std::vector<std::string>& args) {
    std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "storage_testbed").string();
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char line[64] = {};
    if (pid_ > 0 && read(out[0], line, sizeof(line) - 1) > 0) std::sscanf(line, "port %d", &port_);
    close(out[0]);
  }

  ~TestbedProcess() { Stop(); }
  TestbedProcess(const TestbedProcess&) = delete;
  TestbedProcess& operator=(const TestbedProcess&) = delete;

  // Ends the server once its requests are done; true when it exited cleanly.
  bool Stop() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};
