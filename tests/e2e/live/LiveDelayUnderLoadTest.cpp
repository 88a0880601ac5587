// A live cell on a machine whose every core is busy with another load: the
// real worker and its plug-in play the media server's clock stream into a
// video window of this process, and the clock drawn in the window stays
// within a second of the stream. Run alone (its load would distort other
// tests, and theirs this one): CTest label cpu_load.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "Screenshots.h"
#include "TestSandbox.h"
#include "VideoWindow.h"
#include "WorkerTestSupport.h"
#include "core/WorkProcessMgr.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/WorkCmd.h"
#include "protocol/WorkResultMsg.h"
#include "testbed/LivePlatform.h"
#include "testbed_media/MediaServer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kCellWidth = 480;
constexpr int kCellHeight = 270;
constexpr DWORD kLimitMs = 30000;
constexpr time_t kBegin = 1700000000;
// The clock stream: long enough for the start, the idle look and the load.
constexpr int kStreamSeconds = 20;
constexpr auto kIdleLook = 2s;
constexpr auto kLoaded = 10s;
// What a live cell promises: never more than a second behind the stream.
constexpr int64_t kMostBehindMs = 1000;

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// A load on every core, in a process group of its own, ended with it.
class CpuLoad {
 public:
  CpuLoad() {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    // Its own time-out too, should this process end without ending it.
    const char* argv[] = {"stress-ng", "--cpu", "0", "--timeout", "60s", "--quiet", nullptr};
    if (posix_spawnp(&pid_, "stress-ng", nullptr, &attr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attr);
  }
  ~CpuLoad() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

class e2eLiveDelayTest : public WorkerFixture {
 protected:
  void SetUp() override {
    WorkerFixture::SetUp();
    unsetenv("VELLICOR_TEST_PICTURE");
    SandboxRegistry(TestRoot() / "registry");
    testbed::MediaServer::Options media;
    media.file = (TestRoot() / "clock.ts").string();
    ASSERT_TRUE(testbed::WriteRecordingFile(media.file, kBegin, kStreamSeconds, 960, 540));
    bed_ = std::make_unique<testbed::LivePlatform>(media);
    ASSERT_TRUE(bed_->MediaStarted());
    ASSERT_TRUE(bed_->ServiceStarted());
    StartWorker();
  }

  std::unique_ptr<testbed::LivePlatform> bed_;
};

TEST_F(e2eLiveDelayTest, ALiveCellStaysWithinASecondOfTheStreamOnABusyMachine) {
  VideoWindow video(kCellWidth, kCellHeight);
  bed_->Answer(testbed::LIVE_CAMERA{});
  REALPLAY_START_INFO live;
  live.windowKey = 1;
  live.resultWnd = client_->Wnd();
  live.camera.videoWnd = video.Wnd();
  std::strcpy(live.camera.indexCode, "cam-1");
  std::strcpy(live.camera.serviceAddress, "127.0.0.1");
  live.camera.servicePort = bed_->service.Port();
  std::strcpy(live.camera.domainCode, "5");
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_REALPLAY_START, &live, sizeof live), 1);
  std::optional<int64_t> shown;
  ASSERT_TRUE(client_->PumpUntil(
      [&] {
        shown = ShownTime(video);
        return shown.has_value();
      },
      kLimitMs))
      << "waited for the clock in the cell; start results: " << client_->msgs.size() << " messages";

  // The stream's clock runs with this machine's: how far the drawn clock is
  // behind is the wall time less the clock shown, less what it was on the
  // idle machine (the stream client's jitter hold, the server's own pace).
  struct Sample {
    int64_t atMs, clockMs;
  };
  const auto look = [&](std::chrono::milliseconds span) {
    std::vector<Sample> samples;
    const Clock::time_point end = Clock::now() + span;
    while (Clock::now() < end) {
      client_->PumpUntil([] { return false; }, 50);
      if (const auto t = ShownTime(video)) samples.push_back(Sample{SteadyMs(), *t});
    }
    return samples;
  };
  const std::vector<Sample> idle = look(std::chrono::duration_cast<std::chrono::milliseconds>(kIdleLook));
  ASSERT_GE(idle.size(), 5u) << "the clock read " << idle.size() << " times in " << kIdleLook.count() << " s";
  int64_t idleOffset = INT64_MAX;
  for (const Sample& s : idle) idleOffset = std::min(idleOffset, s.atMs - s.clockMs);

  std::vector<Sample> loaded;
  {
    CpuLoad load;
    ASSERT_TRUE(load.Running()) << "stress-ng (scripts/setup.sh installs it) did not start";
    loaded = look(std::chrono::duration_cast<std::chrono::milliseconds>(kLoaded));
    ASSERT_TRUE(SaveWindowShot(video.Wnd(), ArtifactPath("live_cell_under_load.png")));
  }
  ASSERT_GE(loaded.size(), 10u) << "the clock read " << loaded.size() << " times in " << kLoaded.count() << " s";
  int64_t worst = 0;
  int64_t worstAt = 0;
  for (const Sample& s : loaded) {
    const int64_t behind = s.atMs - s.clockMs - idleOffset;
    if (behind > worst) {
      worst = behind;
      worstAt = s.clockMs - kBegin * 1000;
    }
  }
  // The stream kept playing, and never fell a second behind.
  EXPECT_GT(loaded.back().clockMs - loaded.front().clockMs, 5000)
      << "the clock went from " << loaded.front().clockMs - kBegin * 1000 << " ms to "
      << loaded.back().clockMs - kBegin * 1000 << " ms of the stream in " << kLoaded.count() << " s";
  EXPECT_LT(worst, kMostBehindMs) << "the cell was " << worst << " ms further behind than on the idle machine, at "
                                  << worstAt << " ms of the stream";
  const std::string log = ReadWorkerLog();
  size_t drops = 0;
  for (size_t at = log.find("pictures dropped"); at != std::string::npos; at = log.find("pictures dropped", at + 1))
    ++drops;
  std::printf("%zu clock readings under load, at most %lld ms behind; the worker dropped pictures %zu times\n",
              loaded.size(), static_cast<long long>(worst), drops);
}

}  // namespace
