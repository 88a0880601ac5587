// The live road end to end: the client's worker manager starts the real
// worker, which hosts the real plug-in; the plug-in asks the testbed's
// service, plays the media server or the access gateway, and the worker
// draws the stream into a video window of this process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "Screenshots.h"
#include "TestSandbox.h"
#include "VideoWindow.h"
#include "WorkerTestSupport.h"
#include "XdoTool.h"
#include "codepage/codepage.h"
#include "protocol/ClipRecordParam.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/PtzCtrlParam.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/SnapshotParam.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"
#include "plugin/ClientPlugIn.h"
#include "stovrin/stovrin.h"
#include "testbed/CascadeGatewayServer.h"
#include "testbed/LivePlatform.h"
#include "testbed_media/BrokenRtspServer.h"

namespace fs = std::filesystem;
using testbed::LIVE_CAMERA;
using namespace std::chrono_literals;

namespace {

// Half the 640 by 360 of the stream's pictures, in the same 16:9 shape, so a picture fills the
// cell without borders. The pixel positions in this file are fractions of these two sizes; a cell
// of another shape would move them off the bars they aim at.
constexpr int kCellWidth = 320;
constexpr int kCellHeight = 180;
// The limit of one wait, not of a whole test: a test with several waits can run far longer before
// it fails.
constexpr DWORD kLimitMs = 30000;

// Each test gets a fixture of its own, and with it a new platform and a new worker, so the
// servers' counts (sessions, teardowns, PTZ calls) and the client's message list begin empty and
// can be compared with exact numbers.
class e2eLiveRoadTest : public WorkerFixture {
 protected:
  // All settings come before StartWorker, so that the worker and its plug-in find them from their
  // first moment. The variable goes first for the same reason: a process takes over its
  // environment when it starts, and a later unsetenv here would not reach it.
  void SetUp() override {
    WorkerFixture::SetUp();
    unsetenv("VELLICOR_TEST_PICTURE");
    SandboxRegistry(TestRoot() / "registry");
    SetPluginSetting("GatewayUser", testbed::LivePlatform::kGatewayUser);
    SetPluginSetting("GatewayPassword", testbed::LivePlatform::kGatewayPassword);
    // Bounds how long a start waits for a gateway that says nothing; the silent gateway in the
    // failure test relies on it to give up well within its 15 s.
    SetPluginSetting("NoticeWaitMs", "2000");
    client_->WriteSnapConfig((TestRoot() / "pictures").string(), (TestRoot() / "clips").string());
    StartWorker();
  }

  // Fills the start record for a cell. The camera's address is the testbed's service, not the
  // media server: where the stream comes from is decided by the answer set with bed_.Answer. The
  // record carries just the window's handle, so `video` has to outlive the playing.
  REALPLAY_START_INFO Live(int key, const VideoWindow& video) {
    REALPLAY_START_INFO live;
    live.windowKey = key;
    live.resultWnd = client_->Wnd();
    live.camera.videoWnd = video.Wnd();
    std::strcpy(live.camera.indexCode, "cam-1");
    std::strcpy(live.camera.serviceAddress, "127.0.0.1");
    live.camera.servicePort = bed_.service.Port();
    std::strcpy(live.camera.domainCode, "5");
    return live;
  }

  // Starts a live cell and waits for its start result.
  int StartCell(int key, const VideoWindow& video, const LIVE_CAMERA& camera) {
    // The answer has to be in place before the command goes out, since the plug-in asks the
    // service as part of the start.
    bed_.Answer(camera);
    // Counting the earlier results lets a key be started twice. Cell 216 fails first and is then
    // started again: `before` is 1, so the wait ends with the second result and not at once with
    // the old 13108.
    const size_t before = Results(key).size();
    REALPLAY_START_INFO live = Live(key, video);
    // EXPECT and not ASSERT, as a fatal assertion can stand only in a function that returns void;
    // this one returns the result code.
    EXPECT_EQ(Mgr().SendCmd(1, PLAY_CMD_REALPLAY_START, &live, sizeof live), 1);
    if (!client_->PumpUntil([&] { return Results(key).size() > before; }, kLimitMs)) {
      // What the client had of its workers meanwhile.
      std::string workers;
      for (int pid : client_->workerPids)
        workers += " " + std::to_string(pid) + (WaitProcessGone(pid, 0) ? " (gone)" : " (running)");
      ADD_FAILURE() << "waited " << kLimitMs << " ms for a start result of cell " << key << ", it had "
                    << Results(key).size() << "; " << client_->msgs.size()
                    << " messages from workers in all, the workers that beat:" << workers;
      // Not a code that the tests expect, so the caller's comparison fails as well as the failure
      // added above.
      return -999;
    }
    // The newest result is the one of this start: 0 when the cell plays, else the error code.
    return Results(key).back();
  }

  // Picks the start results of one cell out of all messages received, in the order they came. It
  // reads the client's list anew each time, so a test that clears `msgs` also loses the results of
  // earlier starts.
  std::vector<int> Results(int key) const {
    std::vector<int> out;
    for (const auto& m : client_->msgs) {
      if (m.msg == WM_PLAY_START_RESULT && m.wParam == static_cast<WPARAM>(key)) out.push_back(static_cast<int>(m.lParam));
    }
    return out;
  }

  // The clock area of the cell, as the worker drew it.
  std::string ClockArea(const VideoWindow& video, const std::string& png) {
    // An empty string stands for a window that could not be shot, which callers have to tell from
    // a picture.
    if (!SaveWindowShot(video.Wnd(), png)) return std::string();
    // The top left 160 by 36 pixels of the cell.
    return PngRgb(png, 0, 0, kCellWidth / 2, kCellHeight / 5);
  }

  // Waits until the cell's clock area changes from what `png` shows.
  bool ClockMoves(const VideoWindow& video, const std::string& first, const std::string& second) {
    // Without the check for an empty string, a failed first shot would differ from the first good
    // one and pass as a moving clock. `second` is written again at each look, so the callers can
    // go on to examine that file for the test pattern.
    const std::string before = ClockArea(video, first);
    return !before.empty() &&
           client_->PumpUntil([&] { return ClockArea(video, second) != before; }, 10000);
  }

  // Returns as soon as the command is sent. The cell stops later, in the worker, so a caller that
  // needs the stopped state waits for the window's drawing flag to fall to 0. The ASSERT leaves
  // this helper only, not the test that called it.
  void Stop(int key) {
    REALPLAY_STOP_PARAM stop{key};
    ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_REALPLAY_STOP, &stop, sizeof stop), 1);
  }
  // The instant playback of the live window `key` in a window of its own:
  // started (1) or stopped (0).
  void InstantPlayback(int key, const VideoWindow& window, int start) {
    // The key is the live cell's, as the playback repeats that cell's stream, while `videoWnd` is
    // the second window. The same record with `start` 0 ends it.
    INSTANT_PLAYBACK_PARAM instant;
    instant.windowKey = key;
    instant.start = start;
    instant.resultWnd = client_->Wnd();
    instant.videoWnd = window.Wnd();
    ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_INSTANT_PLAYBACK, &instant, sizeof instant), 1);
  }

  testbed::LivePlatform bed_;
};

// The test pattern's bars below the clock: white, then yellow.
void ExpectTestPattern(const std::string& png) {
  // The pattern has seven bars, each a seventh of the width (about 46 pixels). A 28th of the width
  // is x = 11, the middle of half the first bar; 3/14 is x = 68, the middle of the second. Both
  // lie inside their bar, away from the blurred edges that scaling leaves.
  const std::string white = PngRgb(png, kCellWidth / 28, kCellHeight / 2, 1, 1);
  const std::string yellow = PngRgb(png, kCellWidth * 3 / 14, kCellHeight / 2, 1, 1);
  // One pixel is three bytes, red, green and blue. The sizes are checked before the bytes are
  // indexed, since an unreadable picture has none.
  ASSERT_EQ(white.size(), 3u);
  ASSERT_EQ(yellow.size(), 3u);
  // The cast matters: where char is signed, a full 255 would read as -1 and miss the range. The
  // tolerance takes up what video coding and scaling change in a colour.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<unsigned char>(white[i]), 255, 30) << png;
  EXPECT_NEAR(static_cast<unsigned char>(yellow[0]), 255, 30) << png;
  EXPECT_NEAR(static_cast<unsigned char>(yellow[1]), 255, 30) << png;
  EXPECT_NEAR(static_cast<unsigned char>(yellow[2]), 0, 40) << png;
}

// The worker's record of where the time to a cell's first picture went:
// each step after the one before it.
void ExpectFirstPictureRecord(int key, const char* road) {
  // The words after the number keep the keys apart: a search for cell 20 cannot stop at the record
  // of cell 200.
  const std::string mark = "Cell " + std::to_string(key) + " first picture, start at ";
  std::string log;
  const auto until = std::chrono::steady_clock::now() + 10s;
  // The record is written by another process and may come after the picture is seen in the window,
  // so the log is read again every 50 ms until it is there or the time is up.
  while ((log = ReadWorkerLog()).find(mark) == std::string::npos && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  const size_t at = log.find(mark);
  ASSERT_NE(at, std::string::npos) << road << ": the worker's log has no first-picture record of cell " << key;
  long long begun = 0, streamed = 0, data = 0, keyFrame = 0, decoded = 0, drawn = 0;
  // sscanf returns the number of values it read, so 6 means the whole record matched. A change in
  // the wording of the worker's record makes it stop early and fails here, with the text found.
  ASSERT_EQ(std::sscanf(log.c_str() + at + mark.size(),
                        "%lld ms: stream started %lld ms, first data %lld ms, key frame %lld ms, decoded %lld ms, "
                        "drawn %lld ms",
                        &begun, &streamed, &data, &keyFrame, &decoded, &drawn),
            6)
      << road << ": " << log.substr(at, 200);
  EXPECT_GT(begun, 0) << road;
  EXPECT_GE(streamed, 0) << road;
  EXPECT_GE(data, 0) << road;
  // Equal times are allowed, as two steps can fall into the same millisecond. The stream's start
  // is checked only against 0, not against the first data.
  EXPECT_GE(keyFrame, data) << road;
  EXPECT_GE(decoded, keyFrame) << road;
  EXPECT_GE(drawn, decoded) << road;
}

TEST_F(e2eLiveRoadTest, ALiveStartPlaysInTheCellOverEveryRoad) {
  const struct {
    const char* name;
    LIVE_CAMERA camera;
  } roads[] = {
      {"media_tcp", LIVE_CAMERA{}},
      {"media_udp", LIVE_CAMERA{.udp = true}},
      {"gateway_preview", LIVE_CAMERA{.deviceType = 10060, .viaMediaServer = false}},
  };
  // A new key for every road keeps the messages apart: HasMsg looks through all messages so far,
  // and with one shared key the second road would be satisfied by those of the first.
  int key = 200;
  for (const auto& road : roads) {
    VideoWindow video(kCellWidth, kCellHeight);
    ASSERT_EQ(StartCell(key, video, road.camera), 0) << road.name;
    ASSERT_TRUE(client_->PumpUntil([&] { return video.DrawingFlag() == 1 && video.PictureSize().first > 0; },
                                   kLimitMs))
        << road.name;
    // The size of the stream's picture, not of the window, which is only 320 by 180.
    EXPECT_EQ(video.PictureSize(), std::make_pair(640, 360)) << road.name;
    EXPECT_TRUE(client_->HasMsg(WM_PLAY_CELL_FLAG, static_cast<WPARAM>(key))) << road.name;  // cascade level 0
    const std::string first = ArtifactPath("live_cell_" + std::string(road.name) + "_1.png");
    const std::string second = ArtifactPath("live_cell_" + std::string(road.name) + "_2.png");
    ASSERT_TRUE(ClockMoves(video, first, second)) << road.name;
    ExpectTestPattern(second);
    ExpectFirstPictureRecord(key, road.name);

    // Taken before the stop is sent, as the TEARDOWN may arrive at any time after it. The count
    // runs on over the roads, so only its growth by one tells that this cell's session was closed.
    const int teardowns = bed_.media.TeardownCount();
    Stop(key);
    ASSERT_TRUE(client_->PumpUntil([&] { return video.DrawingFlag() == 0; }, kLimitMs)) << road.name;
    EXPECT_TRUE(client_->PumpUntil([&] { return client_->HasMsg(WM_PLAY_CELL_REDRAW, static_cast<WPARAM>(key)); }))
        << road.name;
    if (road.camera.viaMediaServer) {
      // The client keeps handling its messages meanwhile, as the client does.
      EXPECT_TRUE(client_->PumpUntil([&] { return bed_.media.TeardownCount() >= teardowns + 1; }, 20000))
          << road.name << ": waited for the media server's TEARDOWN, it saw " << bed_.media.TeardownCount() - teardowns;
    } else {
      // The gateway road has no RTSP session at the media server; here the proof of the stop is
      // that the gateway serves no stream any more.
      EXPECT_TRUE(client_->PumpUntil([&] { return bed_.gateway.ActiveStreams() == 0; }, 20000))
          << road.name << ": the gateway still has " << bed_.gateway.ActiveStreams() << " streams";
    }
    // The cell stops changing once stopped.
    const std::string still = ArtifactPath("live_cell_" + std::string(road.name) + "_stopped.png");
    // The pixels are kept in memory, so the second shot can overwrite the same file. The stream's
    // clock would have moved on within the 1.5 s between the two if the cell were still drawn.
    const std::string stopped = ClockArea(video, still);
    client_->PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(ClockArea(video, still), stopped) << road.name;
    ++key;
  }
}

TEST_F(e2eLiveRoadTest, SnapshotAndClipOfALiveCell) {
  VideoWindow video(kCellWidth, kCellHeight);
  ASSERT_EQ(StartCell(201, video, LIVE_CAMERA{}), 0);
  ASSERT_TRUE(client_->PumpUntil([&] { return video.DrawingFlag() == 1; }, kLimitMs));

  SNAPSHOT_PARAM snap;
  snap.windowKey = 201;
  // CopyField and not strcpy for the folder: it is a path made at run time, where the names below
  // are short constants known to fit.
  codepage::CopyField(snap.folder, (TestRoot() / "pictures").string());
  std::strcpy(snap.cameraName, "gate");
  snap.resultWindow = client_->Wnd();
  snap.useFileName = 1;
  std::strcpy(snap.fileName, "live.jpg");
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_SNAPSHOT, &snap, sizeof snap), 1);
  // The worker reports a finished file with a copy-data message. Only after that can the record be
  // read from it and the picture be opened.
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindCopyData(PLAY_COPYDATA_SNAPFILE) != nullptr; }, kLimitMs));
  SNAP_FILE_INFO file;
  // The message holds plain bytes, so they are copied into a record of the right type rather than
  // read in place. Snapshots and clips share this record; `clipFlag` tells them apart, 0 for a
  // picture and 1 for a film.
  std::memcpy(&file, client_->FindCopyData(PLAY_COPYDATA_SNAPFILE)->bytes.data(), sizeof file);
  EXPECT_EQ(file.clipFlag, 0);
  EXPECT_STREQ(file.fileName, "live.jpg");
  EXPECT_STREQ(file.camera, "cam-1");
  const fs::path picture = fs::path(file.folder) / file.fileName;
  // The picture has the stream's 640 by 360: a snapshot is taken from the decoded picture, not
  // from the smaller cell.
  EXPECT_EQ(RunTool("identify -format '%m %w %h' '" + picture.string() + "'"), "JPEG 640 360");

  CLIP_RECORD_PARAM clip;
  clip.windowKey = 201;
  clip.action = 0;
  codepage::CopyField(clip.folder, (TestRoot() / "clips").string());
  std::strcpy(clip.cameraName, "gate");
  clip.resultWindow = client_->Wnd();
  clip.useFileName = 1;
  std::strcpy(clip.fileName, "live.mp4");
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_CLIP_RECORD, &clip, sizeof clip), 1);
  // Three seconds of stream go into the clip, the client handling its
  // messages meanwhile.
  client_->PumpUntil([] { return false; }, 3000);
  // The snapshot's report has the same id as the clip's. Left in the list, it would end the wait
  // below at once and be read as the clip.
  client_->copyData.clear();
  // The same record again, now with action 1, which ends the clip that action 0 began.
  clip.action = 1;
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_CLIP_RECORD, &clip, sizeof clip), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindCopyData(PLAY_COPYDATA_SNAPFILE) != nullptr; }, kLimitMs));
  std::memcpy(&file, client_->FindCopyData(PLAY_COPYDATA_SNAPFILE)->bytes.data(), sizeof file);
  EXPECT_EQ(file.clipFlag, 1);
  // The times are whole seconds, so three seconds of recording may count as only two.
  EXPECT_GE(file.endTime - file.beginTime, 2);
  const fs::path movie = fs::path(file.folder) / file.fileName;
  const std::string probe = RunTool("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name:format=duration "
                                    "-of default=noprint_wrappers=1 '" + movie.string() + "'");
  EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
  const size_t at = probe.find("duration=");
  ASSERT_NE(at, std::string::npos) << probe;
  // Skips the nine characters of "duration=", so that "duration=3.04" is read as 3.04.
  const double seconds = std::atof(probe.c_str() + at + 9);
  // Wide bounds around the three seconds recorded: the clip need not begin and end exactly with
  // the two commands.
  EXPECT_GT(seconds, 1.5) << probe;
  EXPECT_LT(seconds, 4.5) << probe;

  // Instant playback: the last seconds of the stream again, in a window of its own.
  VideoWindow again(kCellWidth, kCellHeight, kCellWidth, 0);
  InstantPlayback(201, again, 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindMsg(WM_INSTANT_PLAYBACK_PROGRESS) != nullptr; }, kLimitMs));
  const LPARAM progress = client_->FindMsg(WM_INSTANT_PLAYBACK_PROGRESS)->lParam;
  // The low word is the second being played, the high word the length in seconds of what can be
  // played again.
  EXPECT_EQ(LOWORD(progress), 0);
  EXPECT_GE(HIWORD(progress), 3);  // the stream since the start, at least the clip's three seconds
  const std::string replay = ArtifactPath("live_cell_instant_playback.png");
  EXPECT_TRUE(client_->PumpUntil([&] {
    // Three zero bytes are a black pixel, what the window shows before a picture is drawn. The
    // place is in the white bar, so any picture of the stream changes it.
    return SaveWindowShot(again.Wnd(), replay) &&
           PngRgb(replay, kCellWidth / 28, kCellHeight / 2, 1, 1) != std::string(3, '\0');
  }, kLimitMs));
  // A seek plays it again from that second on.
  client_->msgs.clear();
  // The cell's key and the second to go to. The earlier progress messages, whose low word was 0,
  // had to be cleared first, or the wait below would find one of them and the check for second 1
  // would fail.
  PLAY_WND_HANDLE_PARAM seek{201, 1};
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_INSTANT_SEEK, &seek, sizeof seek), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindMsg(WM_INSTANT_PLAYBACK_PROGRESS) != nullptr; }, kLimitMs));
  EXPECT_EQ(LOWORD(client_->FindMsg(WM_INSTANT_PLAYBACK_PROGRESS)->lParam), 1);
  // Frame steps (source 0: the instant playback of a live cell): the first
  // pauses it on the next picture, a step back shows the one before, a
  // step on that picture again.
  // The running time drawn at the bottom right tells the pictures apart.
  const std::string stepped = ArtifactPath("live_cell_instant_step.png");
  const auto runningTime = [&] {
    // The right half of the lowest fifth of the window, 160 by 36 pixels from (160, 144). As the
    // shots are compared byte for byte, the same picture drawn twice has to give the same pixels.
    if (!SaveWindowShot(again.Wnd(), stepped)) return std::string();
    return PngRgb(stepped, kCellWidth / 2, kCellHeight * 4 / 5, kCellWidth / 2, kCellHeight / 5);
  };
  // Played on for a while from the second sought.
  const std::string playing = runningTime();
  EXPECT_TRUE(client_->PumpUntil([&] { return runningTime() != playing; }, kLimitMs));
  client_->PumpUntil([] { return false; }, 300);
  // The third value is the direction: 1 steps on, 0 (in `back` below) steps back.
  const FRAME_STEP_PARAM on{201, 0, 1, 0};
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_FRAME_STEP, &on, sizeof on), 1);
  // Gives the step time to take effect before the picture is taken as the paused one; the second
  // look 300 ms later then has to be equal to it.
  client_->PumpUntil([] { return false; }, 500);
  const std::string paused = runningTime();
  client_->PumpUntil([] { return false; }, 300);
  EXPECT_EQ(runningTime(), paused) << "the instant playback goes on after a frame step";
  const FRAME_STEP_PARAM back{201, 0, 0, 0};
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_FRAME_STEP, &back, sizeof back), 1);
  EXPECT_TRUE(client_->PumpUntil([&] { return runningTime() != paused; }, kLimitMs));
  ASSERT_TRUE(SaveWindowShot(again.Wnd(), ArtifactPath("live_cell_instant_step_back.png")));
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_FRAME_STEP, &on, sizeof on), 1);
  // Waits for exactly the earlier pixels to return, which shows that the two steps cancel out and
  // that no picture was skipped.
  EXPECT_TRUE(client_->PumpUntil([&] { return runningTime() == paused; }, kLimitMs))
      << "a step on after a step back shows the picture stepped back from";
  // Saving it gives a file of the seconds it holds.
  client_->copyData.clear();
  INSTANT_SAVE_PARAM save;
  save.windowKey = 201;
  save.mainWnd = client_->Wnd();
  // Unlike a snapshot or a clip, this takes one full path; the report gives it back as folder and
  // file name.
  codepage::CopyField(save.filePath, (TestRoot() / "clips" / "instant.mp4").string());
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_INSTANT_SAVE, &save, sizeof save), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindCopyData(PLAY_COPYDATA_SNAPFILE) != nullptr; }, kLimitMs));
  std::memcpy(&file, client_->FindCopyData(PLAY_COPYDATA_SNAPFILE)->bytes.data(), sizeof file);
  EXPECT_STREQ(file.fileName, "instant.mp4");
  EXPECT_EQ(file.clipFlag, 1);
  const std::string saved = RunTool("ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1 '" +
                                    (fs::path(file.folder) / file.fileName).string() + "'");
  // Reads the number after the equals sign. Should there be none, find gives npos, and npos + 1 is
  // 0, so the text is read from its start; an error message then counts as 0 and fails the check.
  EXPECT_GT(std::atof(saved.c_str() + saved.find('=') + 1), 2.0) << saved;
  InstantPlayback(201, again, 0);

  // A clip that reaches its size limit ends by itself and is reported.
  client_->copyData.clear();
  clip.action = 0;
  // The limit is in bytes. No command with action 1 follows, so a report can come only from the
  // clip ending by itself. The file may pass the limit somewhat, hence the check against twice the
  // size.
  clip.maxFileSize = 200000;
  std::strcpy(clip.fileName, "limited.mp4");
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_CLIP_RECORD, &clip, sizeof clip), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindCopyData(PLAY_COPYDATA_SNAPFILE) != nullptr; }, kLimitMs));
  std::memcpy(&file, client_->FindCopyData(PLAY_COPYDATA_SNAPFILE)->bytes.data(), sizeof file);
  EXPECT_STREQ(file.fileName, "limited.mp4");
  EXPECT_LT(fs::file_size(fs::path(file.folder) / file.fileName), 400000u);

  // A corrected time stamp drawn over the picture, here at the top in the middle (on the green bar).
  const auto whitePixels = [&](const std::string& png) {
    // Columns 140 to 179, rows 4 to 19. The fourth bar runs from about 137 to 183, so the area
    // holds nothing but green until something is drawn on it.
    const std::string area = PngRgb(png, kCellWidth / 2 - 20, 4, 40, 16);
    int white = 0;
    for (size_t i = 0; i + 2 < area.size(); i += 3) {
      white += static_cast<unsigned char>(area[i]) > 230 && static_cast<unsigned char>(area[i + 1]) > 230 &&
               static_cast<unsigned char>(area[i + 2]) > 230;
    }
    return white;
  };
  const std::string plain = ArtifactPath("live_cell_without_time_stamp.png");
  ASSERT_TRUE(SaveWindowShot(video.Wnd(), plain));
  // The check before the stamp is what gives the one after it a meaning: the white pixels counted
  // later can only come from the stamp.
  EXPECT_EQ(whitePixels(plain), 0);
  TIME_CORRECT_PARAM stamp{201, 1, 978307200, 1};
  ASSERT_EQ(Mgr().SendCmd(1, WORK_CMD_TIME_CORRECT, &stamp, sizeof stamp), 1);
  const std::string stamped = ArtifactPath("live_cell_time_stamp.png");
  EXPECT_TRUE(
      client_->PumpUntil([&] { return SaveWindowShot(video.Wnd(), stamped) && whitePixels(stamped) > 10; }, kLimitMs));
  Stop(201);
}

// The digital zoom of a live cell's instant playback, paused by a frame
// step: a rectangle dragged over the yellow bar of the picture played
// again fills its window at once; the zoom off shows the whole picture.
TEST_F(e2eLiveRoadTest, TheDigitalZoomShowsTheDraggedPartOfAPausedInstantPlayback) {
  VideoWindow video(kCellWidth, kCellHeight);
  ASSERT_EQ(StartCell(201, video, LIVE_CAMERA{}), 0);
  ASSERT_TRUE(client_->PumpUntil([&] { return video.DrawingFlag() == 1; }, kLimitMs));
  // Two seconds of stream to play again.
  client_->PumpUntil([] { return false; }, 2000);
  VideoWindow again(kCellWidth, kCellHeight, kCellWidth, 0);
  // Reads the pixel straight from the window, without a picture file, since it is polled. The
  // device context is given back at each call; otherwise the polling would use up ever more of
  // them.
  const auto colour = [&](int x, int y) {
    HDC dc = GetDC(again.Wnd());
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(again.Wnd(), dc);
    return c;
  };
  const auto yellow = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 80; };
  InstantPlayback(201, again, 1);
  const int y = kCellHeight / 3;
  ASSERT_TRUE(client_->PumpUntil([&] { return yellow(colour(kCellWidth * 3 / 14, y)); }, kLimitMs))
      << "the instant playback shows no yellow bar: " << std::hex << colour(kCellWidth * 3 / 14, y);
  const FRAME_STEP_PARAM step{201, 0, 1, 0};
  // With the picture standing still, the zoom has to redraw the picture already shown: no next
  // picture comes to bring the change.
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_FRAME_STEP, &step, sizeof step), 1);
  client_->PumpUntil([] { return false; }, 500);
  // The left edge is white now. Were it yellow already, the check that the zoomed part fills the
  // window would prove nothing there.
  ASSERT_FALSE(yellow(colour(kCellWidth / 28, y)));
  // Mode 0 turns the zoom on, 2 is a point of the drag, 3 its release and 1 turns it off. The
  // window's size goes along with the points of modes 2 and 3, which are given in its pixels.
  const auto zoom = [&](int mode, int x = 0, int at = 0) {
    DIGITAL_ZOOM_PARAM record{201, x, at, mode >= 2 ? kCellWidth : 0, mode >= 2 ? kCellHeight : 0, 0, mode};
    ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_DIGITAL_ZOOM, &record, sizeof record), 1);
  };
  zoom(0);
  // The rectangle goes from (57, 22) to (80, 90), wholly inside the yellow bar, which spans about
  // 46 to 91. Enlarged to the window it leaves no other colour.
  zoom(2, kCellWidth * 5 / 28, kCellHeight / 8);
  zoom(3, kCellWidth * 7 / 28, kCellHeight / 2);
  // One point near the left edge and one near the bottom right corner, both of other colours in
  // the whole picture, so yellow at both means that the rectangle fills the window.
  EXPECT_TRUE(client_->PumpUntil(
      [&] { return yellow(colour(2, y)) && yellow(colour(kCellWidth - 3, kCellHeight - 3)); }, kLimitMs))
      << "the dragged part does not fill the window: " << std::hex << colour(2, y) << " at its left, "
      << colour(kCellWidth - 3, kCellHeight - 3) << " at its bottom right";
  ASSERT_TRUE(SaveWindowShot(again.Wnd(), ArtifactPath("live_cell_instant_zoom.png")));
  zoom(1);
  EXPECT_TRUE(client_->PumpUntil([&] { return !yellow(colour(kCellWidth / 28, y)); }, kLimitMs))
      << "the zoom off leaves " << std::hex << colour(kCellWidth / 28, y) << " at the left";
  InstantPlayback(201, again, 0);
  Stop(201);
}

TEST_F(e2eLiveRoadTest, ACascadeCameraPlaysThroughTheCascadeGatewayAndTakesPtz) {
  // For each camera asked for, the cascade gateway hands out an address on the platform's media
  // server, so the pictures are the usual test stream and the usual checks apply.
  testbed::CascadeGatewayServer cascade([&](const std::string& index) { return bed_.media.Url("/casc/" + index); });
  ASSERT_TRUE(cascade.Start());
  const LIVE_CAMERA camera{.cascadeId = 3, .cascadeAddress = "127.0.0.1", .cascadePort = cascade.Port()};
  VideoWindow video(kCellWidth, kCellHeight);
  ASSERT_EQ(StartCell(203, video, camera), 0);
  ASSERT_TRUE(client_->PumpUntil([&] { return video.DrawingFlag() == 1 && video.PictureSize().first > 0; }, kLimitMs));
  EXPECT_EQ(video.PictureSize(), std::make_pair(640, 360));
  // One login and one stream: the start neither logged in twice nor asked for the stream again.
  EXPECT_EQ(cascade.Logins(), 1);
  EXPECT_EQ(cascade.ActiveStreams(), 1);
  // The cascade plug-in asked for the stream: the cell's cascade level is 1.
  EXPECT_TRUE(client_->PumpUntil([&] {
    for (const auto& m : client_->msgs) {
      if (m.msg == WM_PLAY_CELL_FLAG && m.wParam == 203 && m.lParam == 1) return true;
    }
    return false;
  }));
  const std::string first = ArtifactPath("live_cell_cascade_1.png");
  const std::string second = ArtifactPath("live_cell_cascade_2.png");
  ASSERT_TRUE(ClockMoves(video, first, second));
  ExpectTestPattern(second);

  PTZ_CTRL_PARAM ptz;
  ptz.windowKey = 203;
  ptz.info.command = 29;
  ptz.info.action = 1;
  ptz.info.speed = 6;
  std::strcpy(ptz.info.cameraName, "yard");
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_PTZ, &ptz, sizeof ptz), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindCopyData(COPYDATA_PTZ_RESULT) != nullptr; }, kLimitMs));
  PTZ_RESULT_INFO result;
  std::memcpy(&result, client_->FindCopyData(COPYDATA_PTZ_RESULT)->bytes.data(), sizeof result);
  EXPECT_EQ(result.path, 0);
  // With action 1 the result carries the command negated, 29 as -29. In the gateway's PTZ test,
  // action 0 brings command 8 back as 8.
  EXPECT_EQ(result.command, -29);
  EXPECT_STREQ(result.cameraIndexCode, "cam-1");
  ASSERT_EQ(cascade.PtzRecords().size(), 1u);
  CASC_PTZ_CTRL expected;
  // The records are compared byte for byte, so the bytes behind the end of "cam-1" have to be set
  // as well; strcpy alone would leave them undefined.
  std::memset(expected.indexCode, 0, sizeof expected.indexCode);
  std::strcpy(expected.indexCode, "cam-1");
  expected.command = 29;
  expected.action = 1;
  expected.speed = 6;
  // The size comes first, as memcmp below reads that many bytes from the record received.
  ASSERT_EQ(cascade.PtzRecords()[0].size(), sizeof expected);
  EXPECT_EQ(std::memcmp(cascade.PtzRecords()[0].data(), &expected, sizeof expected), 0);

  Stop(203);
  ASSERT_TRUE(client_->PumpUntil([&] { return video.DrawingFlag() == 0; }, kLimitMs));
  EXPECT_TRUE(cascade.WaitFor([&] { return cascade.ActiveStreams() == 0; }, 20000));

  // A gateway that refuses the login: the cell gets 13000 (the first
  // gateway's login is kept, so another gateway refuses).
  VideoWindow other(kCellWidth, kCellHeight);
  testbed::CascadeGatewayServer closed([](const std::string&) { return std::string(); });
  ASSERT_TRUE(closed.Start());
  // Has to be set before the start, as the login is part of it. The empty address given to this
  // gateway is never needed, since no stream is asked for without a login.
  closed.RefuseLogins(401);
  EXPECT_EQ(StartCell(204, other, LIVE_CAMERA{.cascadeId = 3, .cascadeAddress = "127.0.0.1",
                                              .cascadePort = closed.Port()}),
            PLUGIN_ERR_CASCADE_CONNECT);
  EXPECT_EQ(closed.Logins(), 0);
}

TEST_F(e2eLiveRoadTest, PtzAndCruiseReachTheGatewayAndComeBack) {
  VideoWindow video(kCellWidth, kCellHeight);
  ASSERT_EQ(StartCell(202, video, LIVE_CAMERA{.viaMediaServer = false}), 0);
  PTZ_CTRL_PARAM ptz;
  ptz.windowKey = 202;
  ptz.info.command = 8;
  ptz.info.action = 0;
  ptz.info.param = 4;
  std::strcpy(ptz.info.cameraName, "gate");
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_PTZ, &ptz, sizeof ptz), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindCopyData(COPYDATA_PTZ_RESULT) != nullptr; }, kLimitMs));
  PTZ_RESULT_INFO result;
  std::memcpy(&result, client_->FindCopyData(COPYDATA_PTZ_RESULT)->bytes.data(), sizeof result);
  EXPECT_EQ(result.path, 0);
  EXPECT_EQ(result.command, 8);
  EXPECT_STREQ(result.cameraIndexCode, "cam-1");
  ASSERT_EQ(bed_.gateway.PtzCalls().size(), 1u);
  EXPECT_EQ(bed_.gateway.PtzCalls()[0].command, 8);
  EXPECT_EQ(bed_.gateway.PtzCalls()[0].param, 4);

  // 3D positioning: switching it on and the rectangle while it is dragged
  // steer nothing; the released rectangle is one 3D zoom at the gateway.
  for (const auto& [mode, x2] : {std::pair{0, 0}, std::pair{2, 90}, std::pair{3, 200}}) {
    // Sends modes 0, 2 and 3 in turn. Only the last two have a rectangle, from (10, 20) to (90,
    // 240) during the drag and to (200, 240) at the release.
    ZOOM3D_PARAM zoom;
    zoom.windowKey = 202;
    zoom.mode = mode;
    if (mode > 1) zoom.x1 = 10, zoom.y1 = 20, zoom.x2 = x2, zoom.y2 = 240;
    ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_ZOOM3D, &zoom, sizeof zoom), 1);
  }
  ASSERT_TRUE(client_->PumpUntil([&] { return bed_.gateway.PtzCalls().size() > 1; }, kLimitMs))
      << "no 3D zoom reached the gateway";
  // The first call is the PTZ command from above, so the zoom is the second one.
  const PARGOSS_PTZ_INFO zoomed = bed_.gateway.PtzCalls()[1];
  EXPECT_STREQ(zoomed.cameraIndexCode, "cam-1");
  EXPECT_EQ(zoomed.command, 99);
  EXPECT_EQ(zoomed.speed, 4);
  EXPECT_EQ(zoomed.zoomValue, 50);
  // The right edge tells which record was used: 200 is the released rectangle, 90 would be the one
  // still being dragged.
  EXPECT_EQ(std::vector<int>(zoomed.rect, zoomed.rect + 4), (std::vector<int>{10, 20, 200, 240}));

  CRUISE_PATH_INFO path;
  path.windowKey = 202;
  path.routeNumber = 3;
  path.pointCount = 2;
  path.points[0] = PTZ_POINT{1, 10, 5, 0};
  path.points[1] = PTZ_POINT{2, 20, 6, 0};
  // The query follows without a wait in between, so the test also relies on the worker handling
  // its commands in the order sent: the route has to be stored before it is read back.
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_SET_CRUISE, &path, sizeof path), 1);
  CRUISE_QUERY_PARAM query;
  query.windowKey = 202;
  query.routeNumber = 3;
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_GET_CRUISE, &query, sizeof query), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindCopyData(COPYDATA_CRUISE_RESULT) != nullptr; }, kLimitMs));
  CRUISE_RESULT_INFO cruise;
  std::memcpy(&cruise, client_->FindCopyData(COPYDATA_CRUISE_RESULT)->bytes.data(), sizeof cruise);
  EXPECT_EQ(cruise.pointCount, 2);
  // The second point was sent as {2, 20, 6, 0}: preset 2, held for 20 seconds. Checking the second
  // shows that more than the first point made the way there and back.
  EXPECT_EQ(cruise.points[1].preset, 2);
  EXPECT_EQ(cruise.points[1].dwellSeconds, 20);
  ASSERT_EQ(bed_.gateway.CruiseWrites().size(), 1u);
  EXPECT_EQ(bed_.gateway.CruiseWrites()[0].cruiseNumber, 3);
  EXPECT_EQ(bed_.gateway.PtzCalls().size(), 2u);  // nothing more of the 3D positioning
  Stop(202);
}

TEST_F(e2eLiveRoadTest, SwappedWindowsGoOnUnderEachOthersKeys) {
  VideoWindow first(kCellWidth, kCellHeight);
  VideoWindow second(kCellWidth, kCellHeight, kCellWidth, 0);
  ASSERT_EQ(StartCell(220, first, LIVE_CAMERA{}), 0);
  ASSERT_EQ(StartCell(221, second, LIVE_CAMERA{}), 0);
  ASSERT_TRUE(client_->PumpUntil([&] { return first.DrawingFlag() == 1 && second.DrawingFlag() == 1; }, kLimitMs));
  // Both keys travel in one 32-bit value, 220 in the low word and 221 in the high one, so a key
  // has to fit into 16 bits.
  const int32_t keys = MAKELONG(220, 221);
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_SWAP_WND, &keys, sizeof keys), 1);
  Stop(221);  // now the key of the first window's stream
  ASSERT_TRUE(client_->PumpUntil([&] { return first.DrawingFlag() == 0; }, kLimitMs));
  // The stop of 221 must end only the stream in the first window. Had the swap not happened, this
  // window would have stopped instead.
  EXPECT_EQ(second.DrawingFlag(), 1);
  Stop(220);
  EXPECT_TRUE(client_->PumpUntil([&] { return second.DrawingFlag() == 0; }, kLimitMs));
}

TEST_F(e2eLiveRoadTest, FailuresReachTheCellAndTheOtherCellsPlayOn) {
  using Preview = testbed::AccessGatewayServer::Preview;
  VideoWindow playing(kCellWidth, kCellHeight);
  // This cell plays through the access gateway for the whole test. The preview modes set below
  // apply to later starts, and killing the media server does not touch its stream.
  ASSERT_EQ(StartCell(210, playing, LIVE_CAMERA{.viaMediaServer = false}), 0);
  ASSERT_TRUE(client_->PumpUntil([&] { return playing.DrawingFlag() == 1; }, kLimitMs));

  VideoWindow failing(kCellWidth, kCellHeight, kCellWidth, 0);
  bed_.gateway.SetPreview(Preview::Status201);
  EXPECT_EQ(StartCell(211, failing, LIVE_CAMERA{.deviceType = 10060, .viaMediaServer = false}), 13108);
  bed_.gateway.SetPreview(Preview::Silence);
  const auto begin = std::chrono::steady_clock::now();
  // A silent gateway gives 13107, an answered refusal 13108, so the two causes can be told apart
  // in the cell.
  EXPECT_EQ(StartCell(212, failing, LIVE_CAMERA{.deviceType = 10060, .viaMediaServer = false}), 13107);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 15s);  // the notice's wait setting bounds it
  EXPECT_EQ(StartCell(213, failing, LIVE_CAMERA{.mediaPort = 1}), 13108);  // an unreachable camera
  {
    // A media server whose answer never ends: the cell's start gives up with
    // the stream client's time-out (10 s) and the cell starts again on a
    // good server.
    testbed::BrokenRtspServer endless(testbed::BrokenRtspServer::Kind::kEndlessHeader);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(StartCell(216, failing, LIVE_CAMERA{.mediaPort = endless.Port()}), 13108);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 25s);
  }
  // The same key and window as the failed start: a failure must leave nothing behind in the worker
  // that keeps the cell from being started again.
  ASSERT_EQ(StartCell(216, failing, LIVE_CAMERA{}), 0);
  EXPECT_TRUE(client_->PumpUntil([&] { return failing.DrawingFlag() == 1; }, kLimitMs)) << "the cell restarted draws";
  Stop(216);
  // A camera behind a cascade gateway goes to the cascade plug-in; its gateway does not answer.
  const int sessions = bed_.media.SessionCount();
  // The id is 0 here, yet the cascade's own error is expected: an address for the cascade gateway
  // is enough to send the camera down that road. The unchanged session count shows that the media
  // server was not tried instead.
  EXPECT_EQ(StartCell(214, failing, LIVE_CAMERA{.cascadeId = 0, .cascadeAddress = "127.0.0.1", .cascadePort = 1}),
            PLUGIN_ERR_CASCADE_CONNECT);
  EXPECT_EQ(bed_.media.SessionCount(), sessions);

  // The first cell played on through all of it.
  const std::string first = ArtifactPath("live_cell_survivor_1.png");
  const std::string second = ArtifactPath("live_cell_survivor_2.png");
  EXPECT_TRUE(ClockMoves(playing, first, second));

  // A stream lost mid-way: the media server is killed under a playing cell.
  VideoWindow lost(kCellWidth, kCellHeight, 0, kCellHeight);
  ASSERT_EQ(StartCell(215, lost, LIVE_CAMERA{}), 0);
  ASSERT_TRUE(client_->PumpUntil([&] { return lost.DrawingFlag() == 1; }, kLimitMs));
  // Comes last, as no later step could start a cell on this media server.
  bed_.media.Kill();
  // The start gave the first result, 0. The loss of the stream is reported with the same message,
  // so it shows up as a second result for the cell.
  ASSERT_TRUE(client_->PumpUntil([&] { return Results(215).size() == 2; }, kLimitMs));
  EXPECT_EQ(Results(215).back(), 12006);
  Stop(-1);
}

}  // namespace
