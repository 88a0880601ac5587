// Sixteen live cells of 1080p H.264 in one worker process. The media server
// serves one prepared file (nothing is encoded while measuring). Prints the
// worker's CPU per stream while it decodes and draws all sixteen, the CPU of
// "ffmpeg -i <url> -f null -" decoding the same sixteen streams in the same
// run, their ratio (goal: at most 1.3), and the time from the live start
// (command 12) to the first drawn picture of each cell.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VideoWindow.h"
#include "WorkerTestSupport.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "testbed/LivePlatform.h"
#include "winapi/registry.h"

extern char** environ;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCells = 16;
constexpr int kMeasureSeconds = 8;

double CpuSecondsOf(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Sixteen ffmpeg decoders of the same URL at once: their CPU seconds in all.
double FfmpegCpuSeconds(const std::string& url) {
  std::vector<pid_t> children;
  const std::string seconds = std::to_string(kMeasureSeconds);
  for (int i = 0; i < kCells; ++i) {
    const char* argv[] = {"ffmpeg", "-nostdin", "-loglevel", "error", "-rtsp_transport", "tcp", "-i", url.c_str(),
                          "-t", seconds.c_str(), "-f", "null", "-", nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, const_cast<char**>(argv), environ) == 0) children.push_back(pid);
  }
  double total = 0;
  for (pid_t pid : children) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  return total;
}

void SetSetting(const char* name, const std::string& value) {
  HKEY key = 0;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kavrel\\Tarrowen", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

}  // namespace

int main() {
  const fs::path root = TestRoot();
  setenv("KAVREL_REGISTRY", (root / "registry").c_str(), 1);
  SetSetting("GatewayUser", testbed::LivePlatform::kGatewayUser);
  SetSetting("GatewayPassword", testbed::LivePlatform::kGatewayPassword);
  const fs::path movie = root / "bench-1080p.ts";
  const std::string make = "ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 30 "
                           "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -f mpegts '" + movie.string() + "'";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "the 1080p file could not be made\n");
    return 1;
  }
  testbed::MediaServer::Options options;
  options.file = movie.string();
  testbed::LivePlatform bed(options);
  bed.Answer(testbed::LIVE_CAMERA{});

  WorkerClient client(root / "Client");
  client.WriteTable(WorkerClient::Item(1, true));
  CWorkProcessMgr& mgr = *CWorkProcessMgr::GetInstance();
  mgr.InitProcess(client.Wnd(), client.Folder());
  if (!client.PumpUntil([&] { return !client.workerPids.empty(); })) return 1;
  const int workerPid = client.workerPids[0];

  std::vector<std::unique_ptr<VideoWindow>> cells;
  std::vector<Clock::time_point> started(kCells);
  std::vector<double> firstPictureMs(kCells, -1);
  for (int i = 0; i < kCells; ++i) {
    cells.push_back(std::make_unique<VideoWindow>(480, 270, (i % 4) * 480, (i / 4) * 270));
    REALPLAY_START_INFO live;
    live.windowKey = 200 + i;
    live.resultWnd = client.Wnd();
    live.camera.videoWnd = cells[i]->Wnd();
    std::strcpy(live.camera.indexCode, "cam-1");
    std::strcpy(live.camera.serviceAddress, "127.0.0.1");
    live.camera.servicePort = bed.service.Port();
    started[i] = Clock::now();
    mgr.SendCmd(1, PLAY_CMD_REALPLAY_START, &live, sizeof live);
  }
  client.PumpUntil([&] {
    bool all = true;
    for (int i = 0; i < kCells; ++i) {
      if (firstPictureMs[i] < 0 && cells[i]->DrawingFlag() == 1) {
        firstPictureMs[i] = std::chrono::duration<double, std::milli>(Clock::now() - started[i]).count();
      }
      all = all && firstPictureMs[i] >= 0;
    }
    return all;
  }, 60000);

  const double cpuBefore = CpuSecondsOf(workerPid);
  const auto begin = Clock::now();
  client.PumpUntil([] { return false; }, kMeasureSeconds * 1000);
  const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
  const double workerCpu = CpuSecondsOf(workerPid) - cpuBefore;
  const double ffmpegCpu = FfmpegCpuSeconds(bed.media.Url("/bench"));

  std::vector<double> sorted = firstPictureMs;
  std::sort(sorted.begin(), sorted.end());
  const double workerPerStream = workerCpu / wall / kCells * 100;
  const double ffmpegPerStream = ffmpegCpu / kMeasureSeconds / kCells * 100;
  std::printf("cells: %d of 1920x1080 H.264 at 25 frames/s, drawn into 480x270 windows\n", kCells);
  std::printf("worker decode and draw: %.1f %% of a core per stream\n", workerPerStream);
  std::printf("ffmpeg -f null decode:  %.1f %% of a core per stream\n", ffmpegPerStream);
  std::printf("ratio worker / ffmpeg:  %.2f (goal: at most 1.3)\n", workerPerStream / ffmpegPerStream);
  std::printf("command 12 to first drawn picture: min %.0f ms, median %.0f ms, max %.0f ms%s\n", sorted.front(),
              sorted[kCells / 2], sorted.back(), sorted.front() < 0 ? " (some cells drew nothing)" : "");
  mgr.QuitAllProcess();
  WaitProcessGone(workerPid, 10000);
  return 0;
}
