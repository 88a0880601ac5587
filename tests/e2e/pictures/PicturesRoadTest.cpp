// The picture list end to end: the client's worker manager starts the real
// worker; a snapshot of a live cell reaches the list, the toast and the work
// archive, a download row's request reaches the worker, and with the worker's
// plug-ins a recording of the testbed's media server is downloaded, its
// progress and its end feeding the rows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Screenshots.h"
#include "TestSandbox.h"
#include "VideoWindow.h"
#include "WorkerTestSupport.h"
#include "XdoTool.h"
#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "protocol/RealPlayStartInfo.h"
#include "protocol/SnapshotParam.h"
#include "core/TaskInfoMgr.h"
#include "protocol/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "protocol/WorkResultMsg.h"
#include "dialogs/AutoNotifyWnd.h"
#include "pictures/CPicListInfoDlg.h"
#include "pictures/RecordDownloadRequest.h"
#include "core/JEXLOMgr.h"
#include "soaptestbed/KelvarnServer.h"
#include "soaptestbed/SearchServer.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"
#include "testbed/LivePlatform.h"
#include "testbed/PlatformFront.h"

namespace fs = std::filesystem;

namespace {

class e2ePicturesRoadTest : public WorkerFixture {
 protected:
  void SetUp() override {
    WorkerFixture::SetUp();
    SandboxRegistry(TestRoot() / "registry");
    setenv("ELMSCAR_ROOT", (TestRoot() / "elmscar").c_str(), 1);
    fs::create_directories(TestRoot() / "elmscar");
    std::ofstream(TestRoot() / "elmscar/default.loc") << "type=1\nid=-1\npath=" << (TestRoot() / "archive").string()
                                                       << "\n";
    static bool opened = OpenSkinA("skin/MainUI/Kavrel.dui", "skin/MainUI/Default.skn", 0, 0, 0) != nullptr;
    ASSERT_TRUE(opened);
    TASK_BEGIN_INFO camera;
    camera.valid = 1;
    codepage::CopyField(camera.indexCode, "cam-1");
    codepage::CopyField(camera.cameraName, codepage::Utf8ToGbk("大门").c_str());
    codepage::CopyField(camera.platformAddress, "127.0.0.1");
    camera.platformPort = 7302;
    CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
    {
      CLaunchPlatformLock lock;
      lock.Data().previousVersionTag = "KETMO1.X";
    }
    client_->WriteSnapConfig((TestRoot() / "pictures").string(), (TestRoot() / "clips").string());
    ASSERT_NO_FATAL_FAILURE(BeforeWorker());
    StartWorker();
    ASSERT_NE(pane_.CreateList(0), 0u);
    pane_.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    pane_.DestroyList();
    CTaskInfoMgr::GetInstance()->Clear();
    WorkerFixture::TearDown();
  }
  // What a fixture needs before the worker starts.
  virtual void BeforeWorker() {}
  CPicListInfoDlg pane_;
};

constexpr int kBegin = 1700000000;

// The worker with its plug-ins: the camera's platform is the testbed's
// service, which names the search service, which finds the recordings at the
// testbed's media server.
class e2ePicturesRecordingsTest : public e2ePicturesRoadTest {
 protected:
  void BeforeWorker() override {
    unsetenv("VELLICOR_TEST_PICTURE");
    testbed::MediaServer::Options options;
    options.recordings = true;
    recordings_ = std::make_unique<testbed::MediaServer>(options);
    ASSERT_TRUE(recordings_->Start(0));
    ASSERT_TRUE(search_.Start());
    bed_.service.SetResult("<Root><Camera><Id>1</Id><IndexCode>cam-1</IndexCode><DetailDevType>100</DetailDevType>"
                           "</Camera><Query><ZoneId>5</ZoneId><Drumtal ip=\"127.0.0.1\" port=\"" +
                           std::to_string(search_.Port()) + "\"/></Query><Cascade><Id>-1</Id></Cascade></Root>");
    search_.SetResult(soaptestbed::RecordList("127.0.0.1", recordings_->Port(), "cam-1", kBegin, 3));
    // The platform lists the video-management server the recordings are
    // asked of: the testbed's service.
    kelvarn_.SetDomainCode(std::string("D01"));
    ASSERT_TRUE(kelvarn_.Start());
    const std::vector<soaptestbed::AppServer> servers{soaptestbed::AppServer{{{"code", "VMS01-id"},
                                                             {"appCode", "VMS01"},
                                                             {"appTypeCode", "vms"},
                                                             {"domainCode", "5"},
                                                             {"ip", "127.0.0.1"},
                                                             {"httpPort", std::to_string(bed_.service.Port())},
                                                             {"serverPort", "7000"}},
                                                            {{"https", "-1"}}}};
    kelvarn_.SetServersWithExtField(servers);
    front_.Route("/brovisk-web/services/remoteAppSystemService", kelvarn_.Port());
    int changed = 0;
    CJEXLOMgr::GetInstance()->SetJexloInfo("127.0.0.1", front_.Port(), 0, &changed);
    ASSERT_NE(CJEXLOMgr::GetInstance()->Fun_ConnJexlo(), 0);
    {
      CLaunchPlatformLock lock;
      lock.Data().previousVersionTag = "KETMO2.0";
    }
    TASK_BEGIN_INFO camera;
    ASSERT_TRUE(CTaskInfoMgr::GetInstance()->GetTaskInfoByCode("cam-1", camera));
    codepage::CopyField(camera.appCode, "VMS01");
    codepage::CopyField(camera.recordLocation, "2");
    CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  }
  void TearDown() override {
    e2ePicturesRoadTest::TearDown();
    CJEXLOMgr::ReleaseInstance();
    CLaunchPlatformLock lock;
    lock.Data().previousVersionTag.clear();
    lock.Data().appType.clear();
  }
  // The pane's download progress of row `id`, as its rows show it.
  int Progress(int id) const {
    auto found = pane_.Items().find(id);
    return found == pane_.Items().end() ? -2 : found->second.downloadProgress;
  }

  testbed::LivePlatform bed_;
  soaptestbed::SearchServer search_;
  std::unique_ptr<testbed::MediaServer> recordings_;
  soaptestbed::KelvarnServer kelvarn_;
  testbed::PlatformFront front_;
};

}  // namespace

TEST_F(e2ePicturesRoadTest, ALiveSnapshotLandsInTheListAndTheArchive) {
  REALPLAY_START_INFO live;
  live.windowKey = 203;
  live.resultWnd = client_->Wnd();
  std::strcpy(live.camera.indexCode, "cam-1");
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_REALPLAY_START, &live, sizeof live), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return client_->FindMsg(WM_PLAY_START_RESULT) != nullptr; }));

  SNAPSHOT_PARAM snap;
  snap.windowKey = 203;
  codepage::CopyField(snap.folder, (TestRoot() / "pictures").string());
  codepage::CopyField(snap.cameraName, codepage::Utf8ToGbk("大门"));
  snap.resultWindow = pane_.GetSafeHwnd();
  snap.useFileName = 1;
  std::strcpy(snap.fileName, "gate shot.jpg");
  ASSERT_EQ(Mgr().SendCmd(1, PLAY_CMD_SNAPSHOT, &snap, sizeof snap), 1);
  ASSERT_TRUE(client_->PumpUntil([&] { return !pane_.Items().empty(); }, 30000));
  CSkinTestDriver::Pump();
  const PICLIST_ITEM_INFO& item = pane_.Items().begin()->second;
  EXPECT_EQ(item.fileName, "gate shot.jpg");
  EXPECT_EQ(item.indexCode, "cam-1");
  CSkinCtrl* list = pane_.FindCtrl("PicInfoList");
  ASSERT_NE(SkinList_FindGroup(list, 100), nullptr);
  EXPECT_EQ(codepage::GbkToUtf8(SkinCtrl_GetText(SkinList_FindGroup(list, 100))), "大门");
  ASSERT_NE(SkinList_FindGroupItem(list, 100, item.id), nullptr);
  EXPECT_TRUE(pane_.Toast()->IsWindowVisible());
  EXPECT_TRUE(fs::exists(TestRoot() / "archive/gate shot.jpg"));
  EXPECT_TRUE(fs::exists(TestRoot() / "archive/gate shot.jpg.xml"));
  // The worker's picture is the row's thumbnail, not the empty show area.
  const std::string png = ArtifactPath("piclist_live_snapshot.png");
  ASSERT_TRUE(CSkinTestDriver(pane_.GetSafeHwnd()).SavePng(png));
  RECT thumb;
  SkinCtrl_GetRect(pane_.RowCtrl(item.id, "PicShowArea"), &thumb);
  EXPECT_NE(PngPixel(png, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2), RGB(0x1E, 0x1E, 0x1E));
}

TEST_F(e2ePicturesRoadTest, ADownloadRowsRequestReachesTheWorker) {
  const int row = pane_.AddDownloadRow("cam-1", 1700000000, 1700000600, -1, 1);
  ASSERT_GE(row, 0);
  const std::string expect = "rows=" + std::to_string(row) + ",-1 result=" + std::to_string(pane_.GetSafeHwnd()) +
                             " kind=1";
  ASSERT_TRUE(client_->PumpUntil([&] { return ReadWorkerLog().find(expect) != std::string::npos; }, 30000))
      << ReadWorkerLog();
  // The worker's report of the end removes the row and ends the download there.
  pane_.SendMessage(WM_DOWNLOAD_PROGRESS, row, 100);
  EXPECT_EQ(pane_.Items().count(row), 0u);
  ASSERT_TRUE(client_->PumpUntil(
      [&] { return ReadWorkerLog().find("PLAY_CMD_DOWNLOAD_CTRL (4 bytes)") != std::string::npos; }, 30000));
}

TEST_F(e2ePicturesRecordingsTest, TheWorkersDownloadOfARecordingFeedsItsRowUntilTheEnd) {
  std::vector<std::string> messages;
  pane_.SetMessageSink([&](const std::string& text) { messages.push_back(codepage::GbkToUtf8(text)); });
  const int row = pane_.AddDownloadRow("cam-1", kBegin + 10, kBegin + 13, -1, 1);
  ASSERT_GE(row, 0);
  // The worker's progress moves the row on; the list shows it while it runs.
  ASSERT_TRUE(client_->PumpUntil([&] { return Progress(row) > 0; }, 60000)) << ReadWorkerLog();
  CSkinTestDriver::Pump();
  ASSERT_TRUE(CSkinTestDriver(pane_.GetSafeHwnd()).SavePng(ArtifactPath("piclist_worker_download.png")));
  std::vector<int> seen{Progress(row)};
  ASSERT_TRUE(client_->PumpUntil(
      [&] {
        const int p = Progress(row);
        const bool failed = p == 0 && seen.back() > 0;  // a failure puts the row back at 0
        if (p != seen.back()) seen.push_back(p);
        return p == -2 || failed;
      },
      60000));
  // Its end (100) removed the row and told the worker the download is over.
  EXPECT_EQ(pane_.Items().count(row), 0u) << "failed at " << seen.back();
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end() - 1));
  EXPECT_TRUE(client_->PumpUntil(
      [&] { return ReadWorkerLog().find("PLAY_CMD_DOWNLOAD_CTRL (4 bytes)") != std::string::npos; }, 30000));
  bool asked = false;
  for (const std::string& r : recordings_->Requests()) {
    asked = asked || r.find("starttime=" + Utc(kBegin + 10) + "&endtime=" + Utc(kBegin + 13)) != std::string::npos;
  }
  EXPECT_TRUE(asked);
  // The file the worker wrote holds the three seconds asked for.
  const fs::path file = TestRoot() / "clips" / DownloadFileName(codepage::Utf8ToGbk("大门"), kBegin + 10);
  ASSERT_TRUE(fs::exists(file)) << file;
  const std::string duration =
      RunTool("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file.string() + "'");
  EXPECT_NEAR(std::atof(duration.c_str()), 3.0, 0.5) << duration;
  EXPECT_TRUE(messages.empty());

  // A download through the download tool: the worker's 2035 (no tool
  // registered here) shows its text and ends the row.
  const int tool = pane_.AddDownloadRow("cam-1", kBegin + 10, kBegin + 13, -1, 2);
  ASSERT_GE(tool, 0);
  const std::string name = codepage::GbkToUtf8(pane_.Items().at(tool).fileName);
  ASSERT_TRUE(client_->PumpUntil([&] { return !messages.empty(); }, 60000)) << ReadWorkerLog();
  EXPECT_EQ(messages, std::vector<std::string>{"下载" + name + "打开下载工具失败，请检查下载工具是否正确安装"});
  EXPECT_EQ(pane_.Items().count(tool), 0u);
}
