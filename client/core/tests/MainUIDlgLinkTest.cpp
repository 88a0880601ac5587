// The main dialog's resume offer, its WebSocket link, the map-linkage
// notice, local files and the external player, and record downloads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "LaunchTestSupport.h"
#include "MainUIDlgFixture.h"
#include "codepage/codepage.h"
#include "common/StringConv.h"
#include "core/ClientConfigMgr.h"
#include "core/IMainUIApp.h"
#include "core/MainUIDlg.h"
#include "core/MainUIMessages.h"
#include "core/PicListItemInfo.h"
#include "core/RecordSpanRequest.h"
#include "core/TaskInfoMgr.h"
#include "core/UserDataFolder.h"
#include "protocol/WorkResultMsg.h"
#include "solvind32/Solvind32.h"
#include "testbed/WebSocketTestServer.h"
#include "winapi/registry.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;

// Gives each test its own temporary folder, which serves as state home, registry location and
// configuration folder, so that files and keys written by one test do not reach the next.
class MainUIDlgLinkTest : public MainUIDlgFixture {
 protected:
  void SetUp() override {
    MainUIDlgFixture::SetUp();
    char pattern[] = "/tmp/kavrel-mainui-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // Both variables are set before a test makes its dialog, so the resume file and the registry
    // keys land in the temporary folder.
    setenv("XDG_STATE_HOME", folder_.c_str(), 1);
    setenv("KAVREL_REGISTRY", (folder_ / "registry").c_str(), 1);
    std::ofstream(folder_ / "KavrelConfig.xml")
        << "<KavrelConfig><SnapConfig><PicFrame>9</PicFrame></SnapConfig><RePlay>1</RePlay></KavrelConfig>";
  }
  // The order matters: the dialog closes first, then the configuration it used is released, and
  // the folder goes last, when nothing of the dialog is left to read or write it.
  void TearDown() override {
    MainUIDlgFixture::TearDown();
    CClientConfigMgr::ReleaseInstance();
    fs::remove_all(folder_);
  }
  // Hides the fixture's method of the same name, so tests of this class load the configuration
  // before the window is created.
  void MakeDialog() {
    // A closed dialog released the configuration with the other singletons.
    CClientConfigMgr::GetInstance()->LoadConfig(folder_.string() + "/");
    MainUIDlgFixture::MakeDialog();
  }
  // Writes the resume file that the next dialog finds at start-up. Each pair is a cell and a
  // camera code; all get the span 1000 to 2000 and playback mode 2, values that differ from those
  // in the requests, so a recorded start tells which of the two it came from.
  void WriteResume(int windowCount, std::initializer_list<std::pair<int, const char*>> cells) {
    auto replay = std::make_unique<REPLAY_FILE_INFO>();
    replay->windowCount = windowCount;
    int i = 0;
    for (const auto& [cell, code] : cells) {
      REPLAY_CELL_ENTRY& entry = replay->entries[i++];
      entry.cell = cell;
      entry.begin = 1000;
      entry.end = 2000;
      entry.playbackCellMode = 2;
      codepage::CopyField(entry.camera.indexCode, code);
      codepage::CopyField(entry.camera.platformAddress, "127.0.0.1");
      // The stored camera points at the test's own front server; its port is taken at run time.
      entry.camera.platformPort = front_.Port();
    }
    ASSERT_EQ(WriteReplayFile(GetUserDataFolder() + kReplayFileName, *replay), 1);
  }

  fs::path folder_;
};

}  // namespace

TEST_F(MainUIDlgLinkTest, TheResumeIsOfferedOnceAndItsCamerasAreQueuedOnce) {
  struct Case {
    int windowCount;
    int answer;
    std::vector<int> keys;  // the playback page's layouts after the request
    int queued;             // playback starts once the platform answered
  } cases[] = {
      {16, 1, {1}, 2},  // a 16-window layout resumes in four windows
      {9, 1, {2}, 2},
      {1, 0, {1}, 1},   // declined: the request's own layout and camera only
  };
  // Each round writes a new resume file and makes a new dialog. The file names r1 and r2, the
  // request names r1 again, so an accepted offer must give two starts and not three.
  for (const Case& c : cases) {
    dlg_.reset();
    playback_ = RecordingPlaybackPage();
    boxes_.clear();
    answer_ = c.answer;
    WriteResume(c.windowCount, {{0, "r1"}, {1, "r2"}});
    MakeDialog();
    EXPECT_FALSE(fs::exists(GetUserDataFolder() + kReplayFileName));  // deleted once read
    EXPECT_EQ(dlg_->GetReplay().windowCount, c.windowCount);
    // Drops the layouts recorded while the dialog was created, so that only those of the request
    // are compared.
    playback_.rec.messages.clear();
    dlg_->ProcCmdLine(Line("KETMO2.0", "reqtype:playback;wndcount:4;camlist:r1_100_200;"), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "上次退出时有未关闭的录像，是否继续上次播放?/1");
    // Once the offer is answered, whether accepted or declined, the stored layout is marked as
    // used up with -1.
    EXPECT_EQ(dlg_->GetReplay().windowCount, -1);
    EXPECT_EQ(playback_.rec.layouts(), c.keys) << c.windowCount;
    ASSERT_TRUE(PumpUntil([&] { return playback_.rec.Count("Start(") == c.queued; })) << c.windowCount;
    // The count was already reached; the extra time lets a surplus start show itself before the
    // count is compared again.
    Pump(300);
    EXPECT_EQ(playback_.rec.Count("Start("), c.queued) << c.windowCount;
    if (c.answer == 1) {
      // For r1 the file's span 1000 to 2000 wins over the request's 100 to 200. The request's own
      // r1 is then refused as a duplicate, which is what the log line below shows.
      EXPECT_TRUE(playback_.rec.Has("Start(r1,1000,2000,0,2)"));
      EXPECT_TRUE(playback_.rec.Has("Start(r2,1000,2000,1,2)"));
      EXPECT_NE(launchtest::LogText().find("m_mapReplayIndexCode find [r1] is already exist!"), npos);
    } else {
      EXPECT_TRUE(playback_.rec.Has("Start(r1,100,200,0,0)"));
    }
    // The offer is made once.
    dlg_->ProcCmdLine(Line("KETMO2.0", "reqtype:playback;camlist:r3_100_200;"), 0);
    EXPECT_EQ(boxes_.size(), 1u);
    CloseDialog();
  }
}

TEST_F(MainUIDlgLinkTest, AResumedCameraTakesTheCredentialsOfTheRequestNotTheFile) {
  WriteResume(4, {{0, "r1"}});
  MakeDialog();
  // The request names only c9 and brings a ticket. The camera r1 comes from the file, where no
  // ticket was written, so the ticket found on it below can only be the request's.
  dlg_->ProcCmdLine(Line("DOLVEX1.0", "reqtype:playback;user:ticket-of-now;camlist:c9_100_200;"), 0);
  TASK_BEGIN_INFO resumed;
  ASSERT_EQ(CTaskInfoMgr::GetInstance()->GetTaskInfoByCode("r1", resumed), 1);
  EXPECT_STREQ(resumed.ticket, "ticket-of-now");
}

TEST_F(MainUIDlgLinkTest, TheWebSocketCarriesTheImpactNoticeOnlyWhileConnected) {
  WebSocketTestServer server;
  ASSERT_TRUE(server.Start());
  // Set before the dialog is made, because the link is already expected to be up right after
  // creation.
  setenv("KAVREL_WEBSOCKET_PORT", std::to_string(server.Port()).c_str(), 1);
  MakeDialog();
  ASSERT_TRUE(server.WaitConnections(1));
  ASSERT_TRUE(PumpUntil([] { return launchtest::LogText().find("MessCallBack [1]") != npos; }));
  IMPACT_RESULT_INFO impact;
  codepage::CopyField(impact.indexCode, "cam-7");
  // A screen time of 0 leaves the OsdTime value empty in the notice text.
  impact.screenTime = 0;
  COPYDATASTRUCT data{COPYDATA_IMPACT, sizeof impact, &impact};
  dlg_->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  // SendMessage returns only after the dialog has handled the message, so the recorded text can be
  // read without pumping.
  ASSERT_EQ(channel_, std::vector<std::string>{"Type:DOLVEX1_0_impact;IndexCode:cam-7;OsdTime:;"});
  const std::vector<std::string> texts = server.WaitTexts(1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0],
            R"({"comment":{"commenttype":"DOLVEX1_0_impact","context":"Type:DOLVEX1_0_impact;IndexCode:cam-7;OsdTime:;"}})");
  // Without the tool-check channel the notice and its WebSocket text are dropped.
  channelUp_ = false;
  dlg_->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  dlg_->SendMessage(WM_WEBSOCKET_SEND, reinterpret_cast<WPARAM>("gis-1"), 0);
  const std::vector<std::string> more = server.WaitTexts(2);
  ASSERT_EQ(more.size(), 2u);
  // The second text to arrive is gis-1, which proves that the notice sent just before it, with the
  // channel down, never reached the socket.
  EXPECT_EQ(more[1], "gis-1");
  // The server goes away: texts are dropped until it is back, then the link returns.
  server.Stop();
  ASSERT_TRUE(PumpUntil([] { return launchtest::LogText().find("MessCallBack [0]") != npos; }));
  dlg_->SendMessage(WM_WEBSOCKET_SEND, reinterpret_cast<WPARAM>("dropped"), 0);
  // With the link known to be down the text is not even tried, so no send failure is logged.
  EXPECT_EQ(launchtest::LogText().find("Ondrevy_Send failed"), npos);
  unsetenv("KAVREL_WEBSOCKET_PORT");
}

TEST_F(MainUIDlgLinkTest, LocalFilesPlayInThePlaybackPageAndPluginClipsInTheExternalPlayer) {
  MakeDialog();
  TASK_BEGIN_INFO camera;
  codepage::CopyField(camera.indexCode, "cam-1");
  // The request below carries no decoder tag. The value "dec" in the recorded call shows that it
  // was looked up by the camera's index code.
  codepage::CopyField(camera.decoderTag, "dec");
  CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  auto* item = new PICLIST_ITEM_INFO;
  item->folder = "/data/pics/";
  item->fileName = "a.mp4";
  item->indexCode = "cam-1";
  item->extra = "x";
  dlg_->SendMessage(WM_OPEN_LOCAL_FILE, reinterpret_cast<WPARAM>(item), 0);
  EXPECT_TRUE(playback_.rec.Has("LocalFile(-1,/data/pics/a.mp4,dec,cam-1,x)"));

  // A clip of the player plug-in, with no player registered.
  item = new PICLIST_ITEM_INFO;
  item->folder = "/data/recbyplugin/";
  // The name holds a space and a semicolon followed by a command. If a shell ever read it, a file
  // x.mp4 would appear, which the end of the test rules out.
  item->fileName = "b c;touch x.mp4";
  dlg_->SendMessage(WM_OPEN_LOCAL_FILE, reinterpret_cast<WPARAM>(item), 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"请先安装棠晔万能播放器!/0"});

  // A registered player gets the path as its one argument.
  const fs::path player = folder_ / "player.sh";
  const fs::path args = folder_ / "args.txt";
  // The script writes each argument in brackets on a line of its own, so a path split at the space
  // would show as two lines.
  std::ofstream(player) << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > " << args.string() << "\n";
  fs::permissions(player, fs::perms::owner_all);
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Bravonel\\shell\\open\\command", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const std::string command = "\"" + (folder_ / "player.sh.exe").string() + "\" \"%1\"";
  fs::copy_file(player, folder_ / "player.sh.exe");
  // The size counts the terminating zero, as a REG_SZ value requires.
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>(command.size() + 1));
  RegCloseKey(key);
  item = new PICLIST_ITEM_INFO;
  item->folder = "/data/recbyplugin/";
  item->fileName = "b c;touch x.mp4";
  dlg_->SendMessage(WM_OPEN_LOCAL_FILE, reinterpret_cast<WPARAM>(item), 0);
  // The shell creates the output file before the loop writes to it, so existence alone is not
  // enough to wait for.
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(args) && fs::file_size(args) > 0; }));
  std::ifstream in(args);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "[/data/recbyplugin/b c;touch x.mp4]\n");
  EXPECT_FALSE(fs::exists("x.mp4"));
}

TEST_F(MainUIDlgLinkTest, ADownloadNeedsTheCamerasPrivilege) {
  ASSERT_EQ(Connect(), 1);
  MakeDialog();
  {
    CLaunchPlatformLock lock;
    lock.Data().previousVersionTag = "DOLVEX1.0";
  }
  TASK_BEGIN_INFO camera;
  codepage::CopyField(camera.indexCode, "cam-1");
  // Names are kept in the ANSI code page; the fixture turns the box text back into UTF-8 for the
  // comparison.
  codepage::CopyField(camera.cameraName, Utf8ToAnsi("东门"));
  camera.valid = 1;
  const int id = CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  auto* request = new RECORD_SPAN_REQUEST{2, id, 0, 0, 1000, 2000};
  dlg_->SendMessage(WM_RECORD_DOWNLOAD, reinterpret_cast<WPARAM>(request), 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"没有监控点(东门)的下载权限/0"});
  CTaskInfoMgr::GetInstance()->SetPrivilege("cam-1", "quelt_020400");
  request = new RECORD_SPAN_REQUEST{3, id, 0, 0, 1000, 2000};
  dlg_->SendMessage(WM_RECORD_DOWNLOAD, reinterpret_cast<WPARAM>(request), 0);
  // The span passes through unchanged, and the request's first field, 3 here, comes out as the
  // last argument.
  EXPECT_EQ(picList_.calls, std::vector<std::string>{"Download(cam-1,1000,2000,-1,3)"});
  // An unknown record id and a null request do nothing.
  dlg_->SendMessage(WM_RECORD_DOWNLOAD, reinterpret_cast<WPARAM>(new RECORD_SPAN_REQUEST{2, 9999, 0, 0, 1, 2}), 0);
  dlg_->SendMessage(WM_RECORD_DOWNLOAD, 0, 0);
  // Still the one box from the refused download: neither of the two requests above added another.
  EXPECT_EQ(boxes_.size(), 1u);
}
