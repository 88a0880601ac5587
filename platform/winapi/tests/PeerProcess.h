// The second process of the cross-process tests (helpers/winapi_peer.cpp)
// and the private window directory every test process shares only with the
// peers it starts, so tests running side by side never see each other.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "winapi/winuser.h"

extern char** environ;

struct PrivateDirectory {
  PrivateDirectory() {
    char pattern[] = "/tmp/kavrel-winapi-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
      path = pattern;
      setenv("KAVREL_WINAPI_DIR", pattern, 1);
    }
  }
  ~PrivateDirectory() {
    std::error_code ec;
    // Only the process that made it: a forked child's end leaves it.
    if (!path.empty() && getpid() == maker) std::filesystem::remove_all(path, ec);
  }
  // The socket a process of the tests' session listens on, in the
  // session's folder inside this one; empty when there is none.
  std::string SocketOf(pid_t pid) const {
    const std::string name = "p" + std::to_string(pid) + ".sock";
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec)) {
      if (entry.path().filename() == name) return entry.path().string();
    }
    return {};
  }
  std::string path;
  pid_t maker = getpid();
};
inline PrivateDirectory g_directory;

class Peer {
 public:
  // `library`: see helpers/winapi_peer.cpp. `errors`: a file that takes the
  // peer's standard error (else it is the test's).
  explicit Peer(const std::string& title, const std::string& library = std::string(),
                const std::string& errors = std::string()) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (!errors.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "winapi_peer").string();
    std::vector<char*> argv{program.data(), const_cast<char*>(title.c_str())};
    if (!library.empty()) argv.push_back(const_cast<char*>(library.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    unsigned value = 0;
    EXPECT_EQ(std::fscanf(out, "ready %u", &value), 1);
    std::fclose(out);
    hwnd_ = value;
  }
  ~Peer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  HWND hwnd() const { return hwnd_; }
  pid_t pid() const { return pid_; }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  HWND hwnd_ = 0;
};
