// The picture list end to end: the client's worker manager starts the real
// worker; a snapshot of a live cell reaches the list, the toast and the work
// archive, and a download row's request reaches the worker.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "WorkerTestSupport.h"
#include "codepage/codepage.h"
#include "core/LaunchPlatformData.h"
#include "core/RealPlayStartInfo.h"
#include "core/SnapshotParam.h"
#include "core/TaskInfoMgr.h"
#include "core/WorkCmd.h"
#include "core/WorkProcessMgr.h"
#include "core/WorkResultMsg.h"
#include "dialogs/AutoNotifyWnd.h"
#include "pictures/CPicListInfoDlg.h"
#include "solvind32/CSkinTestDriver.h"
#include "solvind32/Solvind32.h"
#include "winapi/gdiplus.h"

namespace fs = std::filesystem;

namespace {

COLORREF PngPixel(const std::string& path, int x, int y) {
  std::wstring wide(path.begin(), path.end());
  Gdiplus::Bitmap shot(wide.c_str());
  Gdiplus::Color c;
  if (shot.GetLastStatus() != Gdiplus::Ok || shot.GetPixel(x, y, &c) != Gdiplus::Ok) return CLR_INVALID;
  return c.ToCOLORREF();
}

class e2ePicturesRoadTest : public WorkerFixture {
 protected:
  void SetUp() override {
    WorkerFixture::SetUp();
    setenv("KAVREL_REGISTRY", (TestRoot() / "registry").c_str(), 1);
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
    StartWorker();
    ASSERT_NE(pane_.CreateList(0), 0u);
    pane_.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    pane_.DestroyList();
    CTaskInfoMgr::GetInstance()->Clear();
    WorkerFixture::TearDown();
  }
  CPicListInfoDlg pane_;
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
  fs::create_directories(PICTURES_TEST_OUTPUT);
  const std::string png = std::string(PICTURES_TEST_OUTPUT) + "/piclist_live_snapshot.png";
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
