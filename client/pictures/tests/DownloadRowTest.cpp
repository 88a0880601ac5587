// Recording downloads of the picture list: the worker's request record,
// progress and tool reports, downloads around a picture, the analysis
// document.
#include <cstring>

#include "PicListSupport.h"
#include "core/ClientConfigMgr.h"
#include "protocol/WorkCmd.h"
#include "pictures/RecordDownloadRequest.h"

namespace {

// Sets up a camera with known recording fields and decodes the worker commands gathered in
// commands_. Request reads a download record back from its raw bytes, and Stops lists the rows
// whose downloads were ended, so the tests can check what the worker is told as well as what the
// list shows.
class DownloadRowTest : public PicListFixture {
 protected:
  void SetUp() override {
    PicListFixture::SetUp();
    SetUploadLaunch("KETMO1.X", "wembar", 0, 0);
    TASK_BEGIN_INFO camera;
    // The record is read, changed and added again under the same code, so cam-1 keeps its name and
    // the other fields that are not set here.
    CTaskInfoMgr::GetInstance()->GetTaskInfoByCode("cam-1", camera);
    CopyText(camera.recordLocation, "1");
    CopyText(camera.decoderTag, "dec-7");
    CopyText(camera.platformAddress, "10.0.0.9");
    camera.platformPort = 7302;
    CTaskInfoMgr::GetInstance()->AddTaskInfo(camera);
  }
  // ASSERT macros need a function returning void, so the index is checked with EXPECT and then
  // tested again before the access. A bad index gives a default record and a failed test instead
  // of a read past the end.
  RECORD_DOWNLOAD_INFO Request(size_t index) const {
    RECORD_DOWNLOAD_INFO info;
    EXPECT_LT(index, commands_.size());
    if (index >= commands_.size()) return info;
    EXPECT_EQ(commands_[index].cmd, PLAY_CMD_DOWNLOAD);
    EXPECT_EQ(commands_[index].payload.size(), sizeof(RECORD_DOWNLOAD_INFO));
    std::memcpy(&info, commands_[index].payload.data(), sizeof info);
    return info;
  }
  // Keeps the order of sending and any repeats, so a row that was ended twice appears twice. The
  // row id is read from the start of the payload.
  std::vector<int> Stops() const {
    std::vector<int> rows;
    for (const WorkerCommand& c : commands_) {
      if (c.cmd == PLAY_CMD_DOWNLOAD_CTRL) rows.push_back(*reinterpret_cast<const int32_t*>(c.payload.data()));
    }
    return rows;
  }
};

}  // namespace

TEST_F(DownloadRowTest, RequestRecordCarriesTheSpanTheCameraAndTheGateway) {
  SNAP_CONFIG_INFO snap;
  CClientConfigMgr::GetInstance()->GetSnapConfig(snap);
  const int64_t begin = 1700000000;
  int row = pane_.AddDownloadRow("cam-1", begin, begin + 600, -1, 1);
  ASSERT_GE(row, 0);
  RECORD_DOWNLOAD_INFO info = Request(0);
  // The cast compares the two values as unsigned, since the record and the configuration hold them
  // in different integer types.
  EXPECT_EQ(static_cast<uint32_t>(info.maxFileSize), snap.recordPacketSize);
  EXPECT_STREQ(info.folder, snap.recordFolder);
  // The file name spells the time with characters and without colons, which Windows does not allow
  // in file names. The row's display name, checked further down, keeps the colons.
  EXPECT_EQ(AnsiToUtf8(info.fileName), "东门 入口_2023年11月15日06时13分20秒");
  EXPECT_EQ(info.rowId, row);
  EXPECT_EQ(info.partnerRowId, -1);
  EXPECT_EQ(info.resultWnd, static_cast<uint32_t>(pane_.GetSafeHwnd()));
  EXPECT_EQ(info.platformKind, 1);
  // The record carries two spans. beginTime and endTime are widened by an hour on each side, here
  // 1699996400 to 1700004200, while value224 and value228 below hold the exact span that was asked
  // for.
  EXPECT_EQ(info.camera.beginTime, begin - 3600);
  EXPECT_EQ(info.camera.endTime, begin + 600 + 3600);
  EXPECT_STREQ(info.camera.recordLocation, "1");
  EXPECT_EQ(info.camera.value40, 23);
  EXPECT_STREQ(info.camera.decoderTag, "dec-7");
  EXPECT_STREQ(info.camera.indexCode, "cam-1");
  EXPECT_STREQ(info.camera.serviceAddress, "10.0.0.9");
  EXPECT_EQ(info.camera.servicePort, 7302);
  EXPECT_EQ(info.camera.requestType, 1);
  EXPECT_EQ(info.camera.value224, begin);
  EXPECT_EQ(info.camera.value228, begin + 600);
  EXPECT_EQ(AnsiToUtf8(info.camera.requestText), "东门 入口");
  // The row: kind 1, named after the camera and the begin time.
  EXPECT_EQ(AnsiToUtf8(pane_.Items().at(row).fileName), "东门 入口_2023-11-15 06:13:20");
  EXPECT_EQ(pane_.Items().at(row).duration, 600);
  // An unknown camera is refused with -1, which no real row uses; the other tests rely on ids of 0
  // and above.
  EXPECT_EQ(pane_.AddDownloadRow("no-such-camera", begin, begin + 10, -1, 1), -1);
}

// Follows one row through its reports: 35 moves the bar, -1 marks a failure and 100 marks the end.
// Both failure and end send a stop to the worker, but only the end removes the row.
TEST_F(DownloadRowTest, ProgressMovesTheRowAndTheEndRemovesIt) {
  int row = pane_.AddDownloadRow("cam-1", 1700000000, 1700000600, -1, 1);
  pane_.SendMessage(WM_DOWNLOAD_PROGRESS, row, 35);
  EXPECT_TRUE(RowShows(row, "PorcessPiclistItem"));
  EXPECT_EQ(SkinProgress_GetPos(pane_.RowCtrl(row, "PorcessPiclistItem")), 35);
  CSkinTestDriver driver(pane_.GetSafeHwnd());
  ASSERT_TRUE(driver.SavePng(ArtifactPath("piclist_download.png")));
  pane_.SendMessage(WM_DOWNLOAD_PROGRESS, row, -1);
  // After a failure the row stays in the list and offers a retry, so its item must not be dropped
  // here.
  EXPECT_TRUE(RowShows(row, "PiclistItemBtnReTry"));
  EXPECT_EQ(Stops(), std::vector<int>{row});
  pane_.SendMessage(WM_DOWNLOAD_PROGRESS, row, 100);
  EXPECT_EQ(pane_.Items().count(row), 0u);
  EXPECT_EQ(IndexOf(row), -1);
  EXPECT_EQ(Stops(), (std::vector<int>{row, row}));
  pane_.SendMessage(WM_DOWNLOAD_PROGRESS, row, 50);  // gone: ignored
  // Three commands are the request and the two stops; the late report for the removed row added
  // none.
  EXPECT_EQ(commands_.size(), 3u);
}

// Type 2 requests get an id and an item but no list row. Whatever the tool reports, the item is
// removed and a stop is sent, and the text goes to the message list.
TEST_F(DownloadRowTest, ToolReportsGoToTheMessageList) {
  // The texts differ by more than their ending: -1 and 13005 have sentences of their own, while
  // 13000 adds its reason to a common beginning. The unknown 424242 shows that beginning alone,
  // with nothing after the comma.
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {13005, "下载东门 入口_2023-11-15 06:13:20打开下载工具失败，请检查下载工具是否正确安装"},
      {-1, "东门 入口_2023-11-15 06:13:20开始下载失败"},
      {13000, "东门 入口_2023-11-15 06:13:20开始启用下载工具， 连接联网网关失败"},
      {424242, "东门 入口_2023-11-15 06:13:20开始启用下载工具， "},
  };
  for (const auto& c : cases) {
    int row = pane_.AddDownloadRow("cam-1", 1700000000, 1700000600, -1, 2);
    EXPECT_EQ(IndexOf(row), -1) << "tool requests get no row";
    pane_.SendMessage(WM_DOWNLOAD_TOOL_RESULT, row, c.code);
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.back(), c.text);
    EXPECT_EQ(pane_.Items().count(row), 0u);
    EXPECT_EQ(Stops().back(), row);
  }
}

TEST_F(DownloadRowTest, DownloadAroundAPictureReplacesItsPreviousDownload) {
  std::vector<std::pair<int64_t, int64_t>> proposed;
  // Stands in for the dialog: it records the proposed span and then moves the end, so the test can
  // tell the proposal from the accepted choice.
  pane_.SetSpanChooser([&](CWnd*, int64_t& begin, int64_t& end) {
    proposed.emplace_back(begin, end);
    end += 100;
    return true;
  });
  int picture = Snap(0, CopyShot("shot_gate.png", "p.png"), ShotPath("p.png"), 1700000000);
  SelectRows({picture});
  pane_.SendMessage(WM_SKIN_MENU_COMMAND, 103, 0);
  ASSERT_EQ(proposed.size(), 1u);
  // The proposal reaches 20 seconds to each side of the picture's time. With the 100 seconds added
  // by the chooser, the accepted end is 1700000120, which is checked on the picture's item below.
  EXPECT_EQ(proposed[0], (std::pair<int64_t, int64_t>(1699999980, 1700000020)));
  const int first = pane_.Items().at(picture).associatedId;
  ASSERT_GE(first, 0);
  // The download is placed directly after its picture, and the two rows carry matching marks, down
  // on the picture and up on the download.
  EXPECT_EQ(ListOrder(), (std::vector<int>{-1, picture, first}));
  EXPECT_EQ(Request(0).partnerRowId, picture);
  EXPECT_EQ(pane_.Items().at(picture).downloadEnd, 1700000120);
  EXPECT_TRUE(RowShows(picture, "PiclistItemAssoDown"));
  EXPECT_TRUE(RowShows(first, "PiclistItemAssoUp"));
  SelectRows({picture});
  pane_.SendMessage(WM_SKIN_MENU_COMMAND, 103, 0);
  const int second = pane_.Items().at(picture).associatedId;
  // The second download gets a new id, so reports that still arrive for the first one cannot be
  // taken for it.
  EXPECT_NE(second, first);
  EXPECT_EQ(Stops(), std::vector<int>{first}) << "the previous download was ended";
  EXPECT_EQ(pane_.Items().count(first), 0u);
  EXPECT_EQ(ListOrder(), (std::vector<int>{-1, picture, second}));
  // Cancelling from the row leaves the picture without marks.
  pane_.SendMessage(WM_DOWNLOAD_PROGRESS, second, 10);
  // Cancelling sends the stop, drops the download's item and also clears the link mark on the
  // picture.
  ASSERT_TRUE(ClickRowButton(second, "PiclistItemBtnCancel"));
  EXPECT_EQ(Stops().back(), second);
  EXPECT_EQ(pane_.Items().count(second), 0u);
  EXPECT_FALSE(RowShows(picture, "PiclistItemAssoDown"));
  // A cancelled choice starts nothing.
  pane_.SetSpanChooser([](CWnd*, int64_t&, int64_t&) { return false; });
  // Counted before the command because earlier steps have already sent requests and stops; only
  // the difference matters.
  const size_t sent = commands_.size();
  SelectRows({picture});
  pane_.SendMessage(WM_SKIN_MENU_COMMAND, 103, 0);
  EXPECT_EQ(commands_.size(), sent);
}

// A picture time of 0 counts as no time, so begin and end are both proposed as the current time,
// without the 20 seconds on each side. The chooser refuses, since only the proposal is of
// interest.
TEST_F(DownloadRowTest, PictureWithoutTimeProposesNow) {
  int64_t begin = 0, end = 0;
  pane_.SetSpanChooser([&](CWnd*, int64_t& b, int64_t& e) {
    begin = b;
    end = e;
    return false;
  });
  int picture = Snap(0, CopyShot("shot_gate.png", "p.png"), ShotPath("p.png"), 0);
  SelectRows({picture});
  // Taken before the command, so the proposal cannot be earlier; the five seconds allow for a slow
  // run.
  const int64_t before = time(nullptr);
  pane_.SendMessage(WM_SKIN_MENU_COMMAND, 103, 0);
  EXPECT_EQ(begin, end);
  EXPECT_GE(begin, before);
  EXPECT_LE(begin, before + 5);
}

// KETMO1.X takes the camera's own address and port and ignores the server. KETMO2.0 takes the
// server's address, and the port then depends on the application: wembar uses serverPort 9000 even
// though an https port is set, while vms uses https when it has a usable port and falls back to
// http port 80 for "-1" or an empty text. An application that is not known makes the call fail.
TEST(StreamSourceTest, AddressAndPortByPlatform) {
  TASK_BEGIN_INFO camera;
  std::snprintf(camera.platformAddress, sizeof camera.platformAddress, "10.1.1.1");
  camera.platformPort = 555;
  // Only the https text varies. Each port has a different value, so the port in the result shows
  // which field was used.
  auto server = [](const char* https) {
    app_server_s s;
    std::memset(&s, 0, sizeof s);
    std::snprintf(s.ip, sizeof s.ip, "10.2.2.2");
    std::snprintf(s.domainCode, sizeof s.domainCode, "dom");
    std::snprintf(s.httpPort, sizeof s.httpPort, "80");
    std::snprintf(s.https, sizeof s.https, "%s", https);
    std::snprintf(s.serverPort, sizeof s.serverPort, "9000");
    return s;
  };
  const struct {
    const char* tag;
    const char* appType;
    const char* https;
    bool ok;
    const char* address;
    int port, httpsFlag, kind;
  } cases[] = {
      {"KETMO1.X", "vms", "443", true, "10.1.1.1", 555, 0, 1},
      {"KETMO2.0", "wembar", "443", true, "10.2.2.2", 9000, 0, 1},
      {"KETMO2.0", "vms", "443", true, "10.2.2.2", 443, 1, 0},
      {"KETMO2.0", "vms", "-1", true, "10.2.2.2", 80, 0, 0},
      {"KETMO2.0", "vms", "", true, "10.2.2.2", 80, 0, 0},
      {"KETMO2.0", "other", "", false, "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    RECORD_DOWNLOAD_INFO info;
    app_server_s s = server(c.https);
    ASSERT_EQ(FillStreamSource(c.tag, c.appType, camera, &s, info), c.ok) << c.appType << c.https;
    // After a refusal the record's contents are not part of the contract checked here.
    if (!c.ok) continue;
    EXPECT_STREQ(info.camera.serviceAddress, c.address);
    EXPECT_EQ(info.camera.servicePort, c.port) << c.appType << c.https;
    EXPECT_EQ(info.camera.httpsFlag, c.httpsFlag);
    EXPECT_EQ(info.platformKind, c.kind);
  }
}

TEST_F(DownloadRowTest, AnalysisDocumentInOrderAndCutOnACharacterBoundary) {
  // This tag appears in the document as Vision KETMO142, whereas KETMO1.X further down leaves the
  // Vision element out altogether. The two ports end up in different places, 8080 in FennowPort
  // and 81 in PlatformURL.
  SetUploadLaunch("KETMO1.4EX", "vms", 8080, 81);
  {
    // The inner block ends the lock's lifetime as soon as the launch data is set, before the
    // document is built.
    CLaunchPlatformLock lock;
    lock.Data().analysisToolAddress = "10.3.3.3";
    lock.Data().analysisToolPort = 9100;
    std::snprintf(lock.Data().archiveCode, sizeof lock.Data().archiveCode, "A-1");
  }
  TASK_BEGIN_INFO camera;
  CTaskInfoMgr::GetInstance()->GetTaskInfoByCode("cam-1", camera);
  const std::string doc = BuildAnalyzeParam(camera);
  EXPECT_EQ(doc,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><IvaAnalyzeParam><Vision>KETMO142</Vision>"
            "<CameraName>东门 入口</CameraName><CameraIndex>cam-1</CameraIndex><IVASvrIP>10.3.3.3</IVASvrIP>"
            "<IVASvrPort>9100</IVASvrPort><User>operator1</User><ArchiveCode>A-1</ArchiveCode>"
            "<UserData>ketmo</UserData><PlatformURL>http://127.0.0.1:81</PlatformURL><FennowIp>127.0.0.1"
            "</FennowIp><FennowPort>8080</FennowPort><FennowUser>admin</FennowUser><FennowPasswd>admin"
            "</FennowPasswd></IvaAnalyzeParam>");
  SetUploadLaunch("KETMO1.X", "vms", 8080, 81);
  EXPECT_EQ(BuildAnalyzeParam(camera).find("<Vision>"), std::string::npos);
  // "门" is three bytes: a field that ends inside it stops before it.
  char field[8];
  // Seven bytes are usable beside the terminator. "ab" and the first character take 2 + 3 = 5, and
  // the next would need 8, so the copy stops at 5 and leaves no broken character.
  CopyUtf8Field(field, sizeof field, "ab东门cd");
  EXPECT_STREQ(field, "ab东");
  // Reusing the field shows that a shorter text fully replaces the longer one and is terminated.
  CopyUtf8Field(field, sizeof field, "abc");
  EXPECT_STREQ(field, "abc");
  // Type 3 puts the document into the request.
  int row = pane_.AddDownloadRow("cam-1", 1700000000, 1700000600, -1, 3);
  ASSERT_GE(row, 0);
  // Comparing the whole text also shows that the document fits into requestText without being cut.
  EXPECT_EQ(std::string(Request(0).camera.requestText), BuildAnalyzeParam(camera));
}

// A retry keeps the row and sends the request again with the same row id, partner and begin time;
// 1699999980 is the picture's time less 20 seconds. The stop for the failed attempt goes out
// before the new request, so the repeated record is the third command.
TEST_F(DownloadRowTest, FailedDownloadAroundAPictureIsRetriedFromItsRow) {
  int picture = Snap(0, CopyShot("shot_gate.png", "p.png"), ShotPath("p.png"), 1700000000);
  SelectRows({picture});
  pane_.SendMessage(WM_SKIN_MENU_COMMAND, 103, 0);
  const int row = pane_.Items().at(picture).associatedId;
  pane_.SendMessage(WM_DOWNLOAD_PROGRESS, row, -1);
  ASSERT_TRUE(ClickRowButton(row, "PiclistItemBtnReTry"));
  ASSERT_EQ(commands_.size(), 3u);  // request, end of the failed one, request again
  RECORD_DOWNLOAD_INFO again = Request(2);
  EXPECT_EQ(again.rowId, row);
  EXPECT_EQ(again.partnerRowId, picture);
  EXPECT_EQ(again.camera.value224, 1699999980);
  // The row returns from the failed state to the progress bar, and the retry button is hidden
  // again.
  EXPECT_TRUE(RowShows(row, "PorcessPiclistItem"));
  EXPECT_FALSE(RowShows(row, "PiclistItemBtnReTry"));
}
