// Uploading from the picture list on the platform that uploads directly:
// the rows follow their uploads to the stand-in storage server.
#include <soaptestbed/Plindor14Server.h>

#include <set>

#include "PicListSupport.h"
#include "StorageServer.h"
#include "TestbedProcess.h"

namespace {

// Uploads rows to a storage server inside the test process, with a second test server answering
// the tool requests, and follows each upload by the controls its row shows. SetUp starts both
// servers before Launch, because their ports are known only then and go into the launch settings.
// Uploads run alongside the test, so a test waits with WaitRow before it reads item data or stored
// files. Launch can be called again during a test to send later uploads to another storage server.
class PicListUploadTest : public PicListFixture {
 protected:
  void SetUp() override {
    PicListFixture::SetUp();
    std::filesystem::create_directories(dir_ / "server");
    StorageServerOptions options;
    options.root = (dir_ / "server").string();
    storage_ = std::make_unique<StorageServer>(options);
    ASSERT_TRUE(storage_->Start());
    ASSERT_TRUE(tool_.Start());
    Launch(storage_->port());
  }
  void TearDown() override {
    // The list is destroyed while the storage server still runs, so no upload loses its server
    // during the clean-up.
    PicListFixture::TearDown();
    storage_.reset();
  }
  void Launch(int storagePort) {
    SetUploadLaunch("KETMO1.4EX", "wembar", storagePort, tool_.Port());
    // The launch data is shared, so it is written while the lock object lives, which is until the
    // method returns.
    CLaunchPlatformLock lock;
    std::snprintf(lock.Data().archiveCode, sizeof lock.Data().archiveCode, "2024001");
  }
  // Waits for a state by the control that marks it, such as PiclistItemUpload for stored or
  // PiclistItemBtnReTry for failed; false when the control doesn't appear in time.
  bool WaitRow(int rowId, const char* control) {
    return CUploadWatcher::WaitFor([&] { return RowShows(rowId, control); });
  }
  std::unique_ptr<StorageServer> storage_;
  soaptestbed::Plindor14Server tool_;
};

}  // namespace

TEST_F(PicListUploadTest, SelectedPictureAndClipAreUploadedWithTheCaseNumber) {
  const std::string picture = CopyShot("shot_gate.png", "gate.png");
  int pictureRow = Snap(0, picture, picture, 1700000000);
  std::string clipBytes(400 * 1024, 'v');
  int clipRow = Snap(1, MakeFile("shots/gate.mp4", clipBytes), picture, 1700000000, 1700000020, pictureRow);
  CSkinTestDriver driver(pane_.GetSafeHwnd());
  ASSERT_TRUE(driver.Click("PicListUpload"));
  EXPECT_TRUE(driver.Visible("PiclistUploadWnd"));
  EXPECT_FALSE(driver.Visible("PicListBottomBar"));
  // The upload bar replaces the bottom bar, and its edit is already filled with the archiveCode
  // that Launch wrote.
  EXPECT_EQ(driver.Text("EditPiclistUpload"), "2024001");
  SelectRows({pictureRow, clipRow});
  ASSERT_TRUE(driver.Click("PiclstUploadOK"));
  ASSERT_TRUE(WaitRow(pictureRow, "PiclistItemUpload"));
  ASSERT_TRUE(WaitRow(clipRow, "PiclistItemUpload"));
  EXPECT_EQ(pane_.Items().at(clipRow).uploaded, 1);
  EXPECT_EQ(pane_.Items().at(clipRow).uploading, 0);
  auto ids = storage_->FileIds();
  // The size is asserted first, since ids[0] and ids[1] are read next.
  ASSERT_EQ(ids.size(), 2u);
  // The two run side by side: either may be stored first.
  std::set<std::string> stored = {ReadFile(storage_->FilePath(ids[0])), ReadFile(storage_->FilePath(ids[1]))};
  // Comparing inside EXPECT_TRUE keeps the 409,600 clip bytes out of the failure text.
  EXPECT_TRUE(stored == (std::set<std::string>{ReadFile(picture), clipBytes})) << "the same bytes arrived";
  EXPECT_EQ(tool_.RequestCount(), 2u);
  ASSERT_TRUE(driver.SavePng(ArtifactPath("piclist_uploaded.png")));
  ASSERT_TRUE(driver.Click("PiclistUploadCancel"));
  EXPECT_FALSE(driver.Visible("PiclistUploadWnd"));
  EXPECT_TRUE(driver.Visible("PicListBottomBar"));
}

TEST_F(PicListUploadTest, EmptyCaseNumberOrNoSelectionIsRefused) {
  int row = Snap(0, CopyShot("shot_gate.png", "p.png"), ShotPath("p.png"), 1700000000);
  CSkinTestDriver driver(pane_.GetSafeHwnd());
  ASSERT_TRUE(driver.Click("PicListUpload"));
  // The case number is prefilled, so this press is refused for the missing selection alone.
  ASSERT_TRUE(driver.Click("PiclstUploadOK"));
  EXPECT_EQ(notices_, std::vector<std::string>{"列表中没有被选中的图片!"});
  // Now a row is selected and the number is empty, so only the second rule can refuse. Neither
  // refusal may leave a task behind.
  SkinEdit_SetText(driver.Control("EditPiclistUpload"), "");
  SelectRows({row});
  ASSERT_TRUE(driver.Click("PiclstUploadOK"));
  EXPECT_EQ(notices_.back(), "上传图片案件编号不能为空!");
  EXPECT_EQ(CUploadMgr::GetInstance()->TaskCount(), 0u);
  EXPECT_EQ(pane_.Items().at(row).uploading, 0);
}

TEST_F(PicListUploadTest, ServerCutShowsFailureThenRetryUploadsAndCancelIdles) {
  std::filesystem::create_directories(dir_ / "proc");
  auto cutting = std::make_unique<TestbedProcess>(
      std::vector<std::string>{"--root", (dir_ / "proc").string(), "--drop-upload-after", "50000"});
  ASSERT_GT(cutting->port(), 0);
  Launch(cutting->port());
  // 307,200 bytes, well past the 50,000 given to the server as its drop limit, so the connection
  // is cut partway through the file.
  std::string bytes(300 * 1024, 'x');
  int row = Snap(0, MakeFile("shots/big.jpg", bytes), CopyShot("shot_gate.png", "t.png"), 1700000000);
  CSkinTestDriver driver(pane_.GetSafeHwnd());
  ASSERT_TRUE(driver.Click("PicListUpload"));
  SelectRows({row});
  ASSERT_TRUE(driver.Click("PiclstUploadOK"));
  ASSERT_TRUE(WaitRow(row, "PiclistItemBtnReTry"));
  EXPECT_FALSE(RowShows(row, "PiclistItemUpload")) << "a cut upload is never shown as uploaded";
  EXPECT_TRUE(RowShows(row, "PicListStaticDownRes"));
  ASSERT_TRUE(driver.SavePng(ArtifactPath("piclist_failed.png")));
  cutting.reset();
  // The first server is gone by now, so the retry can succeed only if it reads the launch settings
  // afresh.
  Launch(storage_->port());
  ASSERT_TRUE(ClickRowButton(row, "PiclistItemBtnReTry"));
  ASSERT_TRUE(WaitRow(row, "PiclistItemUpload"));
  // The failed attempt went to the other server, so the first id here belongs to the retried
  // upload.
  EXPECT_TRUE(ReadFile(storage_->FilePath(storage_->FileIds().at(0))) == bytes) << "the same bytes arrived";

  // A slow upload cancelled from its row goes back to idle.
  StorageSwitches slow;
  // The delay on each chunk keeps the 2 MiB upload running long enough for its cancel button to be
  // clicked.
  slow.chunkDelayMs = 20;
  storage_->SetSwitches(slow);
  int second = Snap(0, MakeFile("shots/slow.jpg", std::string(2 * 1024 * 1024, 's')), ShotPath("t.png"), 1700000100);
  SelectRows({second});
  ASSERT_TRUE(driver.Click("PiclstUploadOK"));
  ASSERT_TRUE(WaitRow(second, "PiclistItemBtnCancel"));
  ASSERT_TRUE(ClickRowButton(second, "PiclistItemBtnCancel"));
  // Checked without a wait: the cancel is complete once the click's messages have been pumped.
  EXPECT_EQ(pane_.Items().at(second).uploading, 0);
  EXPECT_FALSE(RowShows(second, "PiclistItemBtnCancel"));
  EXPECT_FALSE(RowShows(second, "PorcessPiclistItem"));
  EXPECT_EQ(CUploadMgr::GetInstance()->TaskCount(), 0u);
}
