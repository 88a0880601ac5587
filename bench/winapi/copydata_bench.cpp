// WM_COPYDATA round trips to a window of another process, for 0 B, 2 KB (a
// command record) and 64 KB blocks, beside a bare Unix-socket ping-pong of
// the same sizes (request with the block, 8-byte answer) as the floor.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "winapi/windows.h"

// Times a blocking SendMessage to a spawned peer and, for comparison, the same amount of data over
// a socket pair to a forked child. The peer announces its window handle on a pipe, and its answer
// must equal the block size. The socket side frames each request as an 8-byte size followed by the
// block, and gets the size back. Both helpers live for one benchmark run and are reaped at its
// end.
extern char** environ;

namespace {

// A stream socket may hand over fewer bytes than asked, hence the loop. End of stream and errors
// both give false, and a size of 0 succeeds without reading.
bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

struct PeerProcess {
  // Returns once the peer has printed its handle or closed its output; hwnd stays 0 if no handle
  // came.
  PeerProcess() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Looked up beside this executable, so the working directory does not matter.
    std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bench_copydata_peer").string();
    char* argv[] = {program.data(), nullptr};
    posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy of the write end open, a peer that died early would never cause end of file,
    // and the read below would hang.
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    unsigned value = 0;
    if (std::fscanf(out, "ready %u", &value) == 1) hwnd = value;
    std::fclose(out);
  }
  ~PeerProcess() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  HWND hwnd = 0;
};

void BM_CopyDataRoundTrip(benchmark::State& state) {
  PeerProcess peer;
  if (peer.hwnd == 0) {
    state.SkipWithError("peer did not start");
    return;
  }
  std::vector<char> block(static_cast<size_t>(state.range(0)), 'x');
  COPYDATASTRUCT cds{1, static_cast<DWORD>(block.size()), block.data()};
  for (auto _ : state) {
    if (SendMessageA(peer.hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)) != static_cast<LRESULT>(block.size())) {
      state.SkipWithError("wrong answer");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyDataRoundTrip)->Arg(0)->Arg(2048)->Arg(65536)->UseRealTime();

void BM_UnixSocketPingPong(benchmark::State& state) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  pid_t child = fork();
  // The child must drop its copy of the parent's end, or closing that end later would not end its
  // read loop.
  if (child == 0) {
    close(fds[0]);
    std::vector<char> buffer;
    uint64_t size = 0;
    while (ReadAll(fds[1], &size, sizeof(size))) {
      buffer.resize(size);
      if (size > 0 && !ReadAll(fds[1], buffer.data(), size)) break;
      if (!WriteAll(fds[1], &size, sizeof(size))) break;
    }
    // Skips the exit handlers and the stdio buffers inherited from the parent, which would
    // otherwise run or be written twice.
    _exit(0);
  }
  close(fds[1]);
  uint64_t size = static_cast<uint64_t>(state.range(0));
  std::vector<char> block(size, 'x');
  for (auto _ : state) {
    uint64_t answer = 0;
    WriteAll(fds[0], &size, sizeof(size));
    if (size > 0) WriteAll(fds[0], block.data(), size);
    ReadAll(fds[0], &answer, sizeof(answer));
    benchmark::DoNotOptimize(answer);
  }
  // The end of stream stops the child's loop, so this has to come before waitpid.
  close(fds[0]);
  waitpid(child, nullptr, 0);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnixSocketPingPong)->Arg(0)->Arg(2048)->Arg(65536)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
