// The picture list: rows from a second process playing the worker, groups,
// partners, filters, states, the menu's enablement and the pane's PNG.
#include <algorithm>

#include "PicListSupport.h"
#include "dialogs/AutoNotifyWnd.h"
#include "core/MainUIMessages.h"
#include "pictures/PicListRules.h"
#include "pictures/PictureText.h"

// Checks the list in two layers: rule functions against tables of inputs and expected results,
// then the live pane through PicListFixture. In the pane tests each add returns a row id, which
// the test then uses to address the row, and list order is compared with -1 in the place of a
// heading. Messages that are sent take effect before the next line, while posted input and other
// processes need a pump or a wait first. CPlayOwner gives the menu test an owner window that
// collects the records handed to it.
TEST(PicListRulesTest, MenuEnablementByTheKindsSelected) {
  // The two selected kinds come first, then the expected flags. A mixed selection loses both
  // download and play: {true, true} leaves change and mark.
  const struct {
    bool picture, clip, change, download, play, mark;
  } cases[] = {
      {true, false, true, true, false, true},
      {false, true, true, false, true, false},
      {true, true, true, false, false, true},
      {false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    PICLIST_MENU_STATE state = MenuEnablement(c.picture, c.clip);
    EXPECT_EQ(state.change, c.change);
    // With nothing selected only change is compared, so the last three values of that case are not
    // checked.
    if (!c.change) continue;
    EXPECT_EQ(state.download, c.download) << c.picture << c.clip;
    EXPECT_EQ(state.play, c.play) << c.picture << c.clip;
    EXPECT_EQ(state.mark, c.mark) << c.picture << c.clip;
  }
}

TEST(PicListRulesTest, FiltersStatesAndMarks) {
  // filter, kind -> hidden
  const int hides[][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {2, 0, 1}, {2, 1, 0}};
  // Filter 1 hides kind 1 and filter 2 hides kind 0, while 0 hides neither. {1, 1, 1} reads as
  // filter 1, kind 1, hidden.
  for (const auto& h : hides) EXPECT_EQ(FilterHides(h[0], h[1]), h[2] == 1) << h[0] << "," << h[1];
  EXPECT_EQ(FilterOfRadio("PiclistRbtnAll"), 0);
  EXPECT_EQ(FilterOfRadio("PiclistRbtnRec"), 1);
  EXPECT_EQ(FilterOfRadio("PiclistRbtnPic"), 2);
  // A control that is not one of the filter radios gives -1, which can't be mistaken for filter 0.
  EXPECT_EQ(FilterOfRadio("PicListClear"), -1);
  // The name height is 40 in the idle and uploaded states and 20 in the busy and failed ones.
  const struct {
    int state;
    PICLIST_ROW_LOOK look;
  } looks[] = {
      {PICLIST_STATE_IDLE, {false, 40, false, false, false, false}},
      {PICLIST_STATE_BUSY, {true, 20, false, true, false, false}},
      {PICLIST_STATE_FAILED, {false, 20, true, true, true, false}},
      {PICLIST_STATE_UPLOADED, {false, 40, false, false, false, true}},
  };
  for (const auto& l : looks) {
    PICLIST_ROW_LOOK got = RowStateLook(l.state);
    // The look is compared field by field as one tuple, and the state in the failure text tells
    // which case of the table failed.
    EXPECT_EQ(std::make_tuple(got.progress, got.nameHeight, got.retry, got.cancel, got.result, got.uploaded),
              std::make_tuple(l.look.progress, l.look.nameHeight, l.look.retry, l.look.cancel, l.look.result,
                              l.look.uploaded))
        << l.state;
  }
  // The mark follows the order of the two numbers: a smaller first one gives down, as with (1, 4),
  // a larger first one gives up, as with (4, 1), and a second of -1 gives neither.
  EXPECT_TRUE(AssocMarks(1, 4).down);
  EXPECT_FALSE(AssocMarks(1, 4).up);
  EXPECT_TRUE(AssocMarks(4, 1).up);
  EXPECT_FALSE(AssocMarks(4, -1).up || AssocMarks(4, -1).down);
}

TEST(PictureTextTest, AFolderAndANameAreJoinedByOneSeparator) {
  // The joined path keeps the folder's kind of separator, and an empty folder gives the bare name
  // with no separator in front. With the C++ escapes resolved, the fourth case has two backslashes
  // in each place, and each pair shrinks to one, inside the folder as well as at its end.
  const struct {
    const char* folder;
    const char* name;
    const char* joined;
  } cases[] = {
      {"/home/op/pictures/", "Camera_1.jpg", "/home/op/pictures/Camera_1.jpg"},
      {"/home/op/pictures", "Camera_1.jpg", "/home/op/pictures/Camera_1.jpg"},
      {"D:\\pictures\\", "a.jpg", "D:\\pictures\\a.jpg"},
      {"D:\\\\pictures\\\\", "a.jpg", "D:\\pictures\\a.jpg"},
      {"", "a.jpg", "a.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinFilePath(c.folder, c.name), c.joined) << c.folder;
}

using PicListTest = PicListFixture;

TEST_F(PicListTest, SnapshotsFromTheWorkerLandInTheirCameraGroup) {
  // ELMSCAR_ROOT points at this elmscar folder, so the file written here is what directs filing to
  // dir_/archive, where the loop near the end looks for the copies.
  MakeFile("elmscar/default.loc", "type=1\nid=-1\npath=" + (dir_ / "archive").string() + "\n");
  // The base fixture registers cam-1 only. This record is added before the snapshots arrive, so
  // the cam-2 heading can show the camera's name.
  TASK_BEGIN_INFO yard;
  yard.valid = 1;
  CopyText(yard.indexCode, "cam-2");
  // Camera names are kept in the ANSI code page, so the UTF-8 literal is converted here and the
  // heading text is converted back before it is compared.
  CopyText(yard.cameraName, Utf8ToAnsi("后院").c_str());
  CTaskInfoMgr::GetInstance()->AddTaskInfo(yard);

  int first = Snap(0, CopyShot("shot_gate.png", "gate 1.png"), ShotPath("gate 1.png"), 1700000000);
  int second = Snap(0, CopyShot("shot_gate.png", "gate 2.png"), ShotPath("gate 2.png"), 1700000100);
  int other = Snap(0, CopyShot("shot_yard.png", "yard.png"), ShotPath("yard.png"), 1700000200, 0, -1, "cam-2");
  EXPECT_EQ(std::vector<int>({first, second, other}), std::vector<int>({0, 1, 2})) << "ids count from 0";
  // One heading per camera; the newer row above the older.
  EXPECT_EQ(ListOrder(), std::vector<int>({-1, second, first, -1, other}));
  // Group ids start at 100 and follow the order in which the cameras first appear: cam-1 is 100
  // and cam-2 is 101.
  EXPECT_EQ(AnsiToUtf8(SkinCtrl_GetText(SkinList_FindGroup(List(), 100))), "东门 入口");
  EXPECT_EQ(AnsiToUtf8(SkinCtrl_GetText(SkinList_FindGroup(List(), 101))), "后院");
  EXPECT_EQ(SkinCtrl_GetText(pane_.RowCtrl(first, "StaticPicName")), "gate 1.png");
  // The stored folder keeps its trailing slash, although the worker sent one full path; the toast
  // check below depends on no second slash being added.
  EXPECT_EQ(pane_.Items().at(first).folder, (dir_ / "shots").string() + "/");
  ASSERT_NE(pane_.Toast(), nullptr);
  EXPECT_TRUE(pane_.Toast()->IsWindowVisible());
  // The toast names the newest file by its path, one separator after the folder.
  EXPECT_EQ(CSkinTestDriver(pane_.Toast()->GetSafeHwnd()).Text("BtnCasePath"), (dir_ / "shots/yard.png").string());
  // Filed into the work archive, each picture with its label descriptor.
  for (const char* name : {"gate 1.png", "gate 2.png", "yard.png"}) {
    EXPECT_TRUE(std::filesystem::exists(dir_ / "archive" / name)) << name;
    // The descriptor's name is the whole file name with .xml added, so gate 1.png gives gate
    // 1.png.xml.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "archive" / (std::string(name) + ".xml"))) << name;
  }
  CSkinTestDriver driver(pane_.GetSafeHwnd());
  ASSERT_TRUE(driver.SavePng(ArtifactPath("piclist_groups.png")));
}

TEST_F(PicListTest, PartnerClipGoesBelowItsPictureWithMarks) {
  int picture = Snap(0, CopyShot("shot_gate.png", "p.png"), ShotPath("p.png"), 1700000000);
  // This row arrives between the two partners. Plain newest-first order by arrival would give
  // clip, newer, picture, so finding the clip directly below its picture shows that the pairing
  // decides its place.
  int newer = Snap(0, CopyShot("shot_gate.png", "q.png"), ShotPath("q.png"), 1700000010);
  MakeFile("shots/c.mp4", "MP4");
  // Passing the picture's id links both rows: the clip is placed by it, and the picture's own item
  // gets the clip's id as associatedId.
  int clip = Snap(1, ShotPath("c.mp4"), ShotPath("p.png"), 1700000000, 1700000030, picture);
  EXPECT_EQ(ListOrder(), std::vector<int>({-1, newer, picture, clip}));
  EXPECT_EQ(pane_.Items().at(picture).associatedId, clip);
  // The duration is the end minus the begin time: 1700000030 - 1700000000 = 30 seconds.
  EXPECT_EQ(pane_.Items().at(clip).duration, 30);
  EXPECT_TRUE(RowShows(picture, "PiclistItemAssoDown"));
  EXPECT_FALSE(RowShows(picture, "PiclistItemAssoUp"));
  EXPECT_TRUE(RowShows(clip, "PiclistItemAssoUp"));
  EXPECT_TRUE(RowShows(clip, "PiclistItemRec"));
  CSkinTestDriver driver(pane_.GetSafeHwnd());
  ASSERT_TRUE(driver.SavePng(ArtifactPath("piclist_partner.png")));
  SelectRows({picture});
  // Sent and not posted, so the removal is complete when the call returns. The clip outlives its
  // partner, but both marks must go, as they would point at a row that no longer exists.
  pane_.SendMessage(WM_SKIN_MENU_COMMAND, PICLIST_MENU_REMOVE, 0);
  EXPECT_FALSE(RowShows(clip, "PiclistItemAssoUp"));
  EXPECT_FALSE(RowShows(clip, "PiclistItemAssoDown"));
  EXPECT_EQ(ListOrder(), std::vector<int>({-1, newer, clip}));
  SelectRows({newer, clip});
  pane_.SendMessage(WM_SKIN_MENU_COMMAND, PICLIST_MENU_REMOVE, 0);
  EXPECT_EQ(ListOrder(), std::vector<int>()) << "an empty group goes away";
}

TEST_F(PicListTest, FilterRadiosAndRowStates) {
  int picture = Snap(0, CopyShot("shot_gate.png", "p.png"), ShotPath("p.png"), 1700000000);
  MakeFile("shots/c.mp4", "MP4");
  int clip = Snap(1, ShotPath("c.mp4"), ShotPath("p.png"), 1700000000, 1700000030);
  CSkinTestDriver driver(pane_.GetSafeHwnd());
  ASSERT_TRUE(driver.Click("PiclistRbtnRec"));
  EXPECT_EQ(pane_.Filter(), 1);
  // With a null name RowCtrl stands for the row itself and not for a control inside it. The radio
  // sets filter 1, which keeps the picture and hides the clip, as in the FilterHides table.
  EXPECT_TRUE(SkinCtrl_IsVisible(pane_.RowCtrl(picture, nullptr)));
  EXPECT_FALSE(SkinCtrl_IsVisible(pane_.RowCtrl(clip, nullptr)));
  // A download row added under filter 1 is hidden at once.
  SetUploadLaunch("KETMO1.X", "wembar", 0, 0);
  int row = pane_.AddDownloadRow("cam-1", 1700000000, 1700000060, -1, 1);
  // The id must be valid before it is used to look the row up.
  ASSERT_GE(row, 0);
  EXPECT_FALSE(SkinCtrl_IsVisible(pane_.RowCtrl(row, nullptr)));
  ASSERT_TRUE(driver.Click("PiclistRbtnPic"));
  EXPECT_FALSE(SkinCtrl_IsVisible(pane_.RowCtrl(picture, nullptr)));
  EXPECT_TRUE(SkinCtrl_IsVisible(pane_.RowCtrl(clip, nullptr)));
  // Filtering changes visibility only and removes no row, so going back to filter 0 brings the
  // picture back.
  ASSERT_TRUE(driver.Click("PiclistRbtnAll"));
  EXPECT_TRUE(SkinCtrl_IsVisible(pane_.RowCtrl(picture, nullptr)));
  // Upload reports move the row through its states.
  pane_.SendMessage(WM_UPLOAD_PROGRESS, picture, 40);
  EXPECT_TRUE(RowShows(picture, "PorcessPiclistItem"));
  // The report's second value goes to the bar unchanged: 40 sent, position 40.
  EXPECT_EQ(SkinProgress_GetPos(pane_.RowCtrl(picture, "PorcessPiclistItem")), 40);
  EXPECT_TRUE(RowShows(picture, "PiclistItemBtnCancel"));
  // A result other than 0, here 4, counts as a failure and brings up the retry button and the
  // result text.
  pane_.SendMessage(WM_UPLOAD_RESULT, picture, 4);
  EXPECT_TRUE(RowShows(picture, "PiclistItemBtnReTry"));
  EXPECT_TRUE(RowShows(picture, "PicListStaticDownRes"));
  EXPECT_FALSE(RowShows(picture, "PiclistItemUpload"));
  // A later result of 0 moves the same row from failed to uploaded with no step between.
  pane_.SendMessage(WM_UPLOAD_RESULT, picture, 0);
  EXPECT_TRUE(RowShows(picture, "PiclistItemUpload"));
  EXPECT_EQ(pane_.Items().at(picture).uploaded, 1);
  pane_.SendMessage(WM_UPLOAD_RESULT, 999, 0);  // no such row: ignored
}

TEST_F(PicListTest, ClearOpenFoldersAndRecordsOfAnotherSize) {
  std::filesystem::create_directories(dir_ / "bin");
  const std::string opened = (dir_ / "opened.txt").string();
  // This script is found in place of the desktop's opener and appends each argument on its own
  // line to opened.txt, so the opened folders can be counted and compared.
  MakeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened + "'\n");
  // Without the execute permission the PATH search would pass over the script and go on to a real
  // opener.
  std::filesystem::permissions(dir_ / "bin/xdg-open", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", ((dir_ / "bin").string() + ":" + path).c_str(), 1);
  int a = Snap(0, CopyShot("shot_gate.png", "a.png"), ShotPath("a.png"), 1700000000);
  int b = Snap(0, CopyShot("shot_gate.png", "b.png"), ShotPath("b.png"), 1700000001);
  std::filesystem::create_directories(dir_ / "other");
  std::filesystem::copy_file(DataFile("shot_yard.png"), dir_ / "other/c.png");
  int c = Snap(0, (dir_ / "other/c.png").string(), (dir_ / "other/c.png").string(), 1700000002);
  // Three rows are selected but they lie in two folders, shots and other, so two lines are
  // expected and not three.
  SelectRows({a, b, c});
  CSkinTestDriver driver(pane_.GetSafeHwnd());
  ASSERT_TRUE(driver.Click("PicListOpenDir"));
  // The opener runs in its own process, so its lines can appear some time after the click has been
  // handled.
  ASSERT_TRUE(CUploadWatcher::WaitFor([&] {
    std::string text = ReadFile(opened);
    return std::count(text.begin(), text.end(), '\n') >= 2;
  }));
  std::string text = ReadFile(opened);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "each folder once: " << text;
  EXPECT_NE(text.find((dir_ / "shots").string() + "/\n"), std::string::npos) << text;
  EXPECT_NE(text.find((dir_ / "other").string() + "/\n"), std::string::npos) << text;
  setenv("PATH", path.c_str(), 1);

  SNAP_FILE_INFO wrong;
  // The record is declared four bytes shorter than SNAP_FILE_INFO, and the unchanged count of 3
  // shows that no row was made from it.
  COPYDATASTRUCT data{3, sizeof(wrong) - 4, &wrong};
  pane_.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_EQ(pane_.Items().size(), 3u) << "a record of another size is ignored";

  SetUploadLaunch("KETMO1.X", "wembar", 0, 0);
  int row = pane_.AddDownloadRow("cam-1", 1700000000, 1700000060, a, 1);
  ASSERT_TRUE(driver.Click("PicListClear"));
  EXPECT_TRUE(pane_.Items().empty());
  EXPECT_EQ(SkinList_GetItemCount(List()), 0);
  // Checked first because back() is undefined on an empty vector.
  ASSERT_FALSE(commands_.empty());
  EXPECT_EQ(commands_.back().cmd, 8) << "the download row's download is ended";
  // The payload starts with the row id as a 32-bit integer, which tells the worker whose download
  // to end.
  EXPECT_EQ(*reinterpret_cast<const int32_t*>(commands_.back().payload.data()), row);
  // The camera's group comes back for the next file.
  int next = Snap(0, CopyShot("shot_gate.png", "d.png"), ShotPath("d.png"), 1700000003);
  EXPECT_EQ(ListOrder(), (std::vector<int>{-1, next}));
}

// The main dialog's part: it receives the record of the clip to play.
class CPlayOwner : public CWnd {
 public:
  // Copies of the records received, in order of arrival.
  std::vector<PICLIST_ITEM_INFO> opened;
  BOOL Make() {
    RECT r{0, 0, 320, 500};
    return CreateEx(0, nullptr, "PicListOwner", WS_POPUP | WS_VISIBLE, r, nullptr, 0);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_OPEN_LOCAL_FILE) {
      // The message hands over ownership of a heap record in wParam. The pointer frees it once the
      // copy is stored; without that each play would leak one record.
      std::unique_ptr<PICLIST_ITEM_INFO> item(reinterpret_cast<PICLIST_ITEM_INFO*>(wParam));
      opened.push_back(*item);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(PicListTest, RightClickMenuOffersWhatTheSelectionAllows) {
  CPlayOwner owner;
  ASSERT_TRUE(owner.Make());
  // A separate pane is used because pane_ was created without an owner, and the record to play is
  // handed to the owner window.
  CPicListInfoDlg child;
  ASSERT_NE(child.CreateList(owner.GetSafeHwnd()), 0u);
  child.ShowWindow(SW_SHOW);
  child.SetWorkerSender([this](int cmd, const void* payload, int size) {
    commands_.push_back({cmd, std::string(static_cast<const char*>(payload), static_cast<size_t>(size))});
    return 0;
  });
  MakeFile("shots/c.mp4", "MP4");
  SNAP_FILE_INFO clip;
  clip.clipFlag = 1;
  std::snprintf(clip.folder, sizeof clip.folder, "%s", ShotPath("c.mp4").c_str());
  std::snprintf(clip.fileName, sizeof clip.fileName, "%s", ShotPath("c.mp4").c_str());
  clip.beginTime = 1700000000;
  clip.endTime = 1700000030;
  std::snprintf(clip.camera, sizeof clip.camera, "cam-1");
  // Added by a direct call, since Snap sends to pane_ and not to this pane.
  const int row = child.AddSnapInfo(clip);
  // Copying the clip keeps its camera and times, so only the kind and the paths differ between the
  // two rows.
  SNAP_FILE_INFO picture = clip;
  picture.clipFlag = 0;
  std::snprintf(picture.folder, sizeof picture.folder, "%s", CopyShot("shot_gate.png", "p.png").c_str());
  std::snprintf(picture.fileName, sizeof picture.fileName, "%s", ShotPath("p.png").c_str());
  const int pictureRow = child.AddSnapInfo(picture);
  CSkinTestDriver::Pump();
  CSkinTestDriver driver(child.GetSafeHwnd());
  CSkinCtrl* list = child.FindCtrl("PicInfoList");
  // Selects the row with a left click, then presses the right button at the centre of its name, so
  // the menu is built for that row alone.
  auto rightClick = [&](int id) {
    int index = -1;
    for (int i = 0; i < SkinList_GetItemCount(list); ++i) {
      if (SkinRow_GetId(SkinList_GetRow(list, i)) == id) index = i;
    }
    ASSERT_TRUE(driver.ClickRow("PicInfoList", index));
    RECT r;
    SkinCtrl_GetRect(child.RowCtrl(id, "StaticPicName"), &r);
    child.PostMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    CSkinTestDriver::Pump();
    ASSERT_NE(SkinMenu_GetOpenPopup(), 0u) << "the menu opened";
  };
  // A picture: "play" is disabled, so choosing it hands nothing over.
  rightClick(pictureRow);
  driver.ChooseMenuItem(104);
  CSkinTestDriver::Pump();
  EXPECT_TRUE(owner.opened.empty());
  // A menu left open by the disabled choice is closed, so the next right click starts without one.
  if (SkinMenu_GetOpenPopup() != 0) driver.Key(VK_ESCAPE);
  // A clip: "play" hands its record to the main dialog.
  rightClick(row);
  ASSERT_TRUE(driver.ChooseMenuItem(104));
  ASSERT_TRUE(CUploadWatcher::WaitFor([&] { return !owner.opened.empty(); }));
  EXPECT_EQ(owner.opened[0].id, row);
  // Both path fields held the full path, yet the record carries the bare name: the pane has split
  // off the folder.
  EXPECT_EQ(owner.opened[0].fileName, "c.mp4");
  // The pane is destroyed before the window it reports to.
  child.DestroyList();
  owner.DestroyWindow();
}
