// The compact player's dialog against the testbed's platform: its start-up
// run with the texts it shows, and closing it while the run is stuck.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MiniPlayerFixture.h"
#include "PlatformTestBed.h"
#include "Screenshots.h"
#include "WorkerTestSupport.h"
#include "codepage/codepage.h"
#include "core/ColorMgr.h"
#include "core/IMainUIApp.h"
#include "protocol/WorkCmd.h"
#include "protocol/WorkResultMsg.h"
#include "mfc/CWnd.h"
#include "mini/CMiniUIDlg.h"
#include "mini/MiniStartup.h"
#include "soaptestbed/PellwickServer.h"
#include "soaptestbed/RawHttpServer.h"
#include "solvind32/Solvind32.h"
#include "winapi/Canvas.h"
#include "winapi/MonitorSet.h"
#include "winapi/TestClock.h"
#include "winapi/gdiplus.h"
#include "winapi/winuser.h"

namespace {

// A port that takes connections and never answers them, until closed.
class SilentServer {
 public:
  SilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 8);
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
  }
  ~SilentServer() { Close(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace

TEST_F(MiniUIDlgTest, LiveRequestShowsEachStartUpTextInOrderAndStartsLiveView) {
  Open(Line("reqtype:playreal;user:TGT-1;camlist:c1;"));
  ASSERT_TRUE(Ended());
  ASSERT_TRUE(PumpUntil([&] { return dlg_->GetPlayWnd().GetState() != CMiniPlayMainWnd::kIdle; }));
  EXPECT_EQ(startup_->Result(), 1);
  // No worker runs here: the start record has nowhere to go.
  const std::vector<std::string> expected{"正在解析请求..", "正在连接集成平台", "正在验证用户信息",
                                          "正在获取监控点信息", "开始播放失败！"};
  EXPECT_EQ(texts_, expected);
  char title[64] = {};
  GetWindowTextA(dlg_->m_hWnd, title, sizeof title);
  EXPECT_EQ(codepage::GbkToUtf8(title), "Gate");
  EXPECT_EQ(Utf8(dlg_->GetPlayWnd().GetVideoWnd().GetTitle()), "Gate");
  EXPECT_EQ(dlg_->GetPlayWnd().IsPlaybackMode(), 0);
}

TEST_F(MiniUIDlgTest, EachFailedStepLeavesItsTextAndTheDialogOpen) {
  SilentServer refused;
  const int closedPort = refused.Port();
  refused.Close();
  struct Case {
    std::string line;
    const char* text;
  } cases[] = {
      {"QorKavrel://VersionTag:DOLVEX1.0;reqtype:playreal;MiniUI:1", "解析请求失败!"},
      {Line("reqtype:playreal;user:TGT-1;camlist:c1;", closedPort), "连接集成平台失败"},
      {Line("reqtype:playreal;camlist:c1;"), "登陆平台失败"},
  };
  for (const Case& c : cases) {
    texts_.clear();
    Open(c.line);
    ASSERT_TRUE(Ended()) << c.text;
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(startup_->Result(), 0) << c.text;
    ASSERT_FALSE(texts_.empty());
    EXPECT_EQ(texts_.back(), c.text);
    EXPECT_TRUE(dlg_->IsWindow());
    Close();
  }
}

TEST_F(MiniUIDlgTest, CameraQueryFailureAndMissingLiveRightAreShown) {
  struct Case {
    std::string answer;
    int result;
    const char* text;
  } cases[] = {
      {R"({"total":0,"dynres":[]})", 0, "获取监控点信息失败"},
      {R"({"total":1,"dynres":[{"appCode":"VMS01","name":"Gate","originalIndexCode":"c1","privCodes":"vaz_020100"}]})",
       1, "没有监控点的预览权限"},
  };
  for (const Case& c : cases) {
    texts_.clear();
    cameras_.SetResult(c.answer);
    Open(Line("reqtype:playreal;user:TGT-1;camlist:c1;"));
    ASSERT_TRUE(Ended());
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(startup_->Result(), c.result);
    ASSERT_FALSE(texts_.empty());
    EXPECT_EQ(texts_.back(), c.text);
    EXPECT_EQ(dlg_->GetPlayWnd().GetState(), CMiniPlayMainWnd::kIdle);
    Close();
  }
}

TEST_F(MiniUIDlgTest, ClosingWhileThePlatformNeverAnswersTakesAtMostTheWaitAndLeavesTheRunBehind) {
  // The platform's answer trickles in, a byte every 200 ms: no call of the
  // run ends within the dialog's wait, however late this test saw the text.
  soaptestbed::RawHttpServer silent("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 4000\r\n\r\n" +
                                    std::string(4000, ' '));
  silent.SetTrickle(200);
  ASSERT_TRUE(silent.Start());
  Open(Line("reqtype:playreal;user:TGT-1;camlist:c1;", silent.Port()));
  ASSERT_TRUE(PumpUntil([&] { return !texts_.empty() && texts_.back() == "正在连接集成平台"; }));
  const auto before = std::chrono::steady_clock::now();
  Close();
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
  EXPECT_GE(waited, CMiniUIDlg::kStartupWaitMs - 100);
  EXPECT_LT(waited, CMiniUIDlg::kStartupWaitMs + 1500);
  EXPECT_FALSE(startup_->Finished());
  // The platform goes away: the run ends with the dialog gone and posts nothing.
  silent.Stop();
  EXPECT_TRUE(startup_->WaitFinished(20000));
  EXPECT_EQ(startup_->Result(), 0);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, 0, WM_MINI_STARTUP_STEP, WM_MINI_STARTUP_STEP, PM_NOREMOVE));
}

TEST_F(MiniUIDlgTest, EscAndEnterDoNotCloseThePlayer) {
  Open(Line("reqtype:playreal;user:TGT-1;camlist:c1;"));
  ASSERT_TRUE(Ended());
  for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    PostMessageA(dlg_->GetPlayWnd().m_hWnd, WM_KEYDOWN, key, 0);
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(dlg_->IsWindow());
    EXPECT_TRUE(IsWindowVisible(dlg_->m_hWnd));
  }
}

// A drag of the picture moves the player by the way the pointer went from
// where the button went down, even when the press is handled only after
// the pointer has moved on (a busy machine).
TEST_F(MiniUIDlgTest, ADragOfThePictureMovesThePlayerFromWhereTheButtonWentDown) {
  Open(Line("reqtype:playreal;user:TGT-1;camlist:c1;"));
  ASSERT_TRUE(Ended());
  dlg_->MoveWindow(100, 100, 500, 375);
  RECT start{};
  GetWindowRect(dlg_->m_hWnd, &start);
  HWND video = dlg_->GetPlayWnd().GetVideoWnd().m_hWnd;
  POINT press{200, 150};
  POINT screen = press;
  ClientToScreen(video, &screen);
  // The clock stands, so the player's check that the button is still down
  // (a timer) does not end the drag of a button no mouse holds.
  TestClock_Enable(GetTickCount());
  PostMessageA(video, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  // The pointer is 60 right and 40 down before the press is handled.
  SetCursorPos(screen.x + 60, screen.y + 40);
  PumpUntil([] { return false; }, 50);
  PostMessageA(dlg_->m_hWnd, WM_MOUSEMOVE, 0, 0);
  PostMessageA(dlg_->m_hWnd, WM_LBUTTONUP, 0, 0);
  PumpUntil([] { return false; }, 50);
  TestClock_Disable();
  RECT moved{};
  GetWindowRect(dlg_->m_hWnd, &moved);
  EXPECT_EQ(moved.left - start.left, 60);
  EXPECT_EQ(moved.top - start.top, 40);
  EXPECT_EQ(moved.right - moved.left, start.right - start.left);
}

TEST_F(MiniUIDlgTest, ALiveRequestStartsItsOwnWorkerWhichDrawsIntoThePlayer) {
  // The worker draws its test picture: no media server is needed for the road.
  setenv("VELLICOR_TEST_PICTURE", "1", 1);
  WorkerClient folder(TestRoot() / "mini-client");
  folder.WriteTable(WorkerClient::Item(1, true));
  folder.DestroyWnd();
  app_.folder = folder.Folder();
  const std::string png = ArtifactPath("mini_player_live.png");
  // The test picture is drawn once, before the start result clears the
  // status text: the player is taken as the result arrives.
  bool saved = false;
  beforeDispatch_ = [&](const MSG& m) {
    if (m.message == WM_PLAY_START_RESULT && !saved) saved = SaveWindowPng(dlg_->m_hWnd, png.c_str());
  };
  Open(Line("reqtype:playreal;user:TGT-1;camlist:c1;"));
  ASSERT_TRUE(PumpUntil([&] { return dlg_->GetPlayWnd().GetState() == CMiniPlayMainWnd::kPlaying; }));
  EXPECT_TRUE(saved);
  EXPECT_EQ(texts_.back(), "开始预览，正在取流...");
  const COLORREF bar = PngPixel(png, 10, 200);
  EXPECT_TRUE(dlg_->GetPlayWnd().GetVideoWnd().GetStatus().IsEmpty());
  EXPECT_EQ(bar, RGB(192, 192, 192)) << std::hex << bar;  // the test picture's first bar
  // The video window takes all but the 28-pixel bar at the top and the toolbar's strip.
  RECT video{};
  GetWindowRect(dlg_->GetPlayWnd().GetVideoWnd().m_hWnd, &video);
  RECT player{};
  GetWindowRect(dlg_->m_hWnd, &player);
  EXPECT_EQ(video.top - player.top, CMiniPlayMainWnd::kBarHeight);
  EXPECT_EQ(player.bottom - video.bottom, CMiniPlayMainWnd::kToolBarHeight);
  EXPECT_EQ(video.right - video.left, player.right - player.left);
  // Closing stops the live view in the worker.
  dlg_->GetPlayWnd().Fun_StopPlayReal();
  EXPECT_EQ(dlg_->GetPlayWnd().GetState(), CMiniPlayMainWnd::kStopped);
  ASSERT_TRUE(PumpUntil([] { return ReadWorkerLog().find("Cmd 13 ") != std::string::npos; }, 10000))
      << ReadWorkerLog();
}

TEST_F(MiniUIDlgTest, FullScreenTakesTheMonitorUnderTheCursorAndEscLeavesAfterTheGuard) {
  const RECT monitors[] = {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}};
  ASSERT_TRUE(SetMonitorSet(monitors, nullptr, 2));
  Open(Line("reqtype:playreal;user:TGT-1;camlist:c1;"));
  ASSERT_TRUE(Ended());
  CMiniPlayMainWnd& play = dlg_->GetPlayWnd();
  RECT windowed{};
  GetWindowRect(play.m_hWnd, &windowed);
  TestClock_Enable(50000);
  SetCursorPos(-600, 500);  // on the monitor left of the primary
  SendMessageA(play.m_hWnd, WM_LBUTTONDBLCLK, 0, 0);
  ASSERT_EQ(play.IsFullScreen(), 1);
  RECT r{};
  GetWindowRect(play.m_hWnd, &r);
  EXPECT_EQ(r.left, -1280);
  EXPECT_EQ(r.right - r.left, 1280);
  EXPECT_EQ(r.bottom - r.top, 1024);
  EXPECT_NE(::GetParent(play.m_hWnd), dlg_->m_hWnd);
  const struct {
    DWORD advance;
    WPARAM key;
    int fullScreenAfter;
  } keys[] = {
      {499, VK_ESCAPE, 1},  // within the guard: swallowed
      {600, 'A', 1},        // other keys pass
      {0, VK_ESCAPE, 0},    // after it: leaves
  };
  for (const auto& k : keys) {
    TestClock_Advance(k.advance);
    PostMessageA(play.GetVideoWnd().m_hWnd, WM_KEYDOWN, k.key, 0);
    PumpUntil([] { return false; }, 20);
    EXPECT_EQ(play.IsFullScreen(), k.fullScreenAfter) << k.key << " +" << k.advance;
  }
  TestClock_Disable();
  EXPECT_EQ(::GetParent(play.m_hWnd), dlg_->m_hWnd);
  GetWindowRect(play.m_hWnd, &r);
  EXPECT_EQ(r.left, windowed.left);
  EXPECT_EQ(r.right - r.left, windowed.right - windowed.left);
  EXPECT_TRUE(dlg_->IsWindow());  // Esc never closed the player
  const RECT one{0, 0, 1920, 1080};
  SetMonitorSet(&one, nullptr, 1);
}

TEST_F(MiniUIDlgTest, AFailedTalkShowsItsMessageAndEveryTalkResultIsLogged) {
  Open(Line("reqtype:playreal;user:TGT-1;camlist:c1;"));
  ASSERT_TRUE(Ended());
  std::vector<std::string> boxes;
  dlg_->SetMessageBox([&](HWND, const std::string& text) { boxes.push_back(codepage::GbkToUtf8(text)); });
  struct Case {
    int result;
    const char* box;  // null: none
    std::map<std::string, std::string> logged;
  } cases[] = {
      {-2, "对讲失败: 设备忙", {{"operatorObjectType", "监控点"}, {"act", "语音对讲"}, {"content", "语音对讲失败"}}},
      {0, nullptr, {{"operatorObjectType", "kind-0"}, {"act", "act-0"}, {"content", "desc-0"},
                    {"operatorObjectValues", "result-0"}}},
  };
  size_t posted = operLog_.RequestCount();
  for (const Case& c : cases) {
    boxes.clear();
    TALK_RESULT_INFO talk;
    talk.windowKey = CMiniPlayMainWnd::kLiveKey;
    talk.result = c.result;
    std::strcpy(talk.camera, "c1");
    codepage::CopyField(talk.message, codepage::Utf8ToGbk("对讲失败: 设备忙"));
    std::strcpy(talk.text1160, "result-0");
    std::strcpy(talk.text1320, "kind-0");
    std::strcpy(talk.text1352, "desc-0");
    std::strcpy(talk.text2376, "act-0");
    COPYDATASTRUCT data{PLAY_COPYDATA_TALK, sizeof talk, &talk};
    EXPECT_EQ(SendMessageA(dlg_->m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 1);
    EXPECT_EQ(boxes.size(), c.box != nullptr ? 1u : 0u) << c.result;
    if (c.box != nullptr && !boxes.empty()) {
      EXPECT_EQ(boxes[0], c.box);
    }
    ASSERT_TRUE(PumpUntil([&] { return operLog_.RequestCount() > posted; })) << c.result;
    posted = operLog_.RequestCount();
    const auto elements = platformtest::Elements(operLog_.LastBody(), "arg0");
    std::map<std::string, std::string> soap(elements.begin(), elements.end());
    for (const auto& [name, value] : c.logged) EXPECT_EQ(soap[name], value) << c.result << " " << name;
    EXPECT_EQ(soap["business"], "vaz_010100");
    EXPECT_EQ(soap["operatorObjectKeys"], "c1");
  }
  // A record of another size is not read.
  TALK_RESULT_INFO talk;
  COPYDATASTRUCT shortData{PLAY_COPYDATA_TALK, sizeof talk - 1, &talk};
  EXPECT_EQ(SendMessageA(dlg_->m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&shortData)), 0);
}
