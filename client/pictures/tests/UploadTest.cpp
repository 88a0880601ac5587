// Direct uploads through the upload manager and its threads against the
// stand-in storage server and tool services on 127.0.0.1.
#include <soaptestbed/Plindor14Server.h>
#include <soaptestbed/PlindorServer.h>

#include "PicturesFixture.h"
#include "StorageServer.h"
#include "TestbedProcess.h"
#include "UploadWaiter.h"

namespace {

// Fixture with a storage server, two tool services and a window that receives the manager's
// messages. tool14_ answers for "KETMO1.4EX" and tool_ for "KETMO2.0"; a test switches by calling
// SetUploadLaunch with the matching port.
class UploadTest : public PicturesFixture {
 protected:
  void SetUp() override {
    PicturesFixture::SetUp();
    std::filesystem::create_directories(dir_ / "server");
    StorageServerOptions options;
    options.root = (dir_ / "server").string();
    storage_ = std::make_unique<StorageServer>(options);
    ASSERT_TRUE(storage_->Start());
    ASSERT_TRUE(tool14_.Start());
    ASSERT_TRUE(tool_.Start());
    ASSERT_TRUE(watcher_.Make());
    // Comes last because it passes on the ports of the servers started above.
    SetUploadLaunch("KETMO1.4EX", "wembar", storage_->port(), tool14_.Port());
  }
  void TearDown() override {
    // The manager goes first, while the window it reports to and the storage server it uses still
    // exist. The next test then starts without leftover tasks.
    CUploadMgr::ReleaseInstance();
    watcher_.DestroyWindow();
    storage_.reset();
    PicturesFixture::TearDown();
  }

  // Fills the data with a fixed pattern, starting 7, 138, 13 (269 & 0xFF). As 131 is odd, every
  // byte value occurs once in each 256 bytes, zero included, so text handling on the way would
  // show.
  std::string Bytes(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return data;
  }

  // A return of 0 only means that the task was accepted; the outcome comes later as a message for
  // the item. The default {-1} stands for no related items.
  int Add(const std::string& path, int kind, int item, std::vector<int> related = {-1}) {
    return CUploadMgr::GetInstance()->AddUploadTask(path, "2024001", kind, watcher_.GetSafeHwnd(), item, "cam-1",
                                                    related, 1700000000, 0);
  }
  // Counts all results of the item so far, so a test that uploads it again has to ask for 2.
  bool WaitResult(int item, size_t count = 1) {
    return CUploadWatcher::WaitFor([&] { return watcher_.Results(item).size() >= count; });
  }
  // The index follows the order of the uploads, so tests wait for one upload before adding the
  // next. An index past the end gives an empty string, and the comparison then fails instead of
  // reading out of range.
  std::string StoredBytes(size_t index) {
    auto ids = storage_->FileIds();
    return index < ids.size() ? ReadFile(storage_->FilePath(ids[index])) : std::string();
  }

  std::unique_ptr<StorageServer> storage_;
  soaptestbed::Plindor14Server tool14_;
  soaptestbed::PlindorServer tool_;
  CUploadWatcher watcher_;
};

TEST_F(UploadTest, PictureAndClipReachStorageAndTheOlderToolService) {
  const std::string picture = Bytes(300 * 1024);
  // The extra 3 bytes make 716803, so the clip does not end on a whole kilobyte. The same number
  // is looked for as fileSize below.
  const std::string clip = Bytes(700 * 1024 + 3);
  ASSERT_EQ(Add(MakeFile("shots/a b.jpg", picture), 0, 1), 0);
  ASSERT_TRUE(WaitResult(1));
  ASSERT_EQ(Add(MakeFile("shots/clip 'x'.mp4", clip), 1, 2), 0);
  ASSERT_TRUE(WaitResult(2));
  EXPECT_EQ(watcher_.Results(1), std::vector<int>{0});
  EXPECT_EQ(watcher_.Results(2), std::vector<int>{0});
  EXPECT_TRUE(StoredBytes(0) == picture);
  EXPECT_TRUE(StoredBytes(1) == clip);
  std::vector<int> progress = watcher_.Progress(2);
  ASSERT_FALSE(progress.empty());
  // Equal neighbours are allowed; progress may repeat a value but must not go back.
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_EQ(progress.back(), 100);
  ASSERT_EQ(tool14_.RequestCount(), 2u);
  // Holds the body of the latest request, the clip's, so resourceType 3 is the value for a clip.
  std::string body = tool14_.LastBody();
  EXPECT_NE(body.find("<caseArchiveId>2024001</caseArchiveId>"), std::string::npos) << body;
  EXPECT_NE(body.find("<resourceType>3</resourceType>"), std::string::npos) << body;
  EXPECT_NE(body.find("\"fileSize\":\"" + std::to_string(clip.size()) + "\""), std::string::npos) << body;
  EXPECT_NE(body.find("<userId>operator1</userId>"), std::string::npos) << body;
  // A finished upload leaves the list of tasks, unlike a failed one, which stays for RetryUpload.
  EXPECT_EQ(CUploadMgr::GetInstance()->TaskCount(), 0u);
}

TEST_F(UploadTest, CaseDescriptorReachesTheToolServiceWithPartnersAndCover) {
  SetUploadLaunch("KETMO2.0", "ketmo", storage_->port(), tool_.Port());
  std::string picture = MakeFile("shots/p.jpg", Bytes(1000));
  ASSERT_EQ(Add(picture, 0, 1), 0);
  ASSERT_TRUE(WaitResult(1));
  // The related item 1 was uploaded above, so the clip's descriptor can name its storage id as
  // srcPicId.
  ASSERT_EQ(Add(MakeFile("shots/c.mp4", Bytes(2000)), 1, 2, {1}), 0);
  ASSERT_TRUE(WaitResult(2));
  // Kept now, because the next upload replaces the last body.
  std::string clipBody = tool_.LastBody();
  // Uploading item 1 a second time must be reported as a cover that names the old id.
  ASSERT_EQ(Add(picture, 0, 1), 0);
  ASSERT_TRUE(WaitResult(1, 2));
  std::string againBody = tool_.LastBody();
  EXPECT_EQ(watcher_.Results(1), (std::vector<int>{0, 0}));
  EXPECT_EQ(watcher_.Results(2), std::vector<int>{0});
  auto ids = storage_->FileIds();
  // The repeated picture is stored under a new id beside the old one, which makes three files.
  ASSERT_EQ(ids.size(), 3u);
  // The descriptor travels as text inside the request, so its own tags arrive escaped.
  EXPECT_NE(clipBody.find("&lt;srcPicId&gt;" + ids[0] + "&lt;/srcPicId&gt;"), std::string::npos) << clipBody;
  EXPECT_NE(clipBody.find("&lt;isCoverAge&gt;0&lt;/isCoverAge&gt;"), std::string::npos) << clipBody;
  EXPECT_NE(againBody.find("&lt;isCoverAge&gt;1&lt;/isCoverAge&gt;&lt;oldPicId&gt;" + ids[0]), std::string::npos)
      << againBody;
  EXPECT_NE(againBody.find("&lt;creator&gt;operator1&lt;/creator&gt;"), std::string::npos);
}

TEST_F(UploadTest, RestartUnderneathCancelsTheRunningUploadThenFinishes) {
  StorageSwitches slow;
  // Slows each chunk so that the 2 MB upload is still running when the test steps in.
  slow.chunkDelayMs = 20;
  storage_->SetSwitches(slow);
  ASSERT_EQ(Add(MakeFile("shots/big.jpg", Bytes(2 * 1024 * 1024)), 0, 5), 0);
  // The first progress message shows that the upload has begun; a retry before that would not test
  // the cancelling of a running one.
  ASSERT_TRUE(CUploadWatcher::WaitFor([&] { return !watcher_.Progress(5).empty(); }));
  // Normal speed returns before the retry, so the new run does not take the slow path.
  storage_->SetSwitches(StorageSwitches{});
  ASSERT_EQ(CUploadMgr::GetInstance()->RetryUpload(5), 0);
  ASSERT_TRUE(WaitResult(5, 2));
  EXPECT_EQ(watcher_.Results(5), (std::vector<int>{4, 0})) << "cancelled run, then the new run finished";
}

TEST_F(UploadTest, CancelForgetsTheTaskAndNothingMoreArrives) {
  StorageSwitches slow;
  slow.chunkDelayMs = 20;
  storage_->SetSwitches(slow);
  ASSERT_EQ(Add(MakeFile("shots/big.jpg", Bytes(2 * 1024 * 1024)), 0, 6), 0);
  ASSERT_TRUE(CUploadWatcher::WaitFor([&] { return !watcher_.Progress(6).empty(); }));
  // Cancelling removes the task itself, so the later retry finds nothing and returns -1. A retry
  // on a running task reports result 4, but here no result may come at all.
  CUploadMgr::GetInstance()->CancelUpload(6);
  EXPECT_EQ(CUploadMgr::GetInstance()->TaskCount(), 0u);
  EXPECT_EQ(CUploadMgr::GetInstance()->RetryUpload(6), -1);
  // Delivers messages that are already queued, so that a stray result would be seen by the check
  // below.
  CSkinTestDriver::Pump();
  EXPECT_TRUE(watcher_.Results(6).empty());
}

TEST_F(UploadTest, ServerKilledMidUploadFailsAndRetryWorks) {
  std::filesystem::create_directories(dir_ / "proc");
  // This server runs as its own process and drops the connection after 100000 of the 614400 bytes.
  auto server = std::make_unique<TestbedProcess>(
      std::vector<std::string>{"--root", (dir_ / "proc").string(), "--drop-upload-after", "100000"});
  ASSERT_GT(server->port(), 0);
  SetUploadLaunch("KETMO1.4EX", "wembar", server->port(), tool14_.Port());
  const std::string data = Bytes(600 * 1024);
  ASSERT_EQ(Add(MakeFile("shots/cut.jpg", data), 0, 7), 0);
  ASSERT_TRUE(WaitResult(7));
  EXPECT_EQ(watcher_.Results(7), std::vector<int>{3});
  server.reset();
  // The retry must use the launch values valid now, since the first server is gone.
  SetUploadLaunch("KETMO1.4EX", "wembar", storage_->port(), tool14_.Port());
  ASSERT_EQ(CUploadMgr::GetInstance()->RetryUpload(7), 0);
  ASSERT_TRUE(WaitResult(7, 2));
  EXPECT_EQ(watcher_.Results(7), (std::vector<int>{3, 0}));
  EXPECT_TRUE(StoredBytes(0) == data);
}

TEST_F(UploadTest, AnswerWithoutFileIdReportsOnlyTheFailure) {
  // The reply says success but carries an empty id. This has to count as a failed upload (3), and
  // the tool service must not be called.
  storage_->SetCannedReply("httpFileUpload", "{\"ret\":\"0\",\"msg\":\"ok\",\"id\":\"\"}");
  ASSERT_EQ(Add(MakeFile("shots/noid.jpg", "x"), 0, 8), 0);
  ASSERT_TRUE(WaitResult(8));
  CSkinTestDriver::Pump();
  EXPECT_EQ(watcher_.Results(8), std::vector<int>{3});
  EXPECT_EQ(tool14_.RequestCount(), 0u);
}

TEST_F(UploadTest, PlatformWithoutFinishingStepFailsWith5AndRetryRepeatsIt) {
  SetUploadLaunch("KETMO1.X", "wembar", storage_->port(), tool14_.Port());
  ASSERT_EQ(Add(MakeFile("shots/old.jpg", "abc"), 0, 9), 0);
  ASSERT_TRUE(WaitResult(9));
  // The file is already stored, so the retry repeats only the finishing step. That step fails at
  // once with -1, and a second result 5 is still sent.
  EXPECT_EQ(CUploadMgr::GetInstance()->RetryUpload(9), -1);
  ASSERT_TRUE(WaitResult(9, 2));
  EXPECT_EQ(watcher_.Results(9), (std::vector<int>{5, 5}));
  EXPECT_EQ(storage_->FileIds().size(), 1u) << "the file was uploaded once";
  // A tool service that refuses the resource is a failure too.
  SetUploadLaunch("KETMO1.4EX", "wembar", storage_->port(), tool14_.Port());
  tool14_.SetAnswer(soaptestbed::ToolAnswer{true, true, -1, "refused"});
  ASSERT_EQ(Add(MakeFile("shots/refused.jpg", "abc"), 0, 10), 0);
  ASSERT_TRUE(WaitResult(10));
  EXPECT_EQ(watcher_.Results(10), std::vector<int>{5});
}

TEST_F(UploadTest, LongUserNamesReachTheStorageServerWhole) {
  StorageServerOptions options;
  options.root = (dir_ / "server").string();
  options.user = std::string(40, 'u');
  options.password = std::string(40, 'p');
  // Replaces the fixture's server by one that accepts only the long login. Its port is passed on
  // again below.
  storage_ = std::make_unique<StorageServer>(options);
  ASSERT_TRUE(storage_->Start());
  SetUploadLaunch("KETMO1.4EX", "wembar", storage_->port(), tool14_.Port());
  {
    // Has to follow SetUploadLaunch, which writes the short "admin" login. snprintf cuts at the
    // size of the field, so each field needs room for 41 bytes.
    CLaunchPlatformLock lock;
    std::snprintf(lock.Data().storageUser, sizeof lock.Data().storageUser, "%s", options.user.c_str());
    std::snprintf(lock.Data().storagePassword, sizeof lock.Data().storagePassword, "%s", options.password.c_str());
  }
  ASSERT_EQ(Add(MakeFile("shots/long.jpg", "abc"), 0, 11), 0);
  ASSERT_TRUE(WaitResult(11));
  EXPECT_EQ(watcher_.Results(11), std::vector<int>{0});
}

TEST_F(UploadTest, ManagerNotReadyAndMissingFiles) {
  // Port 0 leaves the storage address empty, and the task is refused with 1.
  SetUploadLaunch("KETMO1.4EX", "wembar", 0, tool14_.Port());
  EXPECT_EQ(Add("/tmp/none.jpg", 0, 1), 1);
  SetUploadLaunch("KETMO1.4EX", "wembar", storage_->port(), tool14_.Port());
  // Here storage is set but the window is 0, which gives 2.
  EXPECT_EQ(CUploadMgr::GetInstance()->AddUploadTask("/tmp/none.jpg", "1", 0, 0, 1, "cam-1", {-1}, 0, 0), 2);
  // A missing file is not noticed when the task is added; it shows later as result 3.
  ASSERT_EQ(Add((dir_ / "shots/missing.jpg").string(), 0, 3), 0);
  ASSERT_TRUE(WaitResult(3));
  EXPECT_EQ(watcher_.Results(3), std::vector<int>{3});
}

}  // namespace
