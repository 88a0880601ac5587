/*
 * Runs a separate crasher program and checks which signal ended it and what report it left, since
 * the test process itself must survive. CrashChild starts the program, waits for it, then reads
 * and deletes the reports in the dump folder. The deletion lets the tests remove their temporary
 * folders afterwards.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct ChildRun {
  // Stays 0 when the child exits normally, for instance with 127 because the program could not be
  // started.
  int signal = 0;
  std::vector<std::string> reports;  // file contents
};

ChildRun CrashChild(const std::string& dir, const char* how) {
  ChildRun run;
  pid_t pid = fork();
  if (pid == 0) {
    execl("./feskarl_crasher", "feskarl_crasher", dir.c_str(), how, static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit leaves without running the exit handlers copied from
    // the test process.
    _exit(127);
  }
  int status = 0;
  // The child has ended after this, so its report is complete when it is read below.
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  // The child gets the folder as given; opendir here needs forward slashes.
  std::string posix = dir;
  for (char& c : posix) {
    if (c == '\\') c = '/';
  }
  if (DIR* d = opendir(posix.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.rfind("crash_", 0) != 0) continue;
      std::ifstream in(posix + "/" + name);
      std::stringstream ss;
      ss << in.rdbuf();
      run.reports.push_back(ss.str());
      std::remove((posix + "/" + name).c_str());
    }
    closedir(d);
  }
  return run;
}

std::string TempDir() {
  char dir[] = "/tmp/feskarlXXXXXX";
  return mkdtemp(dir) ? dir : "/tmp";
}

TEST(FeskarlTest, CrashLeavesAReportWithABacktrace) {
  struct Case {
    const char* how;
    int signal;
    const char* name;
    const char* frame;  // a function the backtrace must name
  } cases[] = {{"segv", SIGSEGV, "SIGSEGV", "CrashHere"}, {"abort", SIGABRT, "SIGABRT", "abort"}};
  for (const auto& c : cases) {
    std::string base = TempDir();
    // The program passes its folder with a Windows separator.
    ChildRun run = CrashChild(base + "\\Dump", c.how);
    EXPECT_EQ(run.signal, c.signal) << c.how;
    // ASSERT, because reports[0] is read below.
    ASSERT_EQ(run.reports.size(), 1u) << c.how;
    EXPECT_NE(run.reports[0].find(std::string("signal: ") + c.name), std::string::npos);
    EXPECT_NE(run.reports[0].find("backtrace:"), std::string::npos);
    EXPECT_NE(run.reports[0].find(c.frame), std::string::npos) << run.reports[0];
    // The inner folder goes first, as rmdir removes only empty folders.
    rmdir((base + "/Dump").c_str());
    rmdir(base.c_str());
  }
}

TEST(FeskarlTest, RemovedHandlerWritesNothing) {
  std::string base = TempDir();
  ChildRun run = CrashChild(base, "none");
  // The crash still ends the child with its signal; only the report is absent.
  EXPECT_EQ(run.signal, SIGSEGV);
  EXPECT_TRUE(run.reports.empty());
  rmdir(base.c_str());
}

}  // namespace
