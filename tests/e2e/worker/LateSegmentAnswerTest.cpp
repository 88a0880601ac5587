// A playback cell's segment that reaches the client after the cell's query,
// answered by a client that sends a command to the same cell and waits for
// the cell's answer before it returns from the segment's message. The worker
// waits for the client to take each segment (at most kWorkerGivesUpMs): a
// cell that took the command only once that send was over could answer only
// after the worker gave up its segment.
//
// The real worker runs from a program folder of this test, with the
// stand-in plug-in helpers/late_segment_plugin.cpp in the place of the
// video-management plug-in: its play start reports a segment from a thread
// of its own, after the query is over.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "VideoWindow.h"
#include "WorkerTestSupport.h"
#include "core/WorkProcessMgr.h"
#include "protocol/PlayCtrlParams.h"
#include "protocol/PlaybackStartInfo.h"
#include "protocol/WorkCmd.h"
#include "protocol/WorkResultInfo.h"
#include "protocol/WorkResultMsg.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kKey = 101;  // cell 1
constexpr int kBegin = 1700000000;
// The time the client plays from: the stand-in reports the segment that begins there.
constexpr int kLate = kBegin + 600;
constexpr DWORD kLimitMs = 30000;
// How long the worker waits for the client to take a result it sends.
constexpr DWORD kWorkerGivesUpMs = 5000;
// The worker's wait less a second for the command's way to the cell: an
// answer sooner than this came while the segment was still being taken, a
// later one waited for the worker to give the segment up.
constexpr long kAnswerMs = kWorkerGivesUpMs - 1000;

class WorkerLateSegmentTest : public WorkerFixture {
 protected:
  void SetUp() override {
    WorkerFixture::SetUp();
    // Cells that play through the plug-in, not the test picture.
    unsetenv("VELLICOR_TEST_PICTURE");
    RunWorkerBesideStandIn();
    StartWorker();
  }

  // The worker loads its plug-ins from the folder of its program file: a
  // link of the built program in the client's Vellicor folder (a copy where
  // the file system has no hard links), and the stand-in there.
  void RunWorkerBesideStandIn() {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path folder = fs::path(client_->Folder()) / "Vellicor";
    fs::remove(folder / "Vellicor");
    fs::remove(folder / "libTarrowen.so");
    std::error_code ec;
    fs::create_hard_link(bin / "Vellicor", folder / "Vellicor", ec);
    if (ec) {
      fs::copy_file(bin / "Vellicor", folder / "Vellicor");
      fs::permissions(folder / "Vellicor", fs::perms::owner_all);
    }
    fs::create_symlink(bin / "liblate_segment_plugin.so", folder / "libTarrowen.so");
  }

  void SendStart(const VideoWindow& video) {
    PLAYBACK_START_INFO start;
    start.windowKey = kKey;
    start.resultWnd = client_->Wnd();
    start.camera.beginTime = kBegin;
    start.camera.endTime = kBegin + 3600;
    std::strcpy(start.camera.recordLocation, "2");
    start.camera.renderWnd = video.Wnd();
    std::strcpy(start.camera.indexCode, "cam-1");
    EXPECT_EQ(Mgr().SendCmd(1, PLAY_CMD_PLAYBACK_START, &start, sizeof start), 1);
  }

  template <typename T>
  void Send(int cmd, const T& record) {
    EXPECT_EQ(Mgr().SendCmd(1, cmd, &record, sizeof record), 1);
  }

  int Count(UINT msg) const {
    int n = 0;
    for (const ReceivedMsg& m : client_->msgs) n += m.msg == msg && m.wParam == kKey ? 1 : 0;
    return n;
  }

  static bool IsSegmentFrom(const ReceivedCopyData& c, int begin) {
    if (c.id != PLAY_COPYDATA_SEGMENT || c.bytes.size() != sizeof(RECORD_SEGMENT_INFO)) return false;
    RECORD_SEGMENT_INFO segment;
    std::memcpy(&segment, c.bytes.data(), sizeof segment);
    return segment.windowKey == kKey && segment.beginTime == begin && segment.endTime == begin + 60;
  }
};

TEST_F(WorkerLateSegmentTest, ACommandSentWhileTheClientTakesALateSegmentIsAnsweredAtOnce) {
  VideoWindow video(320, 180);
  const struct {
    const char* what;
    std::function<void()> send;
    UINT answer;  // the cell's answer to the command
  } cases[] = {
      {"a stop that ends the query", [&] { Send(PLAY_CMD_PLAYBACK_STOP, PLAY_WND_HANDLE_PARAM{kKey, 1}); },
       WM_PLAY_CELL_REDRAW},
      {"a new query", [&] { SendStart(video); }, WM_PLAY_RECORD_QUERY_RESULT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    client_->msgs.clear();
    client_->copyData.clear();
    SendStart(video);
    ASSERT_TRUE(client_->PumpUntil([&] { return Count(WM_PLAY_RECORD_QUERY_RESULT) > 0; }, kLimitMs))
        << "waited " << kLimitMs << " ms for the query's result";
    ASSERT_TRUE(client_->PumpUntil(
        [&] {
          for (const ReceivedCopyData& got : client_->copyData)
            if (IsSegmentFrom(got, kBegin)) return true;
          return false;
        },
        kLimitMs))
        << "waited " << kLimitMs << " ms for the query's segment, " << client_->copyData.size() << " results came";

    // Inside the late segment's message: the command, and its answer waited
    // for far beyond the worker's own wait, to tell a late answer from none.
    bool taken = false;
    bool answered = false;
    long answerMs = -1;
    client_->onCopyData = [&](const ReceivedCopyData& got) {
      if (taken || !IsSegmentFrom(got, kLate)) return;
      taken = true;
      const int before = Count(c.answer);
      const Clock::time_point sent = Clock::now();
      c.send();
      answered = client_->PumpUntil([&] { return Count(c.answer) > before; }, 2 * kWorkerGivesUpMs);
      answerMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
    };
    Send(PLAY_CMD_PLAYBACK_STREAM, PLAY_WND_HANDLE_PARAM{kKey, static_cast<uint32_t>(kLate)});
    const bool came = client_->PumpUntil([&] { return taken; }, kLimitMs);
    client_->onCopyData = nullptr;
    ASSERT_TRUE(came) << "waited " << kLimitMs << " ms for the segment from " << kLate
                      << " after the play start, " << client_->copyData.size() << " results came";
    ASSERT_TRUE(answered) << "the cell did not answer the command within " << 2 * kWorkerGivesUpMs
                          << " ms while its segment was being taken";
    EXPECT_LT(answerMs, kAnswerMs) << "the cell answered after " << answerMs
                                   << " ms: only once the worker had given up its segment (" << kWorkerGivesUpMs
                                   << " ms), the command waited for the segment's send";
  }
}

}  // namespace
