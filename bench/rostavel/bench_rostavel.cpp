// Rostavel against the curl program over loopback, with the stand-in
// storage server as a separate process:
//   - upload and download of a 256 MiB file, each beside curl doing the same
//     request; the ratio of the two throughputs is printed at the end;
//   - the peak resident set of a process that only uploads, for 256 MiB and
//     1 GiB files: it must not grow with the file.
// The files are made in a temporary folder at run time and deleted after.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "rostavel/rostavel.h"

// Times uploads and downloads through the library and through the curl program against a local
// server process, and measures the peak memory of uploading. The main function makes the test
// files, starts the server and uploads one file, whose id the download benchmarks then use, so
// these steps must come before the benchmarks run. Shared state sits in one global, which upload
// child processes don't inherit; they get the file and port as arguments. A custom reporter keeps
// the run times and prints the ratios at the end.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int64_t kMiB = 1024 * 1024;
// The server is started with this token and the curl requests carry it in their URLs, so both
// sides must use the same constant.
const std::string kToken = "0123456789abcdef0123456789abcdef";

// Filled in by main and StartServer before the first benchmark, then read by the benchmarks. The
// server's value of -1 means there is no process to stop.
struct Bench {
  fs::path dir;        // everything the benchmark writes
  fs::path serverRoot; // the server's files
  std::string file256;
  std::string file1g;
  std::string downloadId;
  pid_t server = -1;
  int port = 0;
};
Bench g;

// Resolved through /proc, so the server program is found beside this one whatever the working
// directory.
fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Writes one 4 MiB block over and over, so memory use doesn't depend on the file size: 256 MiB
// takes 64 writes. The last write is cut to what is left. The content is the same on each run.
void MakeFile(const std::string& path, int64_t size) {
  std::vector<char> block(4 * kMiB);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 13);
  std::ofstream out(path, std::ios::binary);
  for (int64_t left = size; left > 0; left -= static_cast<int64_t>(block.size())) {
    out.write(block.data(), static_cast<std::streamsize>(std::min<int64_t>(left, block.size())));
  }
}

// Runs a program, waits for it and gives its exit status; rusage when asked.
int Run(const std::vector<std::string>& args, rusage* usage = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  rusage ignored{};
  // wait4 reports the usage of this one child, where getrusage would mix in children reaped
  // earlier.
  wait4(pid, &status, 0, usage != nullptr ? usage : &ignored);
  // A child ended by a signal has no exit status and counts as -1, the same as one that couldn't
  // be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool StartServer() {
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string program = (ProgramFolder() / "storage_testbed").string();
  std::string root = g.serverRoot.string();
  std::vector<const char*> argv = {program.c_str(), "--root", root.c_str(), "--token", kToken.c_str(), nullptr};
  int rc = posix_spawn(&g.server, program.c_str(), &actions, nullptr, const_cast<char**>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before the read, or a server that dies silently would
  // leave the read blocked.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return false;
  }
  char line[64] = {};
  // Blocks until the server prints its port, which also shows that it has come up. One byte is
  // held back so the text stays zero-terminated for sscanf.
  ssize_t n = read(out[0], line, sizeof(line) - 1);
  close(out[0]);
  return n > 0 && std::sscanf(line, "port %d", &g.port) == 1;
}

void StopServer() {
  // Lets main call this even when no server was started; kill with a pid of -1 would signal every
  // process the user may signal.
  if (g.server <= 0) return;
  kill(g.server, SIGTERM);
  waitpid(g.server, nullptr, 0);
  g.server = -1;
}

// The port comes from the global, which is still 0 in an upload child, so UploadChild overwrites
// it.
STORAGE_SERVER_INFO Server() {
  STORAGE_SERVER_INFO info;
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.ip, "127.0.0.1");
  info.port = g.port;
  std::strcpy(info.user, "admin");
  std::strcpy(info.password, "admin");
  return info;
}

std::string RestUrl(const std::string& tail) {
  return "http://127.0.0.1:" + std::to_string(g.port) + "/fennow/services/rest" + tail;
}

// Uploaded files are not kept between runs; the download's source stays.
void ClearServer() {
  for (const auto& entry : fs::directory_iterator(g.serverRoot)) {
    // Relies on the server storing a file under its id as the file name. Removing the kept one
    // would make the download benchmarks fail.
    if (entry.path().filename() != g.downloadId) fs::remove(entry.path());
  }
}

// The library divides this total by the run time to show bytes per second; three uploads of 256
// MiB count as 768 MiB.
void Record(benchmark::State& state, int64_t bytes) { state.SetBytesProcessed(state.iterations() * bytes); }

void BM_UploadRostavel(benchmark::State& state) {
  STORAGE_SERVER_INFO info = Server();
  for (auto _ : state) {
    if (rostavel_file_upload(&info, g.file256.c_str(), nullptr, nullptr) != 0) state.SkipWithError("upload failed");
    // The clean-up is kept out of the timing, and it stops uploads from piling up on disk.
    state.PauseTiming();
    ClearServer();
    state.ResumeTiming();
  }
  Record(state, 256 * kMiB);
}

void BM_UploadCurlProgram(benchmark::State& state) {
  std::string url = RestUrl("/uploadService/httpFileUpload?token=" + kToken);
  for (auto _ : state) {
    // The same request as the library's: its headers and four form parts.
    int rc = Run({"curl", "-s", "-f", "-o", "/dev/null", "-u", "admin:admin", "-H",
                  "Content-Type: Multipart/form-data", "-H", "User-Agent: Http storage client", "-H", "Expect:",
                  "-F", "docSize=" + std::to_string(256 * kMiB), "-F", "docTitle=", "-F", "dirId=", "-F",
                  "file=@" + g.file256 + ";type=application/octet-stream", url});
    // The -f option makes curl exit with an error on an HTTP failure status, so a refused upload
    // isn't timed as a quick success. The time measured includes starting the curl process.
    if (rc != 0) state.SkipWithError("curl upload failed");
    state.PauseTiming();
    ClearServer();
    state.ResumeTiming();
  }
  Record(state, 256 * kMiB);
}

void BM_DownloadRostavel(benchmark::State& state) {
  STORAGE_SERVER_INFO info = Server();
  std::string out = (g.dir / "download.bin").string();
  for (auto _ : state) {
    if (rostavel_file_download_by_id(&info, out.c_str(), g.downloadId.c_str()) != 0) {
      state.SkipWithError("download failed");
    }
  }
  // Each iteration writes to the same path, so one removal at the end is enough.
  fs::remove(out);
  Record(state, 256 * kMiB);
}

void BM_DownloadCurlProgram(benchmark::State& state) {
  std::string out = (g.dir / "download.bin").string();
  std::string url = RestUrl("/CRL/downloadFile?id=" + g.downloadId + "&token=" + kToken + "&btime=&etime=");
  for (auto _ : state) {
    if (Run({"curl", "-s", "-f", "-u", "admin:admin", "-o", out, url}) != 0) state.SkipWithError("curl failed");
  }
  fs::remove(out);
  Record(state, 256 * kMiB);
}

// Peak resident set of a fresh process that only uploads the file.
void BM_UploadPeakResidentSet(benchmark::State& state) {
  // The argument is the size in MiB: 1024 picks the large file, any other value the 256 MiB one.
  const std::string& file = state.range(0) == 1024 ? g.file1g : g.file256;
  std::string self = fs::read_symlink("/proc/self/exe").string();
  int64_t peakKiB = 0;
  for (auto _ : state) {
    rusage usage{};
    // The program runs itself again because a peak resident set doesn't fall within a process:
    // measured here, a small upload would show the peak of whatever ran before it.
    if (Run({self, "--upload-child", file, std::to_string(g.port)}, &usage) != 0) {
      state.SkipWithError("upload process failed");
    }
    // Linux gives ru_maxrss in KiB, hence the counter's name.
    peakKiB = std::max<int64_t>(peakKiB, usage.ru_maxrss);
    state.PauseTiming();
    ClearServer();
    state.ResumeTiming();
  }
  state.counters["file_MiB"] = static_cast<double>(state.range(0));
  state.counters["peak_rss_KiB"] = static_cast<double>(peakKiB);
}

// Real time is used since curl and the server work in other processes, whose CPU time this one
// wouldn't show. The iteration count and real-time setting become part of the benchmark's name, so
// changing them means changing the names in PrintRatios too.
BENCHMARK(BM_UploadRostavel)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadCurlProgram)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadRostavel)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadCurlProgram)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadPeakResidentSet)->Arg(256)->Arg(1024)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps each run's time so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Keyed by the full name, so a repeated run replaces the earlier time.
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    auto ratio = [this](const char* ours, const char* theirs, const char* what) {
      auto a = times_.find(ours);
      auto b = times_.find(theirs);
      // A benchmark left out by a filter has no entry, and its ratio is skipped.
      if (a == times_.end() || b == times_.end() || a->second <= 0) return;
      // Both sides move the same bytes, so throughput is the inverse of time and curl's time goes
      // on top: 400 ms for curl against 200 ms for the library prints 2.00.
      std::printf("%s throughput, Rostavel / curl program: %.2f\n", what, b->second / a->second);
    };
    ratio("BM_UploadRostavel/iterations:3/real_time", "BM_UploadCurlProgram/iterations:3/real_time", "upload");
    ratio("BM_DownloadRostavel/iterations:3/real_time", "BM_DownloadCurlProgram/iterations:3/real_time",
          "download");
  }

 private:
  std::map<std::string, double> times_;
};

// Runs in the fresh process started by BM_UploadPeakResidentSet, which reads its exit status: 0
// for a finished upload, 1 for a failure.
int UploadChild(const char* file, const char* port) {
  if (rostavel_init() != 1) return 1;
  STORAGE_SERVER_INFO info = Server();
  info.port = std::atoi(port);
  int rc = rostavel_file_upload(&info, file, nullptr, nullptr);
  rostavel_fini();
  return rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Checked before anything else, so a child doesn't make its own test files or server, which
  // would also distort its peak memory.
  if (argc == 4 && std::strcmp(argv[1], "--upload-child") == 0) return UploadChild(argv[2], argv[3]);

  benchmark::Initialize(&argc, argv);
  std::string pattern = (fs::temp_directory_path() / "bench_rostavel_XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the string then holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("bench_rostavel: temporary folder");
    return 1;
  }
  g.dir = pattern;
  g.serverRoot = g.dir / "server";
  fs::create_directory(g.serverRoot);
  g.file256 = (g.dir / "file256.bin").string();
  g.file1g = (g.dir / "file1g.bin").string();
  MakeFile(g.file256, 256 * kMiB);
  MakeFile(g.file1g, 1024 * kMiB);

  int rc = 1;
  if (rostavel_init() == 1 && StartServer()) {
    STORAGE_SERVER_INFO info = Server();
    STORAGE_UPLOAD_RESULT uploaded{};
    // This upload proves the server works and provides the file for the download benchmarks.
    if (rostavel_file_upload(&info, g.file256.c_str(), nullptr, &uploaded) == 0) {
      g.downloadId = uploaded.id;
      RatioReporter reporter;
      benchmark::RunSpecifiedBenchmarks(&reporter);
      reporter.PrintRatios();
      rc = 0;
    } else {
      std::fprintf(stderr, "bench_rostavel: the first upload failed\n");
    }
  } else {
    std::fprintf(stderr, "bench_rostavel: cannot start the library or the storage server\n");
  }
  // Reached on success and on failure alike. The server is stopped before the folder holding its
  // files is deleted.
  StopServer();
  rostavel_fini();
  fs::remove_all(g.dir);
  benchmark::Shutdown();
  return rc;
}
