// The playback road end to end: the client's worker manager starts the real
// worker, whose plug-in asks the testbed's service where the recordings
// are, finds them at the search service and plays them by time from the
// media server; the worker draws them into a video window of this process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "Screenshots.h"
#include "TestSandbox.h"
#include "VideoWindow.h"
#include "WorkerTestSupport.h"
#include "XdoTool.h"
#include "codepage/codepage.h"
#include "protocol/ClipRecordParam.h"
#include "protocol/LocalFilePlayInfo.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/PlaybackStartInfo.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/SnapshotParam.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "ipc/IPCMessages.h"
#include "plugin/ClientPlugIn.h"
#include "plugin/DebugMsgInfo.h"
#include "soaptestbed/SearchServer.h"
#include "testbed/CascadeGatewayServer.h"
#include "testbed/LivePlatform.h"
#include "testbed_media/MediaServer.h"
#include "testbed_media/PictureClock.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kCellWidth = 320;
constexpr int kCellHeight = 180;
constexpr DWORD kLimitMs = 30000;
constexpr int kBegin = 1700000000;
constexpr int kKey = 101;  // cell 1

// The cascade gateway's form of a local time.
std::string LocalText(time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

// The answer document of a cascade record query: files by their seconds
// from kBegin.
std::string CascadeDocument(const std::vector<std::pair<int, int>>& spans) {
  std::string items;
  for (const auto& [from, to] : spans) {
    items += "<Item><Name>f" + std::to_string(from) + "</Name><BeginTime>" + LocalText(kBegin + from) +
             "</BeginTime><EndTime>" + LocalText(kBegin + to) +
             "</EndTime><FileSize>900</FileSize><RecordType>1</RecordType></Item>";
  }
  return "<Message><Pack><File><RealFileNum>1</RealFileNum><FileInfolist>" + items +
         "</FileInfolist></File></Pack></Message>";
}

// The service's parameters of a camera behind the cascade gateway at port.
std::string CascadeParam(int port) {
  return "<Root><Camera><Id>1</Id><IndexCode>cam-1</IndexCode><DetailDevType>100</DetailDevType></Camera>"
         "<Query><ZoneId>5</ZoneId></Query><Cascade><Id>3</Id><Addr ip=\"127.0.0.1\" port=\"" +
         std::to_string(port) + "\"/></Cascade></Root>";
}

std::string PlayBackParam(int port) {
  return "<Root><Camera><Id>1</Id><IndexCode>cam-1</IndexCode><DetailDevType>100</DetailDevType></Camera>"
         "<Query><ZoneId>5</ZoneId><Drumtal ip=\"127.0.0.1\" port=\"" +
         std::to_string(port) + "\"/></Query><Cascade><Id>-1</Id></Cascade></Root>";
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class e2ePlaybackRoadTest : public WorkerFixture {
 protected:
  void SetUp() override {
    WorkerFixture::SetUp();
    unsetenv("VELLICOR_TEST_PICTURE");
    SandboxRegistry(TestRoot() / "registry");
    testbed::MediaServer::Options options;
    options.recordings = true;
    recordings_ = std::make_unique<testbed::MediaServer>(options);
    ASSERT_TRUE(recordings_->Start(0));
    ASSERT_TRUE(search_.Start());
    bed_.service.SetResult(PlayBackParam(search_.Port()));
    search_.SetResult(soaptestbed::RecordList("127.0.0.1", recordings_->Port(), "cam-1", kBegin, 3));
    client_->WriteSnapConfig((TestRoot() / "pictures").string(), (TestRoot() / "clips").string());
    StartWorker();
  }

  void SendStart(const VideoWindow& video, const char* locations = "2") {
    PLAYBACK_START_INFO start;
    start.windowKey = kKey;
    start.resultWnd = client_->Wnd();
    start.camera.beginTime = kBegin + 30;
    start.camera.endTime = kBegin + 3600;
    std::strcpy(start.camera.recordLocation, locations);
    std::strcpy(start.camera.decoderTag, "tag-7");
    start.camera.renderWnd = video.Wnd();
    std::strcpy(start.camera.indexCode, "cam-1");
    std::strcpy(start.camera.serviceAddress, "127.0.0.1");
    start.camera.servicePort = bed_.service.Port();
    std::strcpy(start.camera.domainCode, "5");
    ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_PLAYBACK_START, &start, sizeof start), 1);
  }

  template <typename T>
  void Send(int cmd, const T& record) {
    ASSERT_EQ(Mgr().SendCmd(1, cmd, &record, sizeof record), 1);
  }

  // Command 10: the cell plays the file into the window.
  void PlayLocalFile(const VideoWindow& video, const fs::path& file, const char* camera = "cam-1") {
    LOCAL_FILE_PLAY_INFO local;
    local.windowKey = kKey;
    local.resultWnd = client_->Wnd();
    local.videoWnd = video.Wnd();
    std::strcpy(local.indexCode, camera);
    std::strcpy(local.filePath, file.c_str());
    Send(PLAY_CMD_LOCAL_FILE, local);
  }

  // The lParams of msg for wParam, in order.
  std::vector<LPARAM> Params(UINT msg, WPARAM wParam) const {
    std::vector<LPARAM> out;
    for (const auto& m : client_->msgs)
      if (m.msg == msg && m.wParam == wParam) out.push_back(m.lParam);
    return out;
  }

  // The cell's last reported play time, 0 before one came.
  int PlayTime() const {
    const auto times = Params(WM_PLAYBACK_TIME, kKey - 100);
    return times.empty() ? 0 : static_cast<int>(times.back());
  }

  // Waits until the play time reported after now is within a second of `time`.
  bool PlayTimeReaches(int time) {
    client_->msgs.clear();
    return client_->PumpUntil([&] { return PlayTime() >= time && PlayTime() <= time + 1; }, kLimitMs);
  }

  bool ServerSaw(const std::string& part) {
    return client_->PumpUntil(
        [&] {
          for (const std::string& r : recordings_->Requests())
            if (r.find(part) != std::string::npos) return true;
          return false;
        },
        kLimitMs);
  }

  // Until the media server's count of `what` reaches n, this thread's
  // messages handled meanwhile as the client's own loop handles them: the
  // worker's heartbeats (without them the manager takes the worker for
  // silent after five seconds and puts another in its place at the next
  // command), the results the worker sends and waits for (its cell's thread
  // stands still until they are taken), and the pictures it draws, which
  // reach the video window only as its messages are handled.
  ::testing::AssertionResult ServerCounts(const char* what, const std::function<int()>& count, int n) {
    if (client_->PumpUntil([&] { return count() >= n; }, kLimitMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << kLimitMs << " ms for " << n << " " << what
                                         << ", the media server saw " << count();
  }
  ::testing::AssertionResult ServerPauses(int n) {
    const auto pauses = [&] {
      const std::vector<std::string> requests = recordings_->Requests();
      return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                            [](const std::string& r) { return r.rfind("PAUSE ", 0) == 0; }));
    };
    return ServerCounts("PAUSE requests", pauses, n);
  }
  ::testing::AssertionResult ServerPlays(int n) {
    return ServerCounts("PLAY answers", [&] { return recordings_->PlayCount(); }, n);
  }
  ::testing::AssertionResult ServerTeardowns(int n) {
    return ServerCounts("TEARDOWN requests", [&] { return recordings_->TeardownCount(); }, n);
  }

  // The time shown once it differs from `than`, and when it was seen.
  std::pair<int64_t, Clock::time_point> ShownAfter(const VideoWindow& video, int64_t than) {
    int64_t shown = than;
    client_->PumpUntil(
        [&] {
          const auto t = ShownTime(video);
          if (t && *t != than) shown = *t;
          return shown != than;
        },
        kLimitMs);
    return {shown, Clock::now()};
  }

  // A frame step (forward 1 or 0), then the picture shown once it differs
  // from `shown`: how far it moved.
  int64_t StepFrom(const VideoWindow& video, int64_t& shown, int forward) {
    Send(PLAY_CMD_FRAME_STEP, FRAME_STEP_PARAM{kKey, 1, forward, 0});
    const int64_t next = ShownAfter(video, shown).first;
    const int64_t moved = next - shown;
    shown = next;
    return moved;
  }

  // The recordings served at a small size, so that eight times the normal
  // rate stays within what a loaded machine encodes and decodes.
  void ServeSmallRecordings() {
    testbed::MediaServer::Options options;
    options.recordings = true;
    options.width = kCellWidth;
    options.height = kCellHeight;
    recordings_ = std::make_unique<testbed::MediaServer>(options);
    ASSERT_TRUE(recordings_->Start(0));
    search_.SetResult(soaptestbed::RecordList("127.0.0.1", recordings_->Port(), "cam-1", kBegin, 3));
  }

  // Started and showing the recording: the first time read from it.
  int64_t StartShowing(const VideoWindow& video) {
    SendStart(video);
    std::optional<int64_t> first;
    client_->PumpUntil(
        [&] {
          first = ShownTime(video);
          return first.has_value();
        },
        kLimitMs);
    return first.value_or(0);
  }

  testbed::LivePlatform bed_;
  soaptestbed::SearchServer search_;
  std::unique_ptr<testbed::MediaServer> recordings_;
};

TEST_F(e2ePlaybackRoadTest, ARecordingPlaysByTimeInTheCellAndFollowsTheControls) {
  VideoWindow video(kCellWidth, kCellHeight);
  SendStart(video);
  // The worker posts the recording's type right after the start's result.
  ASSERT_TRUE(client_->PumpUntil(
      [&] { return !Params(WM_PLAY_START_RESULT, kKey).empty() && !Params(WM_PLAYBACK_ACTIVE_TYPE, kKey).empty(); },
      kLimitMs))
      << "start results " << Params(WM_PLAY_START_RESULT, kKey).size() << ", type messages "
      << Params(WM_PLAYBACK_ACTIVE_TYPE, kKey).size();
  EXPECT_EQ(Params(WM_PLAY_RECORD_QUERY_RESULT, kKey), std::vector<LPARAM>{1});
  EXPECT_EQ(Params(WM_PLAY_START_RESULT, kKey), std::vector<LPARAM>{0});
  EXPECT_EQ(Params(WM_PLAYBACK_ACTIVE_TYPE, kKey).size(), 1u);
  std::vector<RECORD_SEGMENT_INFO> segments;
  for (const auto& c : client_->copyData) {
    if (c.id != PLAY_COPYDATA_SEGMENT || c.bytes.size() != sizeof(RECORD_SEGMENT_INFO)) continue;
    segments.emplace_back();
    std::memcpy(&segments.back(), c.bytes.data(), sizeof(RECORD_SEGMENT_INFO));
  }
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[0].windowKey, kKey);
  EXPECT_EQ(segments[0].beginTime, kBegin);
  EXPECT_EQ(segments[2].endTime, kBegin + 180);
  EXPECT_TRUE(ServerSaw("starttime=" + Utc(kBegin + 30) + "&endtime=" + Utc(kBegin + 180) + " Range: npt=0"));

  // The recording is drawn and its time runs from the start asked for.
  ASSERT_TRUE(client_->PumpUntil([&] { return video.DrawingFlag() == 1 && video.PictureSize().first > 0; }, kLimitMs));
  EXPECT_EQ(video.PictureSize(), std::make_pair(640, 360));
  // The first picture read shows the time asked for, within a second.
  std::optional<int64_t> shown;
  ASSERT_TRUE(client_->PumpUntil(
      [&] {
        shown = ShownTime(video);
        return shown.has_value();
      },
      kLimitMs));
  EXPECT_GE(*shown, (kBegin + 30) * 1000ll);
  EXPECT_LT(*shown, (kBegin + 31) * 1000ll);
  ASSERT_TRUE(PlayTimeReaches(kBegin + 31));
  const std::string first = ArtifactPath("playback_cell_1.png");
  const std::string second = ArtifactPath("playback_cell_2.png");
  ASSERT_TRUE(SaveWindowShot(video.Wnd(), first));
  ASSERT_TRUE(PlayTimeReaches(kBegin + 33));
  ASSERT_TRUE(SaveWindowShot(video.Wnd(), second));
  EXPECT_NE(PngRgb(first, 0, 0, kCellWidth, kCellHeight / 5),
            PngRgb(second, 0, 0, kCellWidth, kCellHeight / 5));

  // A jump to an absolute time moves the open stream; the time follows.
  PLAYBACK_SEEK_PARAM seek;
  seek.windowKey = kKey;
  seek.value = kBegin + 100;
  seek.mode = 2;
  Send(PLAY_CMD_PLAYBACK_SEEK, seek);
  EXPECT_TRUE(ServerSaw("Range: npt=70"));
  EXPECT_TRUE(PlayTimeReaches(kBegin + 101));
  // The picture shows the new time.
  EXPECT_TRUE(client_->PumpUntil(
      [&] {
        shown = ShownTime(video);
        return shown && *shown >= (kBegin + 100) * 1000ll && *shown < (kBegin + 103) * 1000ll;
      },
      kLimitMs))
      << shown.value_or(-1);
  ASSERT_TRUE(SaveWindowShot(video.Wnd(), ArtifactPath("playback_cell_seek.png")));

  // Half speed reaches the server as Scale 0.5; pause and resume.
  Send(PLAY_CMD_PLAYBACK_SPEED, PLAYBACK_SPEED_PARAM{kKey, 2});
  EXPECT_TRUE(ServerSaw("Scale: 0.5"));
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 1});
  EXPECT_TRUE(ServerPauses(1));
  const int plays = recordings_->PlayCount();
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 0});
  EXPECT_TRUE(ServerPlays(plays + 1));

  // Synchronous playback: the cell that is ahead waits, then goes on.
  SYNC_PLAY_GROUP group;
  group.active = 1;
  group.wait[kKey - 100] = 1;
  Send(PLAY_CMD_SYNC_GROUP, group);
  EXPECT_TRUE(ServerPauses(2));
  const int held = recordings_->PlayCount();
  group.wait[kKey - 100] = 0;
  Send(PLAY_CMD_SYNC_GROUP, group);
  EXPECT_TRUE(ServerPlays(held + 1));

  const int teardowns = recordings_->TeardownCount();
  Send(PLAY_CMD_PLAYBACK_STOP, PLAY_WND_HANDLE_PARAM{kKey, 1});
  EXPECT_TRUE(ServerTeardowns(teardowns + 1));
  EXPECT_TRUE(client_->PumpUntil([&] { return video.DrawingFlag() == 0; }, kLimitMs));
  EXPECT_TRUE(client_->PumpUntil([&] { return client_->HasMsg(WM_PLAY_CELL_REDRAW, kKey); }, kLimitMs));
}

// Each speed of the table on one stream: the drawn clock advances at the
// rate over a measured second of wall time (bounds wide enough for a
// loaded machine, narrow enough to tell the rates apart in order).
TEST_F(e2ePlaybackRoadTest, TheDrawnClockMovesAtEachRateOfTheSpeedTable) {
  ServeSmallRecordings();
  VideoWindow video(kCellWidth, kCellHeight);
  ASSERT_GT(StartShowing(video), 0);
  const double rates[] = {0.125, 0.25, 0.5, 1, 2, 4, 8};
  std::vector<double> measured;
  for (int index = 0; index < 7; ++index) {
    const int plays = recordings_->PlayCount();
    Send(PLAY_CMD_PLAYBACK_SPEED, PLAYBACK_SPEED_PARAM{kKey, index});
    ASSERT_TRUE(ServerPlays(plays + 1));
    // Then a move back to a time of its own, 20 s before the last one: the
    // pictures of this rate are told from those before by the time they
    // show, however long a busy machine took over the last rate.
    const int target = kBegin + 160 - 20 * index;
    PLAYBACK_SEEK_PARAM seek;
    seek.windowKey = kKey;
    seek.value = target;
    seek.mode = 2;
    Send(PLAY_CMD_PLAYBACK_SEEK, seek);
    int64_t seen = 0;
    ASSERT_TRUE(client_->PumpUntil(
        [&] {
          seen = ShownTime(video).value_or(0);
          return seen >= target * 1000ll && seen < (target + 20) * 1000ll;
        },
        kLimitMs))
        << "index " << index << ": waited for a time from " << target << " s on, the cell showed " << seen << " ms";
    auto [from, fromAt] = ShownAfter(video, ShownTime(video).value_or(0));
    const Clock::time_point measuring = Clock::now();
    client_->PumpUntil([&] { return Clock::now() - measuring > 1000ms; }, kLimitMs);
    auto [to, toAt] = ShownAfter(video, ShownTime(video).value_or(0));
    const double rate = (to - from) / 1000.0 / Seconds(toAt - fromAt);
    measured.push_back(rate);
    EXPECT_GT(rate, rates[index] * 0.55) << "index " << index;
    EXPECT_LT(rate, rates[index] * 1.6) << "index " << index;
  }
  EXPECT_TRUE(std::is_sorted(measured.begin(), measured.end()))
      << measured[0] << " " << measured[1] << " " << measured[2] << " " << measured[3] << " " << measured[4] << " "
      << measured[5] << " " << measured[6];
}

// A new PLAY on a session that has played for a while, a move far into an
// hour of recordings or a change of speed: its pictures come within a few
// seconds and go on (a server that held them back for as long as the
// session had played left the picture standing, until the stream client
// reported the stream lost after ten seconds of silence).
TEST_F(e2ePlaybackRoadTest, ANewPlayOnARunningSessionGoesOnAtOnce) {
  search_.SetResult(soaptestbed::RecordList("127.0.0.1", recordings_->Port(), "cam-1", kBegin, 60));
  VideoWindow video(kCellWidth, kCellHeight);
  ASSERT_GT(StartShowing(video), 0);
  constexpr auto kPlayedBefore = 6s;
  constexpr auto kPictureWithin = 4s;
  const struct {
    const char* name;
    int seekTo;      // absolute time, 0: a speed change
    int speedIndex;
  } steps[] = {
      {"a move far into the recordings", kBegin + 3000, 0},
      {"double speed", 0, 4},
  };
  for (const auto& step : steps) {
    const Clock::time_point playing = Clock::now();
    client_->PumpUntil([&] { return Clock::now() - playing > kPlayedBefore; }, kLimitMs);
    const int plays = recordings_->PlayCount();
    if (step.seekTo != 0) {
      PLAYBACK_SEEK_PARAM seek;
      seek.windowKey = kKey;
      seek.value = step.seekTo;
      seek.mode = 2;
      Send(PLAY_CMD_PLAYBACK_SEEK, seek);
    } else {
      Send(PLAY_CMD_PLAYBACK_SPEED, PLAYBACK_SPEED_PARAM{kKey, step.speedIndex});
    }
    ASSERT_TRUE(ServerPlays(plays + 1)) << step.name;
    const Clock::time_point played = Clock::now();
    // Pictures of the new PLAY: from the time moved to; after a speed
    // change, a picture later than the one shown when the server answered.
    const int64_t answered = ShownTime(video).value_or(0);
    const int64_t from = step.seekTo != 0 ? step.seekTo * 1000ll : answered + 1;
    int64_t seen = 0;
    ASSERT_TRUE(client_->PumpUntil(
        [&] {
          seen = ShownTime(video).value_or(0);
          return seen >= from && seen < from + 20000;
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(kPictureWithin).count()))
        << step.name << ": waited " << Seconds(kPictureWithin) << " s for a picture from " << from
        << " ms on, the cell showed " << seen;
    // And on: a later picture follows.
    const int64_t first = seen;
    EXPECT_TRUE(client_->PumpUntil(
        [&] {
          seen = ShownTime(video).value_or(0);
          return seen > first;
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(kPictureWithin).count()))
        << step.name << ": the picture stood still at " << first << " ms, " << Seconds(Clock::now() - played)
        << " s after the PLAY";
    ASSERT_TRUE(SaveWindowShot(video.Wnd(), ArtifactPath("playback_cell_new_play_" +
                                                         std::to_string(&step - steps) + ".png")));
  }
  const std::vector<LPARAM> results = Params(WM_PLAY_START_RESULT, kKey);
  EXPECT_EQ(std::count(results.begin(), results.end(), 12006), 0);
  EXPECT_EQ(ReadWorkerLog().find("stream lost"), std::string::npos);
}

// A cascade gateway that never sends the final answer of a record query:
// after the worker's wait (short here) the cell reports the gateway's
// time-out code as its query result and plays nothing.
class e2ePlaybackRoadCascadeWaitTest : public e2ePlaybackRoadTest {
 protected:
  void SetUp() override {
    setenv("VELLICOR_CASCADE_ANSWER_MS", "1500", 1);
    e2ePlaybackRoadTest::SetUp();
  }
  void TearDown() override {
    e2ePlaybackRoadTest::TearDown();
    unsetenv("VELLICOR_CASCADE_ANSWER_MS");
  }
};

TEST_F(e2ePlaybackRoadCascadeWaitTest, AGatewayThatNeverSendsItsFinalAnswerGivesTheTimeOutCode) {
  using Pack = testbed::CascadeGatewayServer::HistoryPack;
  testbed::CascadeGatewayServer gateway([](const std::string&) { return std::string("rtsp://127.0.0.1:1/live"); });
  ASSERT_TRUE(gateway.Start());
  // One location, whose answer says more follow, and then nothing.
  gateway.SetHistory(1, {Pack{0, CascadeDocument({{0, 60}})}});
  bed_.service.SetResult(CascadeParam(gateway.Port()));
  VideoWindow video(kCellWidth, kCellHeight);
  SendStart(video, "1");
  ASSERT_TRUE(client_->PumpUntil([&] { return !Params(WM_PLAY_RECORD_QUERY_RESULT, kKey).empty(); }, kLimitMs))
      << "no query result; the gateway saw " << gateway.Requests().size() << " requests";
  EXPECT_EQ(Params(WM_PLAY_RECORD_QUERY_RESULT, kKey), std::vector<LPARAM>{2701});
  // Nothing played: no start result, and the cell was never drawn into.
  client_->PumpUntil([] { return false; }, 500);
  EXPECT_TRUE(Params(WM_PLAY_START_RESULT, kKey).empty());
  EXPECT_NE(video.DrawingFlag(), 1);
}

// Frame steps of a paused cell: each shows the next picture of the
// recording, one frame interval (40 ms at 25 pictures a second) on, from
// the pictures the stream brought after the pause; steps back show the
// pictures drawn before, one interval back each, and steps on then show
// them again.
TEST_F(e2ePlaybackRoadTest, EachFrameStepOfAPausedCellShowsTheNextPicture) {
  ServeSmallRecordings();
  VideoWindow video(kCellWidth, kCellHeight);
  const int64_t first = StartShowing(video);
  ASSERT_GT(first, 0);
  // A second drawn before the pause, for the steps back.
  ASSERT_GT(ShownAfter(video, first).first, 0);
  client_->PumpUntil([&] { return ShownTime(video).value_or(0) >= first + 1000; }, kLimitMs);
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 1});
  ASSERT_TRUE(ServerPauses(1));
  int64_t shown = ShownTime(video).value_or(0);
  const FRAME_STEP_PARAM step{kKey, 1, 1, 0};
  std::vector<int64_t> steps;
  for (int i = 0; i < 8; ++i) {
    Send(PLAY_CMD_FRAME_STEP, step);
    const int64_t next = ShownAfter(video, shown).first;
    steps.push_back(next - shown);
    shown = next;
  }
  EXPECT_EQ(steps, std::vector<int64_t>(8, 40)) << "workers that beat: " << client_->workerPids.size();
  // Between steps the picture stays.
  EXPECT_EQ(ShownTime(video), shown);
  ASSERT_TRUE(SaveWindowShot(video.Wnd(), ArtifactPath("playback_cell_frame_step.png")));
  // Steps back: the eight pictures stepped over, and those drawn before the pause.
  steps.clear();
  for (int i = 0; i < 12; ++i) {
    Send(PLAY_CMD_FRAME_STEP, FRAME_STEP_PARAM{kKey, 1, 0, 0});
    const int64_t back = ShownAfter(video, shown).first;
    steps.push_back(back - shown);
    if (back == shown) break;
    shown = back;
  }
  EXPECT_EQ(steps, std::vector<int64_t>(12, -40));
  ASSERT_TRUE(SaveWindowShot(video.Wnd(), ArtifactPath("playback_cell_frame_step_back.png")));
  steps.clear();
  for (int i = 0; i < 3; ++i) {
    Send(PLAY_CMD_FRAME_STEP, step);
    const int64_t next = ShownAfter(video, shown).first;
    steps.push_back(next - shown);
    shown = next;
  }
  EXPECT_EQ(steps, std::vector<int64_t>(3, 40));
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 0});
  EXPECT_GT(ShownAfter(video, shown).first, shown);
}

// Steps back beyond the second of pictures kept: the worker asks the media
// server for the recording again from a second or two before the picture
// shown, and each step still shows the picture before, back to the first
// picture of the time played from (the start asked for), where a step
// changes nothing. The client hears of no new start (the cell stays paused),
// the time reported follows the pictures, and steps on then come forward.
TEST_F(e2ePlaybackRoadTest, StepsBackOfAPausedRecordingGoOnePictureBackEachToItsStart) {
  ServeSmallRecordings();
  VideoWindow video(kCellWidth, kCellHeight);
  const int64_t begin = (kBegin + 30) * 1000ll;
  const int64_t first = StartShowing(video);
  ASSERT_GT(first, 0);
  client_->PumpUntil([&] { return ShownTime(video).value_or(0) >= begin + 3400; }, kLimitMs);
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 1});
  ASSERT_TRUE(ServerPauses(1));
  int64_t shown = ShownTime(video).value_or(0);
  ASSERT_GE(shown, begin + 3400);
  const int plays = recordings_->PlayCount();
  const auto stepTo = [&](int forward) { return StepFrom(video, shown, forward); };
  // Every step back to the start, one picture each.
  const int back = static_cast<int>((shown - begin) / 40);
  std::vector<int64_t> steps;
  for (int i = 0; i < back; ++i) {
    steps.push_back(stepTo(0));
    if (i == 40) ASSERT_TRUE(SaveWindowShot(video.Wnd(), ArtifactPath("playback_cell_rewound.png")));
  }
  EXPECT_EQ(steps, std::vector<int64_t>(back, -40)) << back << " steps back from " << shown - begin << " ms";
  EXPECT_EQ(shown, begin);
  ASSERT_TRUE(SaveWindowShot(video.Wnd(), ArtifactPath("playback_cell_first_picture.png")));
  // The recording was asked for again, from the second before the one
  // shown once the pictures kept ran out.
  EXPECT_GT(recordings_->PlayCount(), plays);
  EXPECT_TRUE(ServerSaw("starttime=" + Utc(kBegin + 31) + "&endtime=" + Utc(kBegin + 180)));
  EXPECT_EQ(Params(WM_PLAY_START_RESULT, kKey), std::vector<LPARAM>{0});
  EXPECT_TRUE(client_->PumpUntil([&] { return PlayTime() == kBegin + 30; }, kLimitMs)) << "reported " << PlayTime();
  // At the first picture a step back shows no other and asks for nothing.
  const int playsAtStart = recordings_->PlayCount();
  Send(PLAY_CMD_FRAME_STEP, FRAME_STEP_PARAM{kKey, 1, 0, 0});
  client_->PumpUntil([] { return false; }, 500);
  EXPECT_EQ(ShownTime(video), begin);
  EXPECT_EQ(recordings_->PlayCount(), playsAtStart);
  steps.clear();
  for (int i = 0; i < 10; ++i) steps.push_back(stepTo(1));
  EXPECT_EQ(steps, std::vector<int64_t>(10, 40));
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 0});
  EXPECT_GT(ShownAfter(video, shown).first, shown);
}

// Steps on beyond the pictures kept since the pause: the worker asks the
// media server for the recording again from the picture after the last one
// kept, and every step shows the next picture of the recording, one
// interval on, however often the stream is asked for again. The client
// hears of no new start, the time reported follows the pictures, and steps
// back then go back through the pictures of both streams.
TEST_F(e2ePlaybackRoadTest, StepsOnOfAPausedRecordingGoOnePictureOnEachBeyondThePicturesKept) {
  ServeSmallRecordings();
  VideoWindow video(kCellWidth, kCellHeight);
  ASSERT_GT(StartShowing(video), 0);
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 1});
  ASSERT_TRUE(ServerPauses(1));
  int64_t shown = ShownTime(video).value_or(0);
  ASSERT_GT(shown, 0);
  const int plays = recordings_->PlayCount();
  std::vector<int64_t> steps;
  for (int i = 0; i < 60; ++i) {
    steps.push_back(StepFrom(video, shown, 1));
    if (i == 30) {
      ASSERT_TRUE(SaveWindowShot(video.Wnd(), ArtifactPath("playback_cell_steps_on.png")));
    }
  }
  EXPECT_EQ(steps, std::vector<int64_t>(60, 40));
  EXPECT_GT(recordings_->PlayCount(), plays);
  EXPECT_EQ(Params(WM_PLAY_START_RESULT, kKey), std::vector<LPARAM>{0});
  EXPECT_TRUE(client_->PumpUntil([&] { return PlayTime() == shown / 1000; }, kLimitMs))
      << "reported " << PlayTime() << " for a picture of " << shown / 1000;
  steps.clear();
  for (int i = 0; i < 30; ++i) steps.push_back(StepFrom(video, shown, 0));
  EXPECT_EQ(steps, std::vector<int64_t>(30, -40));
  steps.clear();
  for (int i = 0; i < 5; ++i) steps.push_back(StepFrom(video, shown, 1));
  EXPECT_EQ(steps, std::vector<int64_t>(5, 40));
  // A resume plays on from the picture after the one shown, though the
  // stream asked for again last began before it.
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 0});
  const int64_t resumed = ShownAfter(video, shown).first;
  EXPECT_GT(resumed, shown);
  EXPECT_LT(resumed, shown + 1000);
}

// A seek of a paused cell leaves it paused, in the worker as on the page:
// to a time before the stream's start (the plug-in starts the stream
// again, from the start's begin time) or within it, the client hears of no
// new start, the picture stays until a step, which shows the first picture
// of the time sought, and the steps after it go one picture on each.
TEST_F(e2ePlaybackRoadTest, ASeekOfAPausedRecordingKeepsItPausedAndStepsFromTheTimeSought) {
  ServeSmallRecordings();
  VideoWindow video(kCellWidth, kCellHeight);
  const int64_t begin = (kBegin + 30) * 1000ll;
  ASSERT_GT(StartShowing(video), 0);
  client_->PumpUntil([&] { return ShownTime(video).value_or(0) >= begin + 3400; }, kLimitMs);
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 1});
  ASSERT_TRUE(ServerPauses(1));
  const struct {
    const char* what;
    int time;         // sought
    int64_t firstMs;  // the first picture then
  } cases[] = {
      {"before the stream's start", kBegin + 10, begin},
      {"within the stream", kBegin + 32, begin + 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int64_t shown = ShownTime(video).value_or(0);
    Send(PLAY_CMD_PLAYBACK_SEEK, PLAYBACK_SEEK_PARAM{kKey, c.time, 2});
    // The picture stays and the cell plays nothing of the time sought.
    client_->PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(ShownTime(video), shown);
    EXPECT_EQ(Params(WM_PLAY_START_RESULT, kKey), std::vector<LPARAM>{0});
    StepFrom(video, shown, 1);
    EXPECT_EQ(shown, c.firstMs) << shown - c.firstMs << " ms after the first picture of the time sought";
    std::vector<int64_t> steps;
    for (int i = 0; i < 15; ++i) steps.push_back(StepFrom(video, shown, 1));
    EXPECT_EQ(steps, std::vector<int64_t>(15, 40));
  }
  EXPECT_EQ(Params(WM_PLAY_START_RESULT, kKey), std::vector<LPARAM>{0});
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 0});
  EXPECT_GT(ShownAfter(video, ShownTime(video).value_or(0)).first, 0);
}

// The seek-back button's jump of a playing cell, a number of seconds back
// from the time played: within the stream the open stream moves there; to a
// time before the span asked for the recording is asked for again from the
// span's start. The picture then shows that time and plays on.
TEST_F(e2ePlaybackRoadTest, AJumpBackBySecondsShowsTheTimeThatFarBackAndPlaysOn) {
  ServeSmallRecordings();
  VideoWindow video(kCellWidth, kCellHeight);
  ASSERT_GT(StartShowing(video), 0);
  const struct {
    const char* what;
    int from;   // played from this absolute time first
    int back;   // seconds
    int first;  // the second the first picture after the jump shows
  } cases[] = {
      {"within the stream", kBegin + 120, 15, kBegin + 105},
      {"before the span's start", kBegin + 33, 15, kBegin + 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Send(PLAY_CMD_PLAYBACK_SEEK, PLAYBACK_SEEK_PARAM{kKey, c.from, 2});
    ASSERT_TRUE(PlayTimeReaches(c.from + 1));
    const int64_t shown = ShownTime(video).value_or(0);
    Send(PLAY_CMD_PLAYBACK_SEEK, PLAYBACK_SEEK_PARAM{kKey, c.back, 1});
    int64_t seen = 0;
    ASSERT_TRUE(client_->PumpUntil(
        [&] {
          seen = ShownTime(video).value_or(0);
          return seen > 0 && seen < shown - 2000;
        },
        kLimitMs))
        << "waited " << kLimitMs << " ms for a picture before " << shown << " ms, the cell showed " << seen;
    // The time played when the jump came was a second or two after `from`.
    EXPECT_GE(seen, c.first * 1000ll);
    EXPECT_LT(seen, (c.first + 4) * 1000ll);
    EXPECT_GT(ShownAfter(video, seen).first, seen) << "the picture stood still after the jump";
  }
  ASSERT_TRUE(SaveWindowShot(video.Wnd(), ArtifactPath("playback_cell_jump_back.png")));
}

// Steps back asked for all at once once paused: those beyond the pictures
// kept wait for the recording asked for again, and the picture shown at the
// end is as many pictures back as steps were asked for. (The picture held is
// read once the stream is paused at the server: a picture being drawn when
// the pause came may still reach the window.)
TEST_F(e2ePlaybackRoadTest, StepsBackAskedForAtOnceEndAsManyPicturesBack) {
  ServeSmallRecordings();
  VideoWindow video(kCellWidth, kCellHeight);
  const int64_t begin = (kBegin + 30) * 1000ll;
  ASSERT_GT(StartShowing(video), 0);
  client_->PumpUntil([&] { return ShownTime(video).value_or(0) >= begin + 2400; }, kLimitMs);
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 1});
  ASSERT_TRUE(ServerPauses(1));
  const int64_t paused = ShownTime(video).value_or(0);
  ASSERT_GE(paused, begin + 2400);
  for (int i = 0; i < 40; ++i) Send(PLAY_CMD_FRAME_STEP, FRAME_STEP_PARAM{kKey, 1, 0, 0});
  const int64_t want = paused - 40 * 40;
  int64_t shown = 0;
  EXPECT_TRUE(client_->PumpUntil(
      [&] {
        shown = ShownTime(video).value_or(0);
        return shown == want;
      },
      kLimitMs))
      << "shown " << shown - want << " ms after the picture 40 back";
  client_->PumpUntil([] { return false; }, 500);
  EXPECT_EQ(ShownTime(video), want);
}

// Frame steps of a local file: the first pauses it and shows the next
// picture; steps back go one picture (40 ms) back each, across the key
// frames of the file (one a second), and steps on come forward again.
TEST_F(e2ePlaybackRoadTest, FrameStepsOfALocalFileGoOnePictureBackOrOn) {
  const fs::path file = TestRoot() / "clock.ts";
  ASSERT_TRUE(testbed::WriteRecordingFile(file.string(), kBegin, 4, kCellWidth, kCellHeight));
  VideoWindow video(kCellWidth, kCellHeight);
  PlayLocalFile(video, file);
  // Well into the second second of the file.
  int64_t shown = 0;
  ASSERT_TRUE(client_->PumpUntil(
      [&] {
        shown = ShownTime(video).value_or(0);
        return shown >= (kBegin + 1) * 1000ll + 600;
      },
      kLimitMs))
      << "the file's pictures showed " << shown;
  Send(PLAY_CMD_FRAME_STEP, FRAME_STEP_PARAM{kKey, 1, 1, 0});
  client_->PumpUntil([] { return false; }, 300);
  shown = ShownTime(video).value_or(0);
  ASSERT_GT(shown, 0);
  // Paused: the picture stays.
  client_->PumpUntil([] { return false; }, 300);
  EXPECT_EQ(ShownTime(video).value_or(0), shown);
  const auto stepTo = [&](int forward) { return StepFrom(video, shown, forward); };
  std::vector<int64_t> steps;
  for (int i = 0; i < 30; ++i) steps.push_back(stepTo(0));
  EXPECT_EQ(steps, std::vector<int64_t>(30, -40));
  ASSERT_TRUE(SaveWindowShot(video.Wnd(), ArtifactPath("playback_local_file_step_back.png")));
  steps.clear();
  for (int i = 0; i < 5; ++i) steps.push_back(stepTo(1));
  EXPECT_EQ(steps, std::vector<int64_t>(5, 40));
  // The position reported follows the steps back.
  client_->msgs.clear();
  for (int i = 0; i < 10; ++i) stepTo(0);
  EXPECT_TRUE(client_->PumpUntil([&] { return PlayTime() == static_cast<int>(shown / 1000 - kBegin); }, kLimitMs))
      << "reported " << PlayTime() << ", shown " << shown;
  Send(PLAY_CMD_PLAYBACK_STOP, PLAY_WND_HANDLE_PARAM{kKey, 1});
}

TEST_F(e2ePlaybackRoadTest, ACameraWithoutRecordingsAnswersTheCode) {
  search_.SetResult(std::string("<QueryResult><SegmentList/></QueryResult>"));
  VideoWindow video(kCellWidth, kCellHeight);
  SendStart(video);
  ASSERT_TRUE(client_->PumpUntil([&] { return !Params(WM_PLAY_RECORD_QUERY_RESULT, kKey).empty(); }, kLimitMs));
  EXPECT_EQ(Params(WM_PLAY_RECORD_QUERY_RESULT, kKey), std::vector<LPARAM>{13110});
  EXPECT_TRUE(Params(WM_PLAY_START_RESULT, kKey).empty());
  EXPECT_EQ(client_->FindCopyData(PLAY_COPYDATA_SEGMENT), nullptr);
}

TEST_F(e2ePlaybackRoadTest, ADownloadWritesTheSpanIntoAFileWithItsProgress) {
  RECORD_DOWNLOAD_INFO download;
  std::strcpy(download.folder, (TestRoot() / "clips").c_str());
  std::strcpy(download.fileName, "cam-1_download.ts");
  download.rowId = 7;
  download.resultWnd = client_->Wnd();
  download.camera.beginTime = kBegin + 10 - 3600;
  download.camera.endTime = kBegin + 13 + 3600;
  std::strcpy(download.camera.recordLocation, "2");
  std::strcpy(download.camera.indexCode, "cam-1");
  std::strcpy(download.camera.serviceAddress, "127.0.0.1");
  download.camera.servicePort = bed_.service.Port();
  std::strcpy(download.camera.domainCode, "5");
  download.camera.requestType = 1;
  download.camera.value224 = kBegin + 10;
  download.camera.value228 = kBegin + 13;
  Send(PLAY_CMD_DOWNLOAD, download);
  ASSERT_TRUE(client_->PumpUntil(
      [&] {
        const auto p = Params(WM_DOWNLOAD_PROGRESS, 7);
        return !p.empty() && (p.back() == 100 || p.back() == -1);
      },
      kLimitMs));
  const auto progress = Params(WM_DOWNLOAD_PROGRESS, 7);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_GE(progress.size(), 2u);  // steps before the end
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_TRUE(ServerSaw("starttime=" + Utc(kBegin + 10) + "&endtime=" + Utc(kBegin + 13)));
  const fs::path file = TestRoot() / "clips" / "cam-1_download.ts";
  const std::string duration = RunTool("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file.string() + "'");
  EXPECT_NEAR(std::atof(duration.c_str()), 3.0, 0.5) << duration;
  const int32_t row = 7;
  Send(PLAY_CMD_DOWNLOAD_CTRL, row);

  // A span without recordings fails.
  download.rowId = 8;
  download.camera.value224 = kBegin + 1000;
  download.camera.value228 = kBegin + 1100;
  Send(PLAY_CMD_DOWNLOAD, download);
  EXPECT_TRUE(client_->PumpUntil([&] { return !Params(WM_DOWNLOAD_PROGRESS, 8).empty(); }, kLimitMs));
  EXPECT_EQ(Params(WM_DOWNLOAD_PROGRESS, 8), std::vector<LPARAM>{-1});

  // The download tool is not registered here: its request answers 13005.
  download.rowId = 9;
  download.camera.requestType = 2;
  download.camera.value224 = kBegin + 10;
  download.camera.value228 = kBegin + 13;
  Send(PLAY_CMD_DOWNLOAD, download);
  EXPECT_TRUE(client_->PumpUntil([&] { return !Params(WM_DOWNLOAD_TOOL_RESULT, 9).empty(); }, kLimitMs));
  EXPECT_EQ(Params(WM_DOWNLOAD_TOOL_RESULT, 9), std::vector<LPARAM>{13005});
  EXPECT_TRUE(Params(WM_DOWNLOAD_PROGRESS, 9).empty());
}

// The debug tool's window in this process: the records the plug-in in the
// worker sent it.
std::vector<DEBUG_MSG_INFO> g_debugRecords;

LRESULT DebugToolProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_COPYDATA) return DefWindowProcA(hwnd, msg, wParam, lParam);
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (wParam == 1 && data->dwData == 0 && data->cbData == sizeof(DEBUG_MSG_INFO)) {
    g_debugRecords.emplace_back();
    std::memcpy(&g_debugRecords.back(), data->lpData, sizeof(DEBUG_MSG_INFO));
  }
  return TRUE;
}

std::string LocalTime(time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// A camera behind a cascade gateway: the video-management plug-in hands it
// over (13102) and the cascade plug-in queries the gateway for three
// locations. While slot 6 waits for the gateway's first answer the other
// cells are served; the query's result goes out at its final answer.
TEST_F(e2ePlaybackRoadTest, ACascadeCameraPlaysItsRecordingsThroughTheCascadeGateway) {
  using Pack = testbed::CascadeGatewayServer::HistoryPack;
  testbed::CascadeGatewayServer gateway([](const std::string&) { return std::string("rtsp://127.0.0.1:1/live"); });
  ASSERT_TRUE(gateway.Start());
  gateway.SetPlaybackUrl([&](const std::string& camera) { return recordings_->Url("/" + camera + "?list=1"); });
  gateway.SetHistory(1, {Pack{0, CascadeDocument({{0, 60}})}, Pack{1, CascadeDocument({{60, 120}})}});
  gateway.SetHistory(2, {Pack{1, CascadeDocument({{120, 180}})}});
  gateway.SetHistory(3, {Pack{1, CascadeDocument({})}});
  gateway.HoldHistory(-1);
  bed_.service.SetResult(CascadeParam(gateway.Port()));
  WNDCLASSA wc{};
  wc.lpfnWndProc = DebugToolProc;
  wc.lpszClassName = "CascadeDebugTool";
  RegisterClassA(&wc);
  const HWND tool = CreateWindowExA(0, "CascadeDebugTool", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(tool, 0u);
  g_debugRecords.clear();
  Send(WORK_CMD_DEBUG_MODE, static_cast<int32_t>(tool));
  VideoWindow video(kCellWidth, kCellHeight);
  SendStart(video, "321");
  // A login and three queries, this thread's messages handled meanwhile (see ServerCounts).
  ASSERT_TRUE(client_->PumpUntil([&] { return gateway.Requests().size() >= 4; }, kLimitMs))
      << "waited " << kLimitMs << " ms for 4 requests, the gateway saw " << gateway.Requests().size();

  // Slot 6 waits on the cell's own thread: another cell's command is answered.
  LOCAL_FILE_PLAY_INFO local;
  local.windowKey = kKey + 1;
  local.resultWnd = client_->Wnd();
  local.videoWnd = video.Wnd();
  std::strcpy(local.filePath, "/nonexistent/clip.mp4");
  Send(PLAY_CMD_LOCAL_FILE, local);
  EXPECT_TRUE(client_->PumpUntil([&] { return !Params(WM_PLAY_START_RESULT, kKey + 1).empty(); }, kLimitMs));
  EXPECT_TRUE(Params(WM_PLAY_RECORD_QUERY_RESULT, kKey).empty());
  gateway.ReleaseHistory();

  ASSERT_TRUE(client_->PumpUntil([&] { return !Params(WM_PLAY_START_RESULT, kKey).empty(); }, kLimitMs));
  EXPECT_EQ(Params(WM_PLAY_RECORD_QUERY_RESULT, kKey), std::vector<LPARAM>{1});
  EXPECT_EQ(Params(WM_PLAY_START_RESULT, kKey), std::vector<LPARAM>{0});
  std::vector<int> begins;
  for (const auto& c : client_->copyData) {
    if (c.id != PLAY_COPYDATA_SEGMENT || c.bytes.size() != sizeof(RECORD_SEGMENT_INFO)) continue;
    RECORD_SEGMENT_INFO segment;
    std::memcpy(&segment, c.bytes.data(), sizeof segment);
    begins.push_back(segment.beginTime - kBegin);
  }
  EXPECT_EQ(begins, (std::vector<int>{0, 60, 120}));
  const auto& requests = gateway.Requests();
  EXPECT_EQ(requests[0].rfind("LOGIN ", 0), 0u);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(requests[static_cast<size_t>(i)].rfind("HISTORY ", 0), 0u);
    EXPECT_NE(requests[static_cast<size_t>(i)].find(LocalText(kBegin + 3600) + " " + std::to_string(i) + " 23 1 5000"),
              std::string::npos)
        << requests[static_cast<size_t>(i)];
  }
  EXPECT_TRUE(ServerSaw("starttime=" + Utc(kBegin + 30) + "&endtime=" + Utc(kBegin + 180)));
  ASSERT_TRUE(client_->PumpUntil([&] { return video.DrawingFlag() == 1 && video.PictureSize().first > 0; }, kLimitMs));
  ASSERT_TRUE(PlayTimeReaches(kBegin + 31));
  const std::string first = ArtifactPath("playback_cell_cascade_1.png");
  const std::string second = ArtifactPath("playback_cell_cascade_2.png");
  ASSERT_TRUE(SaveWindowShot(video.Wnd(), first));
  ASSERT_TRUE(PlayTimeReaches(kBegin + 33));
  ASSERT_TRUE(SaveWindowShot(video.Wnd(), second));
  EXPECT_NE(PngRgb(first, 0, 0, kCellWidth, kCellHeight / 5),
            PngRgb(second, 0, 0, kCellWidth, kCellHeight / 5));

  // The controls reach the gateway in its words, and the media follows.
  const auto gatewaySaw = [&](const std::string& line) {
    return client_->PumpUntil(
        [&] {
          const auto seen = gateway.Requests();
          return std::find(seen.begin(), seen.end(), line) != seen.end();
        },
        kLimitMs);
  };
  Send(PLAY_CMD_PLAYBACK_SPEED, PLAYBACK_SPEED_PARAM{kKey, 2});
  EXPECT_TRUE(gatewaySaw("PBCTRL cam-1 PLAY 0.5 0"));
  EXPECT_TRUE(ServerSaw("Scale: 0.5"));
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 1});
  EXPECT_TRUE(gatewaySaw("PBCTRL cam-1 PAUSE 0.5 0"));
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 0});
  EXPECT_TRUE(gatewaySaw("PBCTRL cam-1 PLAY 0.5 0"));
  PLAYBACK_SEEK_PARAM seek;
  seek.windowKey = kKey;
  seek.value = kBegin + 100;
  seek.mode = 2;
  Send(PLAY_CMD_PLAYBACK_SEEK, seek);
  EXPECT_TRUE(gatewaySaw("PBCTRL cam-1 PLAY 1 " + LocalText(kBegin + 100)));
  EXPECT_TRUE(ServerSaw("Range: npt=70"));
  Send(PLAY_CMD_PLAYBACK_STOP, PLAY_WND_HANDLE_PARAM{kKey, 1});
  EXPECT_TRUE(gatewaySaw("PBSTOP cam-1"));
  for (const auto& m : client_->msgs) EXPECT_NE(m.msg, WM_PROCESS_DEADLOCK);

  // The debug tool heard of each step, in order.
  const std::string span = LocalText(kBegin + 30) + "-" + LocalText(kBegin + 3600);
  const std::string expected[] = {
      "回放监控点cam-1开始查询" + span + "录像文件信息",
      "监控点cam-1查询录像文件信息完成",
      "回放监控点cam-1取流速度改变为0.5倍速",
      "预览监控点cam-1暂停取流",
      "预览监控点cam-1恢复取流,速度0.5倍速",
      "预览监控点cam-1请求定位到" + LocalText(kBegin + 100) + ",取流速度1倍速",
  };
  size_t next = 0;
  int segments = 0;
  for (const DEBUG_MSG_INFO& record : g_debugRecords) {
    const std::string text = codepage::GbkToUtf8(record.text);
    if (text.rfind("cam-1录像片段 ", 0) == 0) ++segments;
    if (next < std::size(expected) && text == expected[next]) ++next;
  }
  EXPECT_EQ(next, std::size(expected));
  EXPECT_EQ(segments, 3);
  DestroyWindow(tool);
}

// The cascade query's failures reach the client as the query's result.
TEST_F(e2ePlaybackRoadTest, ACascadeQueryAnswersItsFailureCodes) {
  using Pack = testbed::CascadeGatewayServer::HistoryPack;
  testbed::CascadeGatewayServer gateway([](const std::string&) { return std::string("rtsp://127.0.0.1:1/live"); });
  ASSERT_TRUE(gateway.Start());
  bed_.service.SetResult(CascadeParam(gateway.Port()));
  const struct {
    const char* name;
    int refuseLogins;
    int refuseHistory;
    LPARAM expected;
  } cases[] = {
      // A refused login leaves no login behind for the later cases.
      {"a refused login, tried twice", 9, 0, PLUGIN_ERR_CASCADE_CONNECT},
      {"a refused query", 0, 4, PLUGIN_ERR_CASCADE_QUERY},
      {"nothing found", 0, 0, PLUGIN_ERR_NO_SEGMENT},
  };
  gateway.SetHistory(1, {Pack{1, CascadeDocument({})}});
  VideoWindow video(kCellWidth, kCellHeight);
  for (const auto& c : cases) {
    client_->msgs.clear();
    gateway.RefuseLogins(c.refuseLogins);
    gateway.RefuseHistory(c.refuseHistory);
    SendStart(video, "1");
    ASSERT_TRUE(client_->PumpUntil([&] { return !Params(WM_PLAY_RECORD_QUERY_RESULT, kKey).empty(); }, kLimitMs))
        << c.name;
    EXPECT_EQ(Params(WM_PLAY_RECORD_QUERY_RESULT, kKey), std::vector<LPARAM>{c.expected}) << c.name;
    EXPECT_TRUE(Params(WM_PLAY_START_RESULT, kKey).empty()) << c.name;
  }
  int logins = 0;
  for (const std::string& r : gateway.Requests()) logins += r.rfind("LOGIN ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(logins, 3);
}

TEST_F(e2ePlaybackRoadTest, TheDebugToolGetsARecordOfEachPlaybackStep) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DebugToolProc;
  wc.lpszClassName = "PlaybackDebugTool";
  RegisterClassA(&wc);
  const HWND tool = CreateWindowExA(0, "PlaybackDebugTool", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  ASSERT_NE(tool, 0u);
  g_debugRecords.clear();
  const int32_t debugWnd = static_cast<int32_t>(tool);
  Send(WORK_CMD_DEBUG_MODE, debugWnd);
  VideoWindow video(kCellWidth, kCellHeight);
  SendStart(video);
  ASSERT_TRUE(client_->PumpUntil([&] { return !Params(WM_PLAY_START_RESULT, kKey).empty(); }, kLimitMs));
  Send(PLAY_CMD_PLAYBACK_SPEED, PLAYBACK_SPEED_PARAM{kKey, 4});
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 1});
  Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 0});
  PLAYBACK_SEEK_PARAM seek;
  seek.windowKey = kKey;
  seek.value = kBegin + 90;
  seek.mode = 2;
  Send(PLAY_CMD_PLAYBACK_SEEK, seek);
  const std::string expected[] = {
      "回放监控点cam-1" + LocalTime(kBegin + 30) + "-" + LocalTime(kBegin + 180) + "取流请求成功",
      "回放监控点tag-7取流速度改变为2.000000倍速",
      "预览监控点tag-7暂停取流",
      "预览监控点tag-7恢复取流",
      "预览监控点cam-1请求定位到" + LocalTime(kBegin + 90) + ",取流速度2.000000倍速",
  };
  ASSERT_TRUE(client_->PumpUntil([&] { return g_debugRecords.size() >= std::size(expected); }, kLimitMs))
      << g_debugRecords.size();
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(g_debugRecords[i].level, 0);
    EXPECT_EQ(g_debugRecords[i].code, 0);
    EXPECT_EQ(codepage::GbkToUtf8(g_debugRecords[i].text), expected[i]);
    EXPECT_EQ(g_debugRecords[i].detail[0], '\0');
  }
  DestroyWindow(tool);
}

TEST_F(e2ePlaybackRoadTest, ALocalRecordFilePlaysInTheCellWithItsLengthAndPositions) {
  const fs::path file = TestRoot() / "local.ts";
  ASSERT_EQ(RunTool("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x180:rate=25 -t 8 -c:v libx264 -preset "
                    "ultrafast -g 25 -f mpegts '" + file.string() + "' && echo ok"),
            "ok\n");
  VideoWindow video(kCellWidth, kCellHeight);
  PlayLocalFile(video, file);
  ASSERT_TRUE(client_->PumpUntil([&] { return !Params(WM_PLAY_START_RESULT, kKey).empty(); }, kLimitMs));
  EXPECT_EQ(Params(WM_PLAY_START_RESULT, kKey), std::vector<LPARAM>{0});
  int length = -1;
  for (const auto& m : client_->msgs)
    if (m.msg == WM_PLAYBACK_FILE_LENGTH && LOWORD(m.wParam) == kKey) length = HIWORD(m.wParam);
  EXPECT_EQ(length, 8);
  EXPECT_TRUE(client_->PumpUntil([&] { return video.DrawingFlag() == 1; }, kLimitMs));
  // Positions within the file's length, the second ones first.
  ASSERT_TRUE(PlayTimeReaches(2));
  ASSERT_TRUE(SaveWindowShot(video.Wnd(), ArtifactPath("playback_cell_local_file.png")));
  PLAYBACK_SEEK_PARAM seek;
  seek.windowKey = kKey;
  seek.value = 6;
  seek.mode = 0;
  Send(PLAY_CMD_PLAYBACK_SEEK, seek);
  EXPECT_TRUE(PlayTimeReaches(6));
  Send(PLAY_CMD_PLAYBACK_STOP, PLAY_WND_HANDLE_PARAM{kKey, 1});
  EXPECT_TRUE(client_->PumpUntil([&] { return client_->HasMsg(WM_PLAY_CELL_REDRAW, kKey); }, kLimitMs));
  EXPECT_TRUE(client_->PumpUntil([&] { return video.DrawingFlag() == 0; }, kLimitMs));
}

// The digital zoom of a paused recording and of a paused local file: a
// rectangle dragged over the yellow bar shows it over the whole window at
// once, the zoom off the whole picture again.
TEST_F(e2ePlaybackRoadTest, TheDigitalZoomShowsTheDraggedPartOfAPausedCell) {
  ServeSmallRecordings();
  const fs::path file = TestRoot() / "zoom.ts";
  ASSERT_TRUE(testbed::WriteRecordingFile(file.string(), kBegin, 4, kCellWidth, kCellHeight));
  const auto colour = [](const VideoWindow& video, int x, int y) {
    HDC dc = GetDC(video.Wnd());
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(video.Wnd(), dc);
    return c;
  };
  const auto yellow = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 80; };
  const auto zoom = [&](int mode, int x = 0, int y = 0) {
    DIGITAL_ZOOM_PARAM record;
    record.windowKey = kKey;
    record.mode = mode;
    if (mode >= 2) record = DIGITAL_ZOOM_PARAM{kKey, x, y, kCellWidth, kCellHeight, 0, mode};
    Send(PLAY_CMD_DIGITAL_ZOOM, record);
  };
  const struct {
    const char* cell;
    std::function<void(const VideoWindow&)> play;
  } cells[] = {
      {"recording", [&](const VideoWindow& video) { ASSERT_GT(StartShowing(video), 0); }},
      {"local_file", [&](const VideoWindow& video) {
         PlayLocalFile(video, file);
         ASSERT_TRUE(client_->PumpUntil([&] { return ShownTime(video).has_value(); }, kLimitMs));
       }},
  };
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.cell);
    VideoWindow video(kCellWidth, kCellHeight);
    cell.play(video);
    if (HasFatalFailure()) return;
    Send(PLAY_CMD_PLAYBACK_PAUSE, PLAY_WND_FLAG_PARAM{kKey, 1});
    client_->PumpUntil([] { return false; }, 300);
    // The whole picture: white at the left, the yellow bar beside it.
    const int y = kCellHeight / 3;
    ASSERT_FALSE(yellow(colour(video, kCellWidth / 28, y)));
    ASSERT_TRUE(yellow(colour(video, kCellWidth * 3 / 14, y)));
    zoom(0);
    zoom(2, kCellWidth * 5 / 28, kCellHeight / 8);
    zoom(3, kCellWidth * 6 / 28, kCellHeight / 4);
    zoom(3, kCellWidth * 7 / 28, kCellHeight / 2);
    EXPECT_TRUE(client_->PumpUntil(
        [&] { return yellow(colour(video, 2, y)) && yellow(colour(video, kCellWidth - 3, kCellHeight - 3)); },
        kLimitMs))
        << "the dragged part of the yellow bar does not fill the window: " << std::hex << colour(video, 2, y)
        << " at its left, " << colour(video, kCellWidth - 3, kCellHeight - 3) << " at its bottom right";
    ASSERT_TRUE(SaveWindowShot(video.Wnd(), ArtifactPath(std::string("playback_zoom_") + cell.cell + ".png")));
    zoom(1);
    EXPECT_TRUE(client_->PumpUntil([&] { return !yellow(colour(video, kCellWidth / 28, y)); }, kLimitMs))
        << "the zoom off leaves " << std::hex << colour(video, kCellWidth / 28, y) << " at the left";
    Send(PLAY_CMD_PLAYBACK_STOP, PLAY_WND_HANDLE_PARAM{kKey, 1});
    client_->PumpUntil([&] { return video.DrawingFlag() == 0; }, kLimitMs);
  }
}

// What a picture file shows, read back through a PNG of it in the artifacts.
struct PictureFile {
  std::string format;  // as ImageMagick names it
  int width = 0, height = 0;
  std::string rgb;  // the whole picture, 3 bytes a pixel
  uint32_t At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint32_t>(static_cast<unsigned char>(rgb[i])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(rgb[i + 1])) << 8 | static_cast<unsigned char>(rgb[i + 2]);
  }
};

PictureFile ReadPicture(const fs::path& file, const std::string& png) {
  PictureFile out;
  std::istringstream(RunTool("identify -format '%m %w %h' '" + file.string() + "'")) >> out.format >> out.width >>
      out.height;
  if (RunTool("convert '" + file.string() + "' '" + png + "' && echo ok") != "ok\n") return out;
  out.rgb = PngRgb(png, 0, 0, out.width, out.height);
  return out;
}

// The test pattern's bars: white on the left, yellow beside it.
bool PatternBars(const PictureFile& p) {
  const auto near = [](uint32_t value, uint32_t want, uint32_t by) { return value + by >= want && value <= want + by; };
  const uint32_t white = p.At(p.width / 28, p.height / 2), yellow = p.At(p.width * 3 / 14, p.height / 2);
  return near(white >> 16 & 0xFF, 255, 30) && near(white >> 8 & 0xFF, 255, 30) && near(white & 0xFF, 255, 30) &&
         near(yellow >> 16 & 0xFF, 255, 30) && near(yellow >> 8 & 0xFF, 255, 30) && near(yellow & 0xFF, 0, 40);
}

// A snapshot and a clip of each kind of cell: the picture is the stream's
// own at its size (not the worker's generated one), the clip is the stream
// remuxed, and both carry the cell's camera.
TEST_F(e2ePlaybackRoadTest, SnapshotsAndClipsOfEachKindOfCellAreOfItsStreamAndCarryItsCamera) {
  const fs::path file = TestRoot() / "camera-file.ts";
  ASSERT_TRUE(testbed::WriteRecordingFile(file.string(), kBegin, 8, 480, 270));
  const struct {
    const char* name;
    int key;
    const char* camera;
    int width, height;
    // The recording times the pictures may show (ms), none for live video.
    int64_t from, to;
  } kinds[] = {
      {"live", 201, "cam-1", 640, 360, 0, 0},
      {"playback", kKey, "cam-1", 640, 360, (kBegin + 30) * 1000ll, (kBegin + 60) * 1000ll},
      {"local_file", kKey, "cam-file", 480, 270, kBegin * 1000ll, (kBegin + 8) * 1000ll},
  };
  const auto record = [&](const std::string& name) -> std::optional<SNAP_FILE_INFO> {
    for (const auto& c : client_->copyData) {
      SNAP_FILE_INFO info;
      if (c.id != PLAY_COPYDATA_SNAPFILE || c.bytes.size() != sizeof info) continue;
      std::memcpy(&info, c.bytes.data(), sizeof info);
      if (name == info.fileName) return info;
    }
    return std::nullopt;
  };
  const auto awaitRecord = [&](const std::string& name) {
    std::optional<SNAP_FILE_INFO> found;
    client_->PumpUntil(
        [&] {
          found = record(name);
          return found.has_value();
        },
        kLimitMs);
    return found;
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string name = kind.name;
    VideoWindow video(kCellWidth, kCellHeight);
    if (name == "live") {
      bed_.Answer(testbed::LIVE_CAMERA{});
      REALPLAY_START_INFO live;
      live.windowKey = kind.key;
      live.resultWnd = client_->Wnd();
      live.camera.videoWnd = video.Wnd();
      std::strcpy(live.camera.indexCode, kind.camera);
      std::strcpy(live.camera.serviceAddress, "127.0.0.1");
      live.camera.servicePort = bed_.service.Port();
      std::strcpy(live.camera.domainCode, "5");
      Send(PLAY_CMD_REALPLAY_START, live);
      ASSERT_TRUE(client_->PumpUntil([&] { return video.PictureSize().first > 0; }, kLimitMs));
    } else {
      if (name == "playback") {
        bed_.service.SetResult(PlayBackParam(search_.Port()));
        SendStart(video);
      } else {
        PlayLocalFile(video, file, kind.camera);
      }
      ASSERT_TRUE(client_->PumpUntil([&] { return ShownTime(video).has_value(); }, kLimitMs))
          << "waited for the recording's pictures in the cell";
    }

    for (const int bmp : {0, 1}) {
      const std::string picture = name + (bmp ? ".bmp" : ".jpg");
      SNAPSHOT_PARAM snap;
      snap.windowKey = kind.key;
      snap.pictureFormat = bmp;
      codepage::CopyField(snap.folder, (TestRoot() / "pictures").string());
      std::strcpy(snap.cameraName, "Camera");
      snap.resultWindow = client_->Wnd();
      snap.useFileName = 1;
      codepage::CopyField(snap.fileName, picture);
      Send(PLAY_CMD_SNAPSHOT, snap);
      const auto info = awaitRecord(picture);
      ASSERT_TRUE(info.has_value()) << "waited " << kLimitMs << " ms for the record of " << picture;
      EXPECT_EQ(info->clipFlag, 0);
      EXPECT_STREQ(info->camera, kind.camera);
      const PictureFile shot =
          ReadPicture(fs::path(info->folder) / info->fileName, ArtifactPath("cell_snapshot_" + picture + ".png"));
      EXPECT_EQ(shot.format, bmp ? "BMP3" : "JPEG");  // a 24-bit BMP
      ASSERT_EQ(std::make_pair(shot.width, shot.height), std::make_pair(kind.width, kind.height));
      ASSERT_EQ(shot.rgb.size(), static_cast<size_t>(shot.width) * shot.height * 3);
      EXPECT_TRUE(PatternBars(shot));
      if (kind.to != 0) {
        const auto time = testbed::PictureClock::Read([&](int x, int y) { return shot.At(x, y); }, 0, 0, shot.width,
                                                      shot.height);
        ASSERT_TRUE(time.has_value()) << "the picture shows no recording time";
        EXPECT_GE(*time, kind.from);
        EXPECT_LT(*time, kind.to);
      }
    }

    const std::string movie = name + ".mp4";
    CLIP_RECORD_PARAM clip;
    clip.windowKey = kind.key;
    codepage::CopyField(clip.folder, (TestRoot() / "clips").string());
    std::strcpy(clip.cameraName, "Camera");
    clip.resultWindow = client_->Wnd();
    clip.useFileName = 1;
    codepage::CopyField(clip.fileName, movie);
    const Clock::time_point begun = Clock::now();
    Send(PLAY_CMD_CLIP_RECORD, clip);
    // Three seconds of stream go into the clip, the client handling its messages meanwhile.
    client_->PumpUntil([] { return false; }, 3000);
    clip.action = 1;
    Send(PLAY_CMD_CLIP_RECORD, clip);
    const double lasted = Seconds(Clock::now() - begun);
    const auto info = awaitRecord(movie);
    ASSERT_TRUE(info.has_value()) << "waited " << kLimitMs << " ms for the record of " << movie;
    EXPECT_EQ(info->clipFlag, 1);
    EXPECT_STREQ(info->camera, kind.camera);
    EXPECT_NEAR(info->endTime - info->beginTime, lasted, 1.0);
    const fs::path path = fs::path(info->folder) / info->fileName;
    const std::string probe =
        RunTool("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height:format=duration "
                "-of default=noprint_wrappers=1 '" + path.string() + "'");
    EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=" + std::to_string(kind.width) + "\nheight=" + std::to_string(kind.height)),
              std::string::npos)
        << probe;
    const size_t at = probe.find("duration=");
    ASSERT_NE(at, std::string::npos) << probe;
    // The clip opens with the group of pictures the start fell in (a key
    // frame each second), so it may begin up to a second before the start.
    const double seconds = std::atof(probe.c_str() + at + 9);
    EXPECT_GT(seconds, lasted - 1.0) << probe;
    EXPECT_LT(seconds, lasted + 1.0 + 0.5) << probe;

    // A clip that reaches its size limit ends by itself and is reported.
    const std::string limited = name + "_limited.mp4";
    clip.action = 0;
    clip.maxFileSize = 150000;
    codepage::CopyField(clip.fileName, limited);
    Send(PLAY_CMD_CLIP_RECORD, clip);
    const auto full = awaitRecord(limited);
    ASSERT_TRUE(full.has_value()) << "waited " << kLimitMs << " ms for the clip to end at its limit";
    EXPECT_STREQ(full->camera, kind.camera);
    EXPECT_LT(fs::file_size(fs::path(full->folder) / full->fileName), 300000u);

    if (name == "live") {
      const REALPLAY_STOP_PARAM stop{kind.key};
      Send(PLAY_CMD_REALPLAY_STOP, stop);
    } else {
      Send(PLAY_CMD_PLAYBACK_STOP, PLAY_WND_HANDLE_PARAM{kKey, 1});
    }
    ASSERT_TRUE(client_->PumpUntil([&] { return video.DrawingFlag() == 0; }, kLimitMs));
  }
}

}  // namespace
