// The stand-in listener (helpers/wobrel_listener.cpp) as a second process,
// and the private object folder this test program shares only with it.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// Made as a global, so the folder is in the environment before the tests run, and each listener
// inherits it through environ.
struct PrivateObjects {
  PrivateObjects() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/kavrel-wobrel-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
      path = pattern;
      chmod(pattern, 0700);
      setenv("KAVREL_OBJECTS_DIR", pattern, 1);
    }
  }
  ~PrivateObjects() {
    std::error_code ec;
    // A forked copy of this process would run this destructor too; the pid check keeps it from
    // deleting the folder its parent still uses.
    if (!path.empty() && getpid() == maker) std::filesystem::remove_all(path, ec);
  }
  std::string path;
  pid_t maker = getpid();
};
inline PrivateObjects g_objects;

class ListenerProcess {
 public:
  // The counter gives each listener its own file, so a test cannot read a text left by an earlier
  // one.
  ListenerProcess() : textFile_(g_objects.path + "/received." + std::to_string(++count_)) {
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child must not keep the parent's ends: with in[1] open it would never see its own input
    // end.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "wobrel_listener").string();
    std::vector<char*> argv{program.data(), textFile_.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // With out[1] left open here, Line would block after the child's death instead of reading end
    // of file.
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
    // "ready" is printed once the event, mutex and block exist, so a write made after this
    // constructor finds them.
    EXPECT_EQ(Line(), "ready");
  }
  ~ListenerProcess() {
    // After Kill pid_ is -1, and kill(-1) would signal every process this user may signal, so a
    // second Kill must not happen.
    if (pid_ > 0) Kill();
    std::fclose(to_);
    std::fclose(from_);
  }
  // Sends a command and gives the answer line.
  std::string Ask(const std::string& command) {
    std::fprintf(to_, "%s\n", command.c_str());
    // Without the flush the command would stay in the buffer while Line waits for its answer.
    std::fflush(to_);
    return Line();
  }
  std::string Received() const {
    std::ifstream in(textFile_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Kill() {
    kill(pid_, SIGKILL);
    // Waiting here means the process is really gone when Kill returns, not merely signalled.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::string Line() {
    char buffer[128] = {};
    if (std::fgets(buffer, sizeof buffer, from_) == nullptr) return "";
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  static inline int count_ = 0;
  std::string textFile_;
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};
