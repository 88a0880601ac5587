// FindWindow beside many windows of another process: a title nobody has,
// the last window another process made (by title, by class and title), and
// the first of a class, with 1000 and 5000 foreign windows.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "winapi/windows.h"

// Measures window lookup while a spawned peer holds many titled windows. A static object first
// points the window directory at a temporary folder through the environment, which the peer
// inherits, so both processes see the same windows. Each run then starts a peer, waits for its
// handle, checks one lookup for the expected outcome and times repeats of it.
extern char** environ;

namespace {

// A private window folder, so the benchmark meets no other program's windows.
struct PrivateFolder {
  // Runs during static initialisation, before main makes a window call. If no folder can be made,
  // path stays empty and the environment is left as it was.
  PrivateFolder() {
    char pattern[] = "/tmp/kavrel-directory-bench-XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
      path = pattern;
      setenv("KAVREL_WINAPI_DIR", pattern, 1);
    }
  }
  ~PrivateFolder() {
    // The error_code overload does not report failures by throwing, which would end the program
    // from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};
PrivateFolder g_folder;

// bench_winapi_peer with `count` titled windows (bench_peer.cpp).
struct TitledPeer {
  // The peer prints its line after making its windows, so once the constructor has read it, the
  // full count exists.
  explicit TitledPeer(int count) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bench_winapi_peer").string();
    std::string role = "titled", number = std::to_string(count);
    char* argv[] = {program.data(), role.data(), number.data(), nullptr};
    posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Lets the read below see end of file if the peer exits without printing.
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    unsigned value = 0;
    if (std::fscanf(out, "ready %u", &value) == 1) first = value;
    std::fclose(out);
  }
  ~TitledPeer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  HWND first = 0;
};

// The values travel as the second benchmark argument and are cast back in the switch.
enum Query { kNobodysTitle, kLastByTitle, kLastByClassAndTitle, kFirstOfClass };

void BM_FindWindowBesideForeignWindows(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TitledPeer peer(count);
  if (peer.first == 0) {
    state.SkipWithError("the peer did not start");
    return;
  }
  // Titles count from 0, so with 1000 windows the last is "titled 999".
  const std::string last = "titled " + std::to_string(count - 1);
  // A null class or title matches anything, so each query sets just what it searches by.
  LPCSTR className = nullptr;
  LPCSTR title = nullptr;
  switch (static_cast<Query>(state.range(1))) {
    case kNobodysTitle: title = "nobody has this title"; break;
    case kLastByTitle: title = last.c_str(); break;
    case kLastByClassAndTitle: className = "BenchTitled"; title = last.c_str(); break;
    case kFirstOfClass: className = "BenchTitled"; break;
  }
  const bool found = FindWindowA(className, title) != 0;
  // A hit is wrong for the title nobody has, and a miss is wrong for the other three; in both
  // cases the two sides are equal.
  if (found == (state.range(1) == kNobodysTitle)) {
    state.SkipWithError("FindWindow did not answer as expected");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(FindWindowA(className, title));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindWindowBesideForeignWindows)
    ->ArgNames({"windows", "query"})
    ->ArgsProduct({{1000, 5000}, {kNobodysTitle, kLastByTitle, kLastByClassAndTitle, kFirstOfClass}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
