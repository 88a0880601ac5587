// Live cells of one worker process against ffmpeg on the same media server,
// side by side in one run. The media server serves prepared files (nothing
// is encoded while measuring); every ffmpeg is
// "ffmpeg -rtsp_transport tcp -i <url> -f null -" on the same server.
//
//  1. the time from the live start (command 12) to the first picture drawn
//     in the cell, one cell at a time, broken into its steps;
//  2. 16 cells of 1920x1080 beside 16 ffmpeg: CPU per decoded picture of
//     each (goal: the worker at most 1.3 times ffmpeg's) and the pictures
//     per second each cell draws (goal: 25);
//  3. 64 cells of 640x360 drawn into 240x135 beside 64 ffmpeg: the pictures
//     per second of all the cells against all the ffmpeg (goal: 90 %).
//
// Pictures are counted where they arrive: the frames the worker finished in
// each cell's window, and the frame count ffmpeg reports about itself. A
// figure that could not be measured is printed with the reason instead.
//
// The worker is measured as it ships: from an optimised tree of its own,
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVREL_BENCH=ON
//   cmake --build build-rel -j 4 --target bench_live_cells
//   build-rel/bin/bench_live_cells big
// A run from a Debug tree says so at its top: its figures are not the product's.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "VideoWindow.h"
#include "WorkerTestSupport.h"
#include "core/WorkProcessMgr.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/WorkCmd.h"
#include "protocol/WorkResultMsg.h"
#include "testbed/LivePlatform.h"
#include "winapi/Canvas.h"
#include "winapi/registry.h"

extern char** environ;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBigCells = 16;
constexpr int kSmallCells = 64;
constexpr int kSingleStarts = 7;
constexpr double kMeasureSeconds = 10;
constexpr double kSettleSeconds = 3;
constexpr DWORD kFirstPictureLimitMs = 30000;
constexpr int kFileSeconds = 75;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string LoadAverages() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return "load " + one + " " + five + " " + fifteen + " on " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) +
         " cores";
}

// utime + stime of a live process, seconds; nullopt once it is gone.
std::optional<double> CpuSecondsOf(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int ThreadsOf(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  return -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// ffmpeg decoders of one URL, each reporting its frame count ten times a second into a file.
class FfmpegSet {
 public:
  FfmpegSet(const std::string& url, int count, const fs::path& folder) {
    for (int i = 0; i < count; ++i) {
      const std::string progress = (folder / ("ffmpeg-" + std::to_string(i) + ".progress")).string();
      fs::remove(progress);
      const char* argv[] = {"ffmpeg", "-nostdin", "-loglevel", "error", "-stats_period", "0.1", "-progress",
                            progress.c_str(), "-rtsp_transport", "tcp", "-i", url.c_str(), "-f", "null", "-",
                            nullptr};
      pid_t pid = -1;
      if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, const_cast<char**>(argv), environ) == 0) {
        pids_.push_back(pid);
        progress_.push_back(progress);
      }
    }
  }
  ~FfmpegSet() {
    for (pid_t pid : pids_) kill(pid, SIGTERM);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  int Started() const { return static_cast<int>(pids_.size()); }
  // Frames decoded so far by each (-1: none reported yet).
  std::vector<long> Frames() const {
    std::vector<long> out;
    for (const std::string& path : progress_) {
      std::ifstream in(path);
      std::string line;
      long frames = -1;
      while (std::getline(in, line))
        if (line.rfind("frame=", 0) == 0) frames = std::atol(line.c_str() + 6);
      out.push_back(frames);
    }
    return out;
  }
  // CPU seconds of each (nullopt: it ended).
  std::vector<std::optional<double>> Cpu() const {
    std::vector<std::optional<double>> out;
    for (pid_t pid : pids_) out.push_back(CpuSecondsOf(pid));
    return out;
  }

 private:
  std::vector<pid_t> pids_;
  std::vector<std::string> progress_;
};

void SetSetting(const char* name, const std::string& value) {
  HKEY key = 0;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kavrel\\Tarrowen", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

bool MakeFile(const fs::path& file, int width, int height, const char* bitrate) {
  if (fs::exists(file)) return true;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string make = "ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=" + size +
                           ":rate=25 -t " + std::to_string(kFileSeconds) +
                           " -c:v libx264 -preset ultrafast -g 25 -b:v " + bitrate + " -maxrate " + bitrate +
                           " -bufsize " + bitrate + " -pix_fmt yuv420p -f mpegts '" + file.string() + ".part' && mv '" +
                           file.string() + ".part' '" + file.string() + "'";
  return std::system(make.c_str()) == 0;
}

// The worker's record of one start's first picture: its steps in ms from
// the start, and when the start began on the monotonic clock.
struct WorkerFirst {
  double beganMs = -1, streamed = -1, data = -1, key = -1, decoded = -1, drawn = -1;
};

// Every start's record in the worker's log, by cell key, in order.
std::map<int, std::vector<WorkerFirst>> WorkerFirstPictures() {
  std::map<int, std::vector<WorkerFirst>> out;
  std::istringstream log(ReadWorkerLog());
  const std::string mark = "Cell ";
  std::string line;
  while (std::getline(log, line)) {
    const size_t at = line.find(" first picture, start at ");
    const size_t cell = line.rfind(mark, at);
    if (at == std::string::npos || cell == std::string::npos) continue;
    WorkerFirst f;
    int key = 0;
    if (std::sscanf(line.c_str() + cell,
                    "Cell %d first picture, start at %lf ms: stream started %lf ms, first data %lf ms, key frame %lf ms, "
                    "decoded %lf ms, drawn %lf ms",
                    &key, &f.beganMs, &f.streamed, &f.data, &f.key, &f.decoded, &f.drawn) == 7)
      out[key].push_back(f);
  }
  return out;
}

std::vector<WorkerFirst> WorkerFirstPictures(int key) { return WorkerFirstPictures()[key]; }

double MonotonicMs(Clock::time_point t) { return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count(); }

class Bench {
 public:
  Bench(WorkerClient& client, testbed::LivePlatform& bed) : client_(client), bed_(bed) {}

  REALPLAY_START_INFO Live(int key, HWND wnd) const {
    REALPLAY_START_INFO live;
    live.windowKey = key;
    live.resultWnd = client_.Wnd();
    live.camera.videoWnd = wnd;
    std::strcpy(live.camera.indexCode, "cam-1");
    std::strcpy(live.camera.serviceAddress, "127.0.0.1");
    live.camera.servicePort = bed_.service.Port();
    std::strcpy(live.camera.domainCode, "5");
    return live;
  }

  // The start results that came for a key, in order.
  std::vector<int> Results(int key) const {
    std::vector<int> out;
    for (const ReceivedMsg& m : client_.msgs)
      if (m.msg == WM_PLAY_START_RESULT && static_cast<int>(m.wParam) == key) out.push_back(static_cast<int>(m.lParam));
    return out;
  }

  void Stop(int key) {
    REALPLAY_STOP_PARAM stop{key};
    CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_REALPLAY_STOP, &stop, sizeof stop);
  }

  WorkerClient& client_;
  testbed::LivePlatform& bed_;
};

// The request time of the first `method` request at or after `from`; nullopt: none.
std::optional<Clock::time_point> RequestAfter(const testbed::MediaServer& media, const std::string& method,
                                              Clock::time_point from) {
  const std::vector<std::string> requests = media.Requests();
  const std::vector<Clock::time_point> times = media.RequestTimes();
  for (size_t i = 0; i < requests.size() && i < times.size(); ++i)
    if (times[i] >= from && requests[i].rfind(method + " ", 0) == 0) return times[i];
  return std::nullopt;
}

void PrintStep(const char* name, const std::vector<double>& values, const std::string& missing) {
  if (values.empty()) {
    std::printf("  %-44s not measured: %s\n", name, missing.c_str());
    return;
  }
  std::vector<double> s = values;
  std::sort(s.begin(), s.end());
  std::printf("  %-44s median %6.0f ms (min %.0f, max %.0f, %zu starts)\n", name, Median(s), s.front(), s.back(),
              s.size());
}

// Phase 1: one cell at a time, each start to its first drawn picture.
void FirstPictureSteps(Bench& bench, double workerStartMs) {
  std::printf("\n== time to the first picture: command 12 to the first picture drawn, one cell at a time\n");
  std::printf("   (%s)\n", LoadAverages().c_str());
  std::printf("  %-44s %6.0f ms (the client's start of the worker to its first beat)\n", "worker start:",
              workerStartMs);
  constexpr int kKey = 300;
  VideoWindow cell(480, 270);
  std::map<std::string, std::vector<double>> steps;
  std::vector<double> totals;
  std::string why;
  for (int i = 0; i < kSingleStarts; ++i) {
    const uint64_t framesBefore = winapi::ForeignFramesDrawn(cell.Wnd());
    const size_t resultsBefore = bench.Results(kKey).size();
    const size_t logBefore = WorkerFirstPictures(kKey).size();
    REALPLAY_START_INFO live = bench.Live(kKey, cell.Wnd());
    const Clock::time_point sent = Clock::now();
    CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_REALPLAY_START, &live, sizeof live);
    Clock::time_point seen{};
    bench.client_.PumpUntil(
        [&] {
          if (winapi::ForeignFramesDrawn(cell.Wnd()) > framesBefore) seen = Clock::now();
          return seen != Clock::time_point{};
        },
        kFirstPictureLimitMs);
    if (seen == Clock::time_point{}) {
      const std::vector<int> results = bench.Results(kKey);
      why = "start " + std::to_string(i + 1) + " drew nothing within " + std::to_string(kFirstPictureLimitMs / 1000) +
            " s (start result " +
            (results.size() > resultsBefore ? std::to_string(results.back()) : std::string("none")) + ")";
      bench.Stop(kKey);
      break;
    }
    totals.push_back(Ms(seen - sent));
    // The worker writes its record of the start once the picture is drawn.
    std::vector<WorkerFirst> records;
    bench.client_.PumpUntil([&] { return (records = WorkerFirstPictures(kKey)).size() > logBefore; }, 5000);
    const auto describe = RequestAfter(bench.bed_.media, "DESCRIBE", sent);
    const auto play = RequestAfter(bench.bed_.media, "PLAY", sent);
    if (records.size() > logBefore) {
      const WorkerFirst& w = records.back();
      const double begun = w.beganMs - MonotonicMs(sent);  // the start's own time, from the command
      steps["command to the cell"].push_back(begun);
      if (describe) steps["camera look-up and gateway login"].push_back(MonotonicMs(*describe) - w.beganMs);
      if (describe && play) steps["RTSP set-up (DESCRIBE to PLAY)"].push_back(Ms(*play - *describe));
      if (play && w.data >= 0) steps["PLAY to first data (jitter buffer)"].push_back(w.beganMs + w.data - MonotonicMs(*play));
      if (w.data >= 0 && w.key >= 0) steps["waiting for a key frame"].push_back(w.key - w.data);
      if (w.key >= 0 && w.decoded >= 0) steps["first decode (key frame to picture)"].push_back(w.decoded - w.key);
      if (w.decoded >= 0 && w.drawn >= 0) steps["first draw (decoded to drawn)"].push_back(w.drawn - w.decoded);
      if (w.drawn >= 0) steps["drawn to shown in the window"].push_back(Ms(seen - sent) - begun - w.drawn);
    } else {
      why = "the worker's log has no record of the first picture (is its level below info?)";
    }
    if (i == kSingleStarts - 1) {
      // What the last cell showed, to look at.
      bench.client_.PumpUntil([] { return false; }, 500);
      const fs::path png = fs::temp_directory_path() / "kavrel-bench-live" / "first-cell.png";
      if (SaveWindowPng(cell.Wnd(), png.c_str())) std::printf("  the cell's picture: %s\n", png.c_str());
    }
    bench.Stop(kKey);
    // The next start finds the cell stopped.
    bench.client_.PumpUntil([] { return false; }, 300);
  }
  const std::string missing = why.empty() ? "the step was not seen" : why;
  for (const char* name : {"command to the cell", "camera look-up and gateway login", "RTSP set-up (DESCRIBE to PLAY)",
                           "PLAY to first data (jitter buffer)", "waiting for a key frame",
                           "first decode (key frame to picture)", "first draw (decoded to drawn)",
                           "drawn to shown in the window"})
    PrintStep(name, steps[name], missing);
  if (totals.empty()) {
    std::printf("time to the first picture: not measured: %s\n", why.c_str());
  } else {
    std::printf("time to the first picture: median %.0f ms over %zu starts (goal: at most 500 ms)%s\n",
                Median(totals), totals.size(), why.empty() ? "" : (" - " + why).c_str());
  }
}

struct Grid {
  std::vector<std::unique_ptr<VideoWindow>> cells;
  std::vector<Clock::time_point> sent;
  std::vector<double> firstMs;
  std::vector<int> sendResults;  // of the client's SendCmd: 1 sent
};

// Starts `count` cells from key `firstKey` and waits until each drew (or the limit passed).
Grid StartGrid(Bench& bench, int firstKey, int count, int width, int height, int columns) {
  Grid g;
  g.sent.resize(count);
  g.firstMs.assign(count, -1);
  for (int i = 0; i < count; ++i) {
    g.cells.push_back(std::make_unique<VideoWindow>(width, height, (i % columns) * width, (i / columns) * height));
    REALPLAY_START_INFO live = bench.Live(firstKey + i, g.cells[i]->Wnd());
    g.sent[i] = Clock::now();
    g.sendResults.push_back(CWorkProcessMgr::GetInstance()->SendCmd(1, PLAY_CMD_REALPLAY_START, &live, sizeof live));
  }
  bench.client_.PumpUntil(
      [&] {
        bool all = true;
        for (int i = 0; i < count; ++i) {
          if (g.firstMs[i] < 0 && winapi::ForeignFramesDrawn(g.cells[i]->Wnd()) > 0) g.firstMs[i] = Ms(Clock::now() - g.sent[i]);
          all = all && g.firstMs[i] >= 0;
        }
        return all;
      },
      kFirstPictureLimitMs);
  return g;
}

// What the cells and the ffmpeg did in one measuring window.
struct Window {
  double seconds = 0;
  std::vector<double> cellRates;  // pictures per second of each cell
  double workerPictures = 0, workerCpu = 0;
  double ffmpegFrames = 0, ffmpegCpu = 0;
  int ffmpegMeasured = 0, ffmpegStarted = 0;
  std::vector<double> ffmpegRates;
  std::string why;  // not empty: what spoilt the window
};

Window Measure(Bench& bench, const Grid& g, const FfmpegSet& ffmpeg, int workerPid) {
  Window w;
  w.ffmpegStarted = ffmpeg.Started();
  // ffmpeg reads a few seconds of stream before its first frame, then
  // catches up: the window opens once every ffmpeg decodes at the stream's pace.
  bench.client_.PumpUntil(
      [&] {
        const std::vector<long> frames = ffmpeg.Frames();
        return std::all_of(frames.begin(), frames.end(), [](long f) { return f >= 0; });
      },
      kFirstPictureLimitMs);
  bench.client_.PumpUntil([] { return false; }, static_cast<DWORD>(kSettleSeconds * 1000));
  std::vector<uint64_t> before;
  for (const auto& c : g.cells) before.push_back(winapi::ForeignFramesDrawn(c->Wnd()));
  const auto cpuBefore = CpuSecondsOf(workerPid);
  const auto ffFramesBefore = ffmpeg.Frames();
  const auto ffCpuBefore = ffmpeg.Cpu();
  const Clock::time_point begin = Clock::now();
  bench.client_.PumpUntil([] { return false; }, static_cast<DWORD>(kMeasureSeconds * 1000));
  const auto ffFramesAfter = ffmpeg.Frames();
  const auto ffCpuAfter = ffmpeg.Cpu();
  const auto cpuAfter = CpuSecondsOf(workerPid);
  w.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  for (size_t i = 0; i < g.cells.size(); ++i) {
    const double pictures = static_cast<double>(winapi::ForeignFramesDrawn(g.cells[i]->Wnd()) - before[i]);
    w.cellRates.push_back(pictures / w.seconds);
    w.workerPictures += pictures;
  }
  if (!cpuBefore || !cpuAfter) w.why = "the worker ended while measuring";
  else w.workerCpu = *cpuAfter - *cpuBefore;
  for (size_t i = 0; i < ffFramesAfter.size(); ++i) {
    if (ffFramesBefore[i] < 0 || ffFramesAfter[i] < 0 || !ffCpuBefore[i] || !ffCpuAfter[i]) continue;
    ++w.ffmpegMeasured;
    w.ffmpegFrames += static_cast<double>(ffFramesAfter[i] - ffFramesBefore[i]);
    w.ffmpegCpu += *ffCpuAfter[i] - *ffCpuBefore[i];
    w.ffmpegRates.push_back(static_cast<double>(ffFramesAfter[i] - ffFramesBefore[i]) / w.seconds);
  }
  return w;
}

// The worker's steps of the grid's starts, medians over the cells.
void PrintGridSteps(const Grid& g, int firstKey, const testbed::MediaServer& media, const std::string& ffmpegPath) {
  // The cells' requests at the media server (ffmpeg's have a path of their own).
  std::map<std::string, std::vector<double>> requests;
  {
    const std::vector<std::string> lines = media.Requests();
    const std::vector<Clock::time_point> times = media.RequestTimes();
    for (size_t i = 0; i < lines.size() && i < times.size(); ++i) {
      if (times[i] < g.sent.front() || lines[i].find(ffmpegPath) != std::string::npos) continue;
      requests[lines[i].substr(0, lines[i].find(' '))].push_back(Ms(times[i] - g.sent.front()));
    }
  }
  for (const char* method : {"DESCRIBE", "PLAY"}) {
    const std::vector<double>& at = requests[method];
    if (!at.empty())
      std::printf("  the cells' %s at the media server: median %.0f ms, last %.0f ms after the first start\n", method,
                  Median(at), *std::max_element(at.begin(), at.end()));
  }
  // The worker writes each record just after the cell's first picture.
  const auto until = Clock::now() + std::chrono::seconds(5);
  std::map<int, std::vector<WorkerFirst>> all;
  const auto complete = [&] {
    for (size_t i = 0; i < g.cells.size(); ++i)
      if (all[firstKey + static_cast<int>(i)].empty()) return false;
    return true;
  };
  while (all = WorkerFirstPictures(), !complete() && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<double> command, streamed, data, key, decoded, drawn;
  for (size_t i = 0; i < g.cells.size(); ++i) {
    const std::vector<WorkerFirst>& records = all[firstKey + static_cast<int>(i)];
    if (records.empty()) continue;
    const WorkerFirst& w = records.back();
    command.push_back(w.beganMs - MonotonicMs(g.sent[i]));
    streamed.push_back(w.streamed);
    data.push_back(w.data);
    key.push_back(w.key);
    decoded.push_back(w.decoded);
    drawn.push_back(w.drawn);
  }
  if (command.empty()) {
    std::printf("  worker steps: not measured: the worker's log has no record of these cells' first pictures\n");
    return;
  }
  std::printf("  worker steps, medians over %zu cells: command to the cell %.0f ms, then from there: stream started "
              "%.0f ms, first data %.0f ms, key frame %.0f ms, decoded %.0f ms, drawn %.0f ms\n",
              command.size(), Median(command), Median(streamed), Median(data), Median(key), Median(decoded),
              Median(drawn));
}

void PrintFirstPictures(const char* what, const Grid& g) {
  const long unsent = std::count_if(g.sendResults.begin(), g.sendResults.end(), [](int r) { return r != 1; });
  if (unsent > 0)
    std::printf("%s: %ld of %zu start commands were not sent to the worker at once (the client's SendCmd answered "
                "other than 1: it held them, e.g. for a worker it found silent and started again)\n",
                what, unsent, g.sendResults.size());
  int drew = 0;
  for (double ms : g.firstMs) drew += ms >= 0 ? 1 : 0;
  if (drew == 0) {
    std::printf("%s: no cell drew within %u s\n", what, kFirstPictureLimitMs / 1000);
    return;
  }
  std::vector<double> drawn;
  for (double ms : g.firstMs)
    if (ms >= 0) drawn.push_back(ms);
  std::sort(drawn.begin(), drawn.end());
  std::printf("%s: %d of %zu cells drew, first picture median %.0f ms, last %.0f ms\n", what, drew, g.firstMs.size(),
              Median(drawn), drawn.back());
}

struct GridPlan {
  const char* label;
  int firstKey, count, width, height, columns;
  std::string ffmpegPath;  // the path ffmpeg asks the media server for
};

// A grid of cells started beside as many ffmpeg on the same media server,
// measured once all play.
Window GridBesideFfmpeg(Bench& bench, const testbed::MediaServer& media, int workerPid, const fs::path& root,
                        const GridPlan& plan) {
  FfmpegSet ffmpeg(media.Url(plan.ffmpegPath), plan.count, root);
  Grid g = StartGrid(bench, plan.firstKey, plan.count, plan.width, plan.height, plan.columns);
  PrintFirstPictures(plan.label, g);
  PrintGridSteps(g, plan.firstKey, media, plan.ffmpegPath);
  const Window w = Measure(bench, g, ffmpeg, workerPid);
  std::printf("   (%s at the end; worker threads: %d)\n", LoadAverages().c_str(), ThreadsOf(workerPid));
  // The cells stop before their windows go.
  for (int i = 0; i < plan.count; ++i) bench.Stop(plan.firstKey + i);
  bench.client_.PumpUntil([] { return false; }, 1000);
  return w;
}

void BigCells(Bench& bench, const testbed::MediaServer& media, int workerPid, const fs::path& root) {
  std::printf("\n== %d cells of 1920x1080 H.264 at 25 pictures/s (480x270 windows) beside %d ffmpeg\n", kBigCells,
              kBigCells);
  std::printf("   (%s at the start)\n", LoadAverages().c_str());
  const Window w = GridBesideFfmpeg(bench, media, workerPid, root, {"16 x 1080p start", 200, kBigCells, 480, 270, 4,
                                                                    "/bench-ffmpeg"});
  const double workerPerPicture = w.workerPictures > 0 ? w.workerCpu / w.workerPictures * 1000 : -1;
  const double ffmpegPerPicture = w.ffmpegFrames > 0 ? w.ffmpegCpu / w.ffmpegFrames * 1000 : -1;
  if (!w.why.empty() || w.workerPictures <= 0) {
    std::printf("CPU per picture, worker: not measured: %s\n",
                w.why.empty() ? "the cells drew no picture while measuring" : w.why.c_str());
  } else {
    std::printf("CPU per picture, worker: %.2f ms (%.0f pictures, %.2f cores)\n", workerPerPicture, w.workerPictures,
                w.workerCpu / w.seconds);
  }
  if (w.ffmpegFrames <= 0) {
    std::printf("CPU per picture, ffmpeg: not measured: %s\n",
                w.ffmpegStarted == 0 ? "ffmpeg could not be started" : "ffmpeg reported no frames while measuring");
  } else {
    std::printf("CPU per picture, ffmpeg: %.2f ms (%.0f pictures, %.2f cores, %d of %d processes)\n",
                ffmpegPerPicture, w.ffmpegFrames, w.ffmpegCpu / w.seconds, w.ffmpegMeasured, w.ffmpegStarted);
  }
  if (workerPerPicture > 0 && ffmpegPerPicture > 0)
    std::printf("CPU per picture, worker against ffmpeg: %.2f (goal: at most 1.3)\n", workerPerPicture / ffmpegPerPicture);
  else
    std::printf("CPU per picture, worker against ffmpeg: not measured: a side has no figure above\n");
  if (w.workerPictures <= 0) {
    std::printf("pictures per second per cell, 16 x 1080p: not measured: the cells drew no picture while measuring\n");
  } else {
    const auto [low, high] = std::minmax_element(w.cellRates.begin(), w.cellRates.end());
    std::printf("pictures per second per cell, 16 x 1080p: median %.1f, min %.1f, max %.1f (goal: 25; ffmpeg median %.1f)\n",
                Median(w.cellRates), *low, *high, Median(w.ffmpegRates));
  }
}

void SmallCells(Bench& bench, const testbed::MediaServer& media, int workerPid, const fs::path& root) {
  std::printf("\n== %d cells of 640x360 H.264 at 25 pictures/s (240x135 windows) beside %d ffmpeg\n", kSmallCells,
              kSmallCells);
  std::printf("   (%s at the start)\n", LoadAverages().c_str());
  bench.bed_.Answer(testbed::LIVE_CAMERA{.mediaPort = media.Port()});
  const Window w = GridBesideFfmpeg(bench, media, workerPid, root, {"64 x 360p start", 400, kSmallCells, 240, 135, 8,
                                                                    "/small-ffmpeg"});
  if (w.workerPictures <= 0 || w.ffmpegFrames <= 0) {
    std::printf("64-cell rate against 64 ffmpeg: not measured: %s\n",
                w.workerPictures <= 0 ? "the cells drew no picture while measuring"
                                      : "ffmpeg reported no frames while measuring");
  } else {
    const double workerRate = w.workerPictures / w.seconds / kSmallCells;
    const double ffmpegRate = w.ffmpegFrames / w.seconds / std::max(1, w.ffmpegMeasured);
    std::printf("64-cell rate, worker: %.1f pictures/s per cell (min %.1f), %.2f cores\n", workerRate,
                *std::min_element(w.cellRates.begin(), w.cellRates.end()), w.workerCpu / w.seconds);
    std::printf("64-cell rate, ffmpeg: %.1f pictures/s per process, %.2f cores, %d of %d processes\n", ffmpegRate,
                w.ffmpegCpu / w.seconds, w.ffmpegMeasured, w.ffmpegStarted);
    std::printf("64-cell rate against 64 ffmpeg: %.0f %% (goal: at least 90 %%)\n", workerRate / ffmpegRate * 100);
  }
}

}  // namespace

// bench_live_cells [all|first|big|small [worker-log-copy]]
int main(int argc, char** argv) {
  // What the cells draw is counted, not shown: no display's work is measured.
  unsetenv("DISPLAY");
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string only = argc > 1 ? argv[1] : "all";
  const fs::path root = TestRoot();
  setenv("KAVREL_REGISTRY", (root / "registry").c_str(), 1);
  SetSetting("GatewayUser", testbed::LivePlatform::kGatewayUser);
  SetSetting("GatewayPassword", testbed::LivePlatform::kGatewayPassword);
  SetSetting("NoticeWaitMs", "2000");
  // Prepared once per machine: making them is not measured.
  const fs::path files = fs::temp_directory_path() / "kavrel-bench-live";
  fs::create_directories(files);
  const fs::path big = files / "testsrc2-1920x1080-4M.ts";
  const fs::path small = files / "testsrc2-640x360-1M.ts";
  if (!MakeFile(big, 1920, 1080, "4M") || !MakeFile(small, 640, 360, "1M")) {
    std::printf("nothing measured: the stream files could not be made with ffmpeg\n");
    return 1;
  }
  testbed::MediaServer::Options bigOptions;
  bigOptions.file = big.string();
  testbed::LivePlatform bed(bigOptions);
  testbed::MediaServer::Options smallOptions;
  smallOptions.file = small.string();
  testbed::MediaServer smallMedia(smallOptions);
  if (!bed.MediaStarted() || !bed.ServiceStarted() || !bed.GatewayStarted() || !smallMedia.Start()) {
    std::printf("nothing measured: the local platform's servers could not start\n");
    return 1;
  }
  bed.Answer(testbed::LIVE_CAMERA{});

  WorkerClient client(root / "Client");
  client.WriteTable(WorkerClient::Item(1, true));
  CWorkProcessMgr& mgr = *CWorkProcessMgr::GetInstance();
  const Clock::time_point init = Clock::now();
  mgr.InitProcess(client.Wnd(), client.Folder());
  // Commands go to the worker once its window is registered, which may come after its first beat.
  if (!client.PumpUntil([&] { return !client.workerPids.empty() && !client.registeredKeys.empty(); }, 30000)) {
    std::printf("nothing measured: the worker did not start within 30 s\n");
    return 1;
  }
  const double workerStartMs = Ms(Clock::now() - init);
  const int workerPid = client.workerPids[0];
  Bench bench(client, bed);
  std::printf("bench_live_cells: one worker (pid %d) on the local platform's media server\n", workerPid);
#ifndef NDEBUG
  std::printf("NOTE: this tree is built without optimisation: the worker's CPU figures are not the product's "
              "(build the benchmark in a tree of its own with -DCMAKE_BUILD_TYPE=Release)\n");
#endif
  if (only == "all" || only == "first") FirstPictureSteps(bench, workerStartMs);
  if (only == "all" || only == "big") BigCells(bench, bed.media, workerPid, root);
  if (only == "all" || only == "small") SmallCells(bench, smallMedia, workerPid, root);
  mgr.QuitAllProcess();
  WaitProcessGone(workerPid, 10000);
  // A second argument: where to keep the worker's log of the run.
  if (argc > 2) std::ofstream(argv[2]) << ReadWorkerLog();
  return 0;
}
