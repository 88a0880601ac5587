// A compact playback request with real processes: the player logs in on the
// testbed's platform, starts its own worker, whose video-management plug-in
// finds the recordings at the search service and plays them by time from the
// media server. On a real X server xdotool scales and drags the time bar,
// picks a speed and pauses from the toolbar, as a person would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "MiniPlayerFixture.h"
#include "Screenshots.h"
#include "WorkerTestSupport.h"
#include "core/ClientConfigMgr.h"
#include "protocol/WorkResultMsg.h"
#include "mini/CMiniPlayMainWnd.h"
#include "soaptestbed/SearchServer.h"
#include "testbed_media/MediaServer.h"
#include "winapi/Canvas.h"
// Last: the X11 headers define names the window layer uses.
#include "XServer.h"

namespace {

constexpr int kBegin = 1700000000;

std::string PlayBackParam(int port) {
  return "<Root><Camera><Id>1</Id><IndexCode>c1</IndexCode><DetailDevType>100</DetailDevType></Camera>"
         "<Query><ZoneId>5</ZoneId><Drumtal ip=\"127.0.0.1\" port=\"" +
         std::to_string(port) + "\"/></Query><Cascade><Id>-1</Id></Cascade></Root>";
}

std::string LocalText(uint32_t t) {
  const time_t tt = t;
  std::tm tm{};
  localtime_r(&tt, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// The centre of a skin control of a window, in screen pixels.
POINT CentreOf(CWnd& owner, CSkinCtrl* ctrl) {
  RECT r{};
  SkinCtrl_GetRect(ctrl, &r);
  RECT w{};
  GetWindowRect(owner.m_hWnd, &w);
  return POINT{w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
}

}  // namespace

class MiniPlayBackTest : public MiniUIDlgTest {
 protected:
  void SetUp() override {
    MiniUIDlgTest::SetUp();
    if (!XServer::Installed()) GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(x_.Start());
    setenv("DISPLAY", x_.Name().c_str(), 1);
    unsetenv("VELLICOR_TEST_PICTURE");
    cameras_.SetResult(R"({"total":1,"dynres":[{"appCode":"VMS01","name":"Gate","originalIndexCode":"c1",)"
                       R"("recLocation":"2","privCodes":"vaz_020200,vaz_020100"}]})");
    testbed::MediaServer::Options options;
    options.recordings = true;
    recordings_ = std::make_unique<testbed::MediaServer>(options);
    ASSERT_TRUE(recordings_->Start(0));
    ASSERT_TRUE(search_.Start());
    // The camera's stream service is the video-management stand-in.
    vms_.SetResult(PlayBackParam(search_.Port()));
    search_.SetResult(soaptestbed::RecordList("127.0.0.1", recordings_->Port(), "c1", kBegin, 3));
    folder_ = std::make_unique<WorkerClient>(TestRoot() / "mini-client");
    folder_->WriteTable(WorkerClient::Item(1, true));
    folder_->DestroyWnd();
    app_.folder = folder_->Folder();
  }

  bool Click(CWnd& owner, CSkinCtrl* ctrl) {
    if (ctrl == nullptr) return false;
    const POINT p = CentreOf(owner, ctrl);
    // A move onto where the pointer already is would wait for ever.
    if ((pointer_.x != p.x || pointer_.y != p.y) && !XdoTool(xdo::MoveTo(p))) return false;
    pointer_ = p;
    return XdoTool(xdo::Click());
  }
  bool ServerSaw(const std::string& part) {
    return PumpUntil(
        [&] {
          for (const std::string& r : recordings_->Requests())
            if (r.find(part) != std::string::npos) return true;
          return false;
        },
        30000);
  }
  bool WorkerGot(int cmd) {
    const std::string line = "Cmd " + std::to_string(cmd) + " ";
    return PumpUntil([&] { return ReadWorkerLog().find(line) != std::string::npos; }, 10000);
  }
  CMiniPlayMainWnd& Play() { return dlg_->GetPlayWnd(); }

  XServer x_;
  soaptestbed::SearchServer search_;
  std::unique_ptr<testbed::MediaServer> recordings_;
  std::unique_ptr<WorkerClient> folder_;
  POINT pointer_{-1, -1};
};

TEST_F(MiniPlayBackTest, APlaybackRequestPlaysByTimeAndTheTimeBarTheSpeedsAndPauseSteerIt) {
  Open(Line("reqtype:playback;user:TGT-1;camlist:c1_" + std::to_string(kBegin + 30) + "_" +
            std::to_string(kBegin + 3600) + ";"));
  dlg_->MoveWindow(60, 60, 640, 480);
  ASSERT_TRUE(PumpUntil([&] { return Play().GetState() == CMiniPlayMainWnd::kPlaying; }, 30000)) << ReadWorkerLog();
  EXPECT_EQ(Play().IsPlaybackMode(), 1);
  ASSERT_FALSE(texts_.empty());
  EXPECT_NE(std::find(texts_.begin(), texts_.end(), "开始回放，正在查询录像信息..."), texts_.end());
  EXPECT_TRUE(Play().GetVideoWnd().GetStatus().IsEmpty());
  EXPECT_TRUE(ServerSaw("Range: npt=0"));
  // The bar holds the three recordings and follows the play time; the text
  // under it shows the centre.
  CMiniPlayTimeWnd& panel = Play().GetTimeWnd();
  CMiniPlayTimeBar& bar = panel.TimeBar();
  EXPECT_EQ(bar.Model().Track(0).segments.size(), 3u);
  EXPECT_EQ(bar.GetSpanBegin(), static_cast<uint32_t>(kBegin + 30));
  ASSERT_TRUE(PumpUntil([&] { return bar.GetCentreTime() >= static_cast<uint32_t>(kBegin + 32); }, 30000));
  ASSERT_TRUE(PumpUntil([&] { return SkinCtrl_GetText(panel.Find("StaticOSD")) == LocalText(bar.GetCentreTime()); }));
  // A successful start sends the toolbar's speed once more.
  EXPECT_TRUE(WorkerGot(6));
  const std::string png = ArtifactPath("mini_player_playback.png");
  // Drawn once the worker knows the picture's size.
  ASSERT_TRUE(PumpUntil([&] {
    int w = 0, h = 0;
    Play().GetVideoWnd().GetVideoSize(w, h);
    return w > 0 && h > 0;
  }, 30000));
  EXPECT_TRUE(SaveWindowPng(dlg_->m_hWnd, png.c_str()));

  // "+" and the wheel turned up over the bar: a minute per ruler unit. Then
  // the body is dragged 70 px to the left, a minute later: the worker seeks
  // there and the time follows.
  ASSERT_TRUE(Click(panel, panel.Find("ButtonTimeBarScaleUp")));
  ASSERT_TRUE(PumpUntil([&] { return bar.Model().GetScaleLevel() == 2; }, 5000));
  RECT b{};
  GetWindowRect(bar.m_hWnd, &b);
  const int px = (b.left + b.right) / 2 + 40;
  const int py = b.top + 30;
  ASSERT_TRUE(XdoTool(xdo::MoveTo(px, py)));
  ASSERT_TRUE(XdoTool(xdo::Click("4")));
  ASSERT_TRUE(PumpUntil([&] { return bar.Model().GetScaleLevel() == 1; }, 5000));
  const uint32_t before = bar.GetCentreTime();
  ASSERT_TRUE(XdoTool(xdo::Down()));
  for (int step = 1; step <= 7; ++step) ASSERT_TRUE(XdoTool(xdo::MoveTo(px - 10 * step, py)));
  ASSERT_TRUE(XdoTool(xdo::Up()));
  pointer_ = POINT{px - 70, py};
  ASSERT_TRUE(PumpUntil([&] { return !bar.Model().Dragging(); }, 5000));
  const uint32_t target = bar.GetCentreTime();
  EXPECT_GE(target, before + 50);
  EXPECT_LE(target, before + 75);
  EXPECT_TRUE(WorkerGot(3));
  EXPECT_TRUE(ServerSaw("Range: npt=" + std::to_string(target - (kBegin + 30))));
  EXPECT_TRUE(PumpUntil([&] { return bar.GetCentreTime() >= target + 1 && bar.GetCentreTime() <= target + 4; }, 30000))
      << bar.GetCentreTime() - target;
  EXPECT_TRUE(SaveWindowPng(dlg_->m_hWnd, ArtifactPath("mini_player_playback_seek.png").c_str()));

  // Half speed from the toolbar reaches the media server as Scale 0.5.
  CMiniPlayToolBar& tools = Play().GetToolBar();
  ASSERT_TRUE(Click(tools, tools.Find("Speed1-2")));
  EXPECT_TRUE(ServerSaw("Scale: 0.5"));
  EXPECT_EQ(tools.GetSpeed(), 2);
  EXPECT_EQ(SkinCtrl_GetText(tools.Find("StaticCurSpeed")), "1/2x");
  // Pause from the toolbar; the playback bar's pause button shows it and
  // plays again.
  ASSERT_TRUE(Click(tools, tools.Find("MiniCheckBoxPlay")));
  ASSERT_TRUE(PumpUntil([&] { return Play().GetState() == CMiniPlayMainWnd::kPaused; }, 5000));
  EXPECT_TRUE(ServerSaw("PAUSE"));
  CPlayBackCtrlWnd& pbBar = *Play().GetPlayBackBar();
  CSkinCtrl* pause = SkinForm_FindControl(pbBar.GetForm(), SKIN_FIND_CONTROL, "PBCtrlBarPause", true);
  EXPECT_EQ(SkinCtrl_GetCheck(pause), 1);
  EXPECT_EQ(SkinCtrl_GetCheck(tools.Find("MiniCheckBoxPlay")), 1);
  const int plays = recordings_->PlayCount();
  ASSERT_TRUE(Click(pbBar, pause));
  ASSERT_TRUE(PumpUntil([&] { return Play().GetState() == CMiniPlayMainWnd::kPlaying; }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return recordings_->PlayCount() > plays; }, 30000));

  // Stop from the toolbar: the stream is torn down and the player can restart it.
  const int teardowns = recordings_->TeardownCount();
  ASSERT_TRUE(Click(tools, tools.Find("ButtonPBStop")));
  ASSERT_TRUE(PumpUntil([&] { return Play().GetState() == CMiniPlayMainWnd::kStopped; }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return recordings_->TeardownCount() > teardowns; }, 30000));
}

// Each playback-bar code and playback hot key, on a running playback: what
// the worker receives and the play state after it.
TEST_F(MiniPlayBackTest, ThePlaybackBarCodesAndHotKeysSteerTheWorkerFromEachState) {
  Open(Line("reqtype:playback;user:TGT-1;camlist:c1_" + std::to_string(kBegin + 30) + "_" +
            std::to_string(kBegin + 3600) + ";"));
  ASSERT_TRUE(PumpUntil([&] { return Play().GetState() == CMiniPlayMainWnd::kPlaying; }, 30000)) << ReadWorkerLog();
  CMiniPlayMainWnd& play = Play();
  CMiniPlayTimeBar& bar = play.GetTimeWnd().TimeBar();
  auto code = [&](int c) { return [&play, c] { play.SendMessage(11034, c, 0); }; };
  auto key = [&](int c, int times = 1) {
    return [&play, c, times] {
      for (int i = 0; i < times; ++i) EXPECT_TRUE(play.ProcPlayBackHotKey(c));
    };
  };
  auto toolbar = [&](int c, int v) { return [&play, c, v] { play.SendMessage(WM_MINI_TOOLBAR_CMD, c, v); }; };
  const std::string pause = "Cmd 5 PLAY_CMD_PLAYBACK_PAUSE (8 bytes) key=100 value=";
  const std::string speed = "Cmd 6 PLAY_CMD_PLAYBACK_SPEED (8 bytes) key=-1 value=";
  using S = CMiniPlayMainWnd::State;
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<std::string()> line;  // the worker's log line it gives
    S after;
  };
  const int seekStep = CClientConfigMgr::GetInstance()->GetPBSeekTime();
  const std::vector<Step> steps = {
      {"Space pauses", key(1), [&] { return pause + "1"; }, S::kPaused},
      {"bar 13 resumes", code(13), [&] { return pause + "0"; }, S::kPlaying},
      {"Ctrl+Up stops at 8x", key(10, 4), [&] { return speed + "6"; }, S::kPlaying},
      {"Ctrl+Down stops at 1/8x", key(11, 7), [&] { return speed + "0"; }, S::kPlaying},
      {"bar 12 pauses", code(12), [&] { return pause + "1"; }, S::kPaused},
      {"Right steps a frame", key(3), [] { return std::string("Cmd 20 PLAY_CMD_FRAME_STEP (16 bytes) key=100 source=1 step=1 second=0"); },
       S::kPaused},
      {"play resumes", toolbar(7, 0), [&] { return pause + "0"; }, S::kPlaying},
      {"resume while playing still sends", toolbar(6, 0), [&] { return pause + "0"; }, S::kPlaying},
      {"bar 10 seeks back", code(10),
       [&] {
         return "Cmd 3 PLAY_CMD_PLAYBACK_SEEK (12 bytes) key=100 value=" +
                std::to_string(static_cast<int>(bar.GetCentreTime()) - seekStep) + " mode=2";
       },
       S::kPlaying},
      {"bar 8 stops and keeps", code(8), [] { return std::string("Cmd 4 PLAY_CMD_PLAYBACK_STOP (8 bytes) key=100 value=0"); },
       S::kStopped},
      {"bar 15 restarts the stream", code(15),
       [&] { return "Cmd 2 PLAY_CMD_PLAYBACK_STREAM (8 bytes) key=100 value=" + std::to_string(bar.GetSpanBegin()); },
       S::kStarting},
  };
  for (const Step& s : steps) {
    const std::string line = s.line();  // before the act: seek back reads the centre
    auto count = [&] {
      const std::string log = ReadWorkerLog();
      size_t n = 0;
      for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
      return n;
    };
    const size_t before = count();
    s.act();
    EXPECT_TRUE(PumpUntil([&] { return count() > before; }, 10000)) << s.what << ": " << line;
    EXPECT_EQ(play.GetState(), s.after) << s.what;
  }
  EXPECT_EQ(play.GetToolBar().GetSpeed(), 0);
  // Bar 11 stops and clears playback and closes the player.
  play.SendMessage(11034, 11, 0);
  // Run modeless here, the dialog ends by hiding itself.
  EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(dlg_->m_hWnd); }, 5000));
  EXPECT_TRUE(PumpUntil(
      [] { return ReadWorkerLog().find("Cmd 4 PLAY_CMD_PLAYBACK_STOP (8 bytes) key=100 value=1") != std::string::npos; },
      10000));
}

// Download with no marked span: the time dialog proposes five minutes each
// side of the centre; the worker gets the request and the tool's answer is
// told and acknowledged.
TEST_F(MiniPlayBackTest, ADownloadAsksForTheSpanAroundTheCentreAndTheToolsAnswerIsAcknowledged) {
  setenv("KAVREL_REGISTRY", (TestRoot() / "registry").c_str(), 1);
  ASSERT_TRUE(RegisterToolProgram("ZAVROSK", TestRoot(), true));
  cameras_.SetResult(R"({"total":1,"dynres":[{"appCode":"VMS01","name":"Gate","originalIndexCode":"c1",)"
                     R"("recLocation":"2","privCodes":"vaz_020200,vaz_020100,vaz_020400"}]})");
  Open(Line("reqtype:playback;apptype:vms;user:TGT-1;camlist:c1_" + std::to_string(kBegin + 30) + "_" +
            std::to_string(kBegin + 3600) + ";"));
  ASSERT_TRUE(PumpUntil([&] { return Play().GetState() == CMiniPlayMainWnd::kPlaying; }, 30000)) << ReadWorkerLog();
  std::vector<std::string> listed;
  dlg_->SetMessageList([&](const std::string& gbk) { listed.push_back(codepage::GbkToUtf8(gbk)); });
  // Paused, the centre stays where the proposal is taken from.
  EXPECT_TRUE(Play().ProcPlayBackHotKey(1));
  CMiniPlayTimeWnd& panel = Play().GetTimeWnd();
  PumpUntil([] { return false; }, 100);
  const int centre = static_cast<int>(panel.TimeBar().GetCentreTime());
  const size_t logged = operLog_.RequestCount();
  AnswerTimeDialog("BtnTimeSeleOK");
  panel.SendMessage(WM_SKIN_CLICKED, reinterpret_cast<WPARAM>(panel.Find("ButtonTimeDownload")), 0);
  char rows[64];
  std::snprintf(rows, sizeof rows, "rows=-1,-1 result=%u", static_cast<unsigned>(panel.GetSafeHwnd()));
  const std::string span = "span=" + std::to_string(centre - 300 - 3600) + "-" + std::to_string(centre + 300 + 3600);
  ASSERT_TRUE(PumpUntil(
      [&] {
        const std::string log = ReadWorkerLog();
        const size_t at = log.find("Cmd 7 PLAY_CMD_DOWNLOAD ");
        return at != std::string::npos && log.find(rows, at) != std::string::npos &&
               log.find(span, at) != std::string::npos;
      },
      10000))
      << span;
  // The request's record, posted by the log's own thread.
  EXPECT_TRUE(PumpUntil([&] {
    const std::vector<std::string> requests = operLog_.Requests();
    for (size_t i = logged; i < requests.size(); ++i)
      if (requests[i].find("录像下载") != std::string::npos && requests[i].find("下载从") != std::string::npos)
        return true;
    return false;
  }));
  // The worker hands the request to the tool and answers; the answer is
  // told with the camera's name and acknowledged by its task id.
  ASSERT_TRUE(PumpUntil([&] { return !listed.empty(); }, 10000));
  EXPECT_NE(listed[0].find("Gate"), std::string::npos) << listed[0];
  EXPECT_TRUE(WorkerGot(8));
  listed.clear();
  panel.SendMessage(WM_DOWNLOAD_TOOL_RESULT, 7, 13005);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], "下载Gate打开下载工具失败，请检查下载工具是否正确安装");
  EXPECT_TRUE(PumpUntil([] { return ReadWorkerLog().find("PLAY_CMD_DOWNLOAD_CTRL (4 bytes) value=7") != std::string::npos; },
                        10000));
}
