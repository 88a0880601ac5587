// Decode-and-draw CPU per stream of the stream client and the player library
// against ffmpeg on the same streams, and the time to the first picture.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fendrow/fendrow.h"
#include "gorsuth/gorsuth.h"
#include "winapi/windows.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Measures what decoding and drawing a number of live streams costs in CPU, first through the
// stream client and player in this process, then through one ffmpeg process per stream. A separate
// server process feeds both from a prepared clip, and the two runs follow one another so they
// don't compete. In the first run packets go from the session callback into a player port, and
// decoded pictures come back to a second callback. Both callbacks find their state in a shared
// table of cells, which must keep its place while sessions run.
struct Cell {
  int32_t port = -1;
  int32_t session = -1;
  HWND window = 0;
  Clock::time_point started;
  std::atomic<int64_t> firstFrameUs{-1};
  std::atomic<int> frames{0};
};

// Sized once before any session starts, as OnData indexes it and OnFrame holds raw pointers into
// it. The atomics make a cell neither copyable nor movable, so the table can't grow by push_back.
std::vector<Cell> g_cells;

// RUSAGE_SELF sums the threads of this process; RUSAGE_CHILDREN counts a child once it has been
// waited for.
double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The argument list is taken by value because argv points into its strings, which must live until
// the spawn call returns. Gives -1 when the program can't be started.
pid_t Spawn(std::vector<std::string> args, int stdoutFd = -1) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void OnData(int32_t, int32_t user, int32_t type, const void* data, int32_t length) {
  if (type != FENDROW_DATA_MEDIA || length <= 12) return;
  const auto* p = static_cast<const uint8_t*>(data);
  // The RTP header is 12 bytes plus four for each contributing source, counted in the low four
  // bits of the first byte: 0x80 skips 12 bytes, 0x82 skips 20.
  const int skip = 12 + 4 * (p[0] & 0x0F);
  if (length > skip) DB33_Tuvesk_InputData(g_cells[user].port, p + skip, static_cast<uint32_t>(length - skip));
}

void OnFrame(int32_t, const char*, int32_t, const DB33_FRAME_INFO*, void* user, int32_t) {
  Cell& cell = *static_cast<Cell*>(user);
  // The old value of the counter is tested, so one call alone sees 0 and stamps the time.
  if (cell.frames++ == 0)
    cell.firstFrameUs =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - cell.started).count();
}

fs::path PreparedStream() {
  const fs::path file = fs::temp_directory_path() / "kavrel-bench-1080p.ts";
  // A clip left by an earlier run is reused; after changing the ffmpeg options, delete it by hand
  // to have it encoded again.
  if (!fs::exists(file)) {
    const std::string command =
        "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 60 -c:v libx264 -preset veryfast "
        "-tune zerolatency -g 25 -b:v 4M -f mpegts '" + file.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
  }
  return file;
}

struct Figures {
  double cpuPerStream = 0;  // share of a core per stream
  int pictures = 0;
  std::vector<double> firstPictureMs;
};

// Our road: stream client, player, drawing into a 480x270 window per cell.
Figures RunOurs(const std::string& url, int cells, int seconds) {
  setenv("KAVREL_WINAPI_DIR", (fs::temp_directory_path() / "kavrel-bench-winapi").c_str(), 1);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "BenchCell";
  RegisterClassA(&wc);
  Fendrow_InitLib();
  g_cells = std::vector<Cell>(cells);
  const double cpuBefore = CpuSeconds(RUSAGE_SELF);
  const auto wallBefore = Clock::now();
  for (int i = 0; i < cells; ++i) {
    Cell& c = g_cells[i];
    // Four windows to a row: cell 5 lands at x 480, y 270, and 16 cells fill 1920x1080.
    c.window = CreateWindowExA(0, "BenchCell", "", WS_POPUP | WS_VISIBLE, (i % 4) * 480, (i / 4) * 270, 480, 270, 0,
                               0, 0, nullptr);
    // The port is opened, given its callback and set playing before the session starts, since data
    // may arrive as soon as it does.
    DB33_Tuvesk_GetPort(&c.port);
    DB33_Tuvesk_OpenStream(c.port, nullptr, 0, 8u << 20);
    DB33_Tuvesk_SetDecCallBackExMend(c.port, OnFrame, nullptr, 0, &c);
    DB33_Tuvesk_Play(c.port, c.window);
    c.session = Fendrow_CreateSession();
    Fendrow_SetPsDataCallBack(c.session, OnData, i);
    c.started = Clock::now();
    const std::string u = url + std::to_string(i);
    if (Fendrow_Start(c.session, 0, u.c_str(), "Fendrow", FENDROW_TRANSPORT_TCP, "", "") != 0)
      std::fprintf(stderr, "cell %d did not start\n", i);
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds));  // the span measured
  Figures f;
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  // Read before the teardown, so closing isn't counted, though setup is. With 16 cells, 8 CPU
  // seconds over 10 seconds of wall time give 8 / 10 / 16 = 0.05 of a core.
  f.cpuPerStream = (CpuSeconds(RUSAGE_SELF) - cpuBefore) / wall / cells;
  for (Cell& c : g_cells) {
    f.pictures += c.frames;
    if (c.firstFrameUs >= 0) f.firstPictureMs.push_back(c.firstFrameUs / 1000.0);
    // The session goes before the port, because its data callback feeds that port.
    Fendrow_DestroySession(c.session);
    DB33_Tuvesk_Stop(c.port);
    DB33_Tuvesk_CloseStream(c.port);
    DB33_Tuvesk_FreePort(c.port);
    DestroyWindow(c.window);
  }
  Fendrow_FiniLib();
  std::sort(f.firstPictureMs.begin(), f.firstPictureMs.end());
  return f;
}

// ffmpeg on the same streams for the same time, each in its own process.
double RunFfmpeg(const std::string& url, int cells, int seconds) {
  const double before = CpuSeconds(RUSAGE_CHILDREN);
  std::vector<pid_t> peers;
  const auto wallBefore = Clock::now();
  for (int i = 0; i < cells; ++i)
    peers.push_back(Spawn({"ffmpeg", "-loglevel", "error", "-rtsp_transport", "tcp", "-i", url + std::to_string(i),
                           "-t", std::to_string(seconds), "-f", "null", "-"}));
  // Without these waits the children's CPU time would be missing from the second reading. The
  // server is reaped later, so its time stays out.
  for (pid_t p : peers) waitpid(p, nullptr, 0);
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  return (CpuSeconds(RUSAGE_CHILDREN) - before) / wall / cells;
}

}  // namespace

int main(int argc, char** argv) {
  const int cells = argc > 1 ? std::atoi(argv[1]) : 16;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  const fs::path file = PreparedStream();
  if (file.empty()) return 1;

  int out[2];
  if (pipe(out) != 0) return 1;
  const fs::path server = fs::path(argv[0]).parent_path() / "media_server";
  const pid_t serverPid = Spawn({server.string(), "--file", file.string()}, out[1]);
  // With the parent's write end closed, the read below ends if the server exits without printing a
  // port, instead of blocking.
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  unsigned serverPort = 0;
  if (serverPid < 0 || fscanf(lines, "port %u", &serverPort) != 1) return 1;
  const std::string url = "rtsp://127.0.0.1:" + std::to_string(serverPort) + "/live/";

  const Figures ours = RunOurs(url, cells, seconds);
  const double theirs = RunFfmpeg(url, cells, seconds);
  kill(serverPid, SIGINT);
  waitpid(serverPid, nullptr, 0);
  // The read end stays open until the server has exited, so a late print can't hit a broken pipe.
  fclose(lines);

  std::printf("cells %d, %d s, 1920x1080 H.264 25 fps over RTSP/TCP\n", cells, seconds);
  std::printf("stream client + player, decode and draw: %.1f%% of a core per stream (%d pictures)\n",
              ours.cpuPerStream * 100, ours.pictures);
  std::printf("ffmpeg -i <url> -f null -:               %.1f%% of a core per stream\n", theirs * 100);
  // Below 1 means less CPU than ffmpeg.
  std::printf("ratio %.2f\n", theirs > 0 ? ours.cpuPerStream / theirs : 0.0);
  const auto& firsts = ours.firstPictureMs;
  // The times were sorted by RunOurs, so the last is the largest; with 16 of them the median shown
  // is the ninth smallest.
  if (!firsts.empty())
    std::printf("start to first picture: median %.0f ms, max %.0f ms (%zu of %d cells)\n", firsts[firsts.size() / 2],
                firsts.back(), firsts.size(), cells);
  return 0;
}
