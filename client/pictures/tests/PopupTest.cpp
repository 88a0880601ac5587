// The compact player's thumbnail pop-up: filing, titles, the clip mark, the
// slide from the bottom edge and the folder opened on a name click.
#include <chrono>
#include <set>
#include <thread>

#include "PicListSupport.h"
#include "pictures/CPopuoPicThumbNail.h"

namespace {

// Shows the pop-up with hand-built records and observes its rectangle, its controls and the folder
// it asks the desktop to open. Record builds the input, Fun_Show places the window just below the
// work area, and Slide pumps messages until it rests 200 above the bottom edge. An xdg-open script
// put first in PATH writes each folder to opened_. TearDown restores PATH before the base fixture
// deletes the folder holding that script.
class PopupTest : public PicListFixture {
 protected:
  void SetUp() override {
    PicListFixture::SetUp();
    ASSERT_TRUE(popup_.CreatePopup(nullptr));
    // The desktop's opener, as the shell hands it a folder.
    std::filesystem::create_directories(dir_ / "bin");
    opened_ = (dir_ / "opened.txt").string();
    MakeFile("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened_ + "'\n");
    // The script has to be executable, or the PATH search skips it.
    std::filesystem::permissions(dir_ / "bin/xdg-open", std::filesystem::perms::owner_all);
    path_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", ((dir_ / "bin").string() + ":" + path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    popup_.DestroyWindow();
    PicListFixture::TearDown();
  }
  SNAP_FILE_INFO Record(int kind, const std::string& full, const std::string& thumb) {
    SNAP_FILE_INFO info;
    info.clipFlag = kind;
    std::snprintf(info.folder, sizeof info.folder, "%s", full.c_str());
    std::snprintf(info.fileName, sizeof info.fileName, "%s", thumb.c_str());
    info.beginTime = 1700000000;
    std::snprintf(info.camera, sizeof info.camera, "cam-1");
    return info;
  }
  RECT Work() {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
  }
  // The window's rise above the bottom edge at each tick seen.
  std::set<int> Slide() {
    // A set keeps each height once, however often the window is polled between two ticks.
    std::set<int> seen;
    const RECT work = Work();
    // If the window never comes to rest at 200, the loop still ends after ten seconds and the
    // caller's checks decide.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The position is read before the first pump, so the starting height of 0 is recorded too.
    do {
      RECT r;
      popup_.GetWindowRect(&r);
      // With a work area ending at 1000 and the window's top at 940 the rise is 60.
      seen.insert(work.bottom - r.top);
      CSkinTestDriver::Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    } while (!(popup_.SlideOffset() == 0 && seen.count(200) != 0) && std::chrono::steady_clock::now() < deadline);
    return seen;
  }
  CPopuoPicThumbNail popup_;
  std::string opened_;
  std::string path_;
};

}  // namespace

TEST_F(PopupTest, ClipSlidesUpWithItsMarkAndTitle) {
  MakeFile("elmscar/default.loc", "type=1\nid=-1\npath=" + (dir_ / "archive").string() + "\n");
  const std::string thumb = CopyShot("shot_gate.png", "clip.png");
  MakeFile("shots/clip 1.mp4", "MP4");
  SNAP_FILE_INFO clip = Record(1, ShotPath("clip 1.mp4"), thumb);
  popup_.Fun_Show(&clip);
  CSkinTestDriver driver(popup_.GetSafeHwnd());
  const RECT work = Work();
  RECT r;
  // Read before messages are pumped, so the slide has not yet moved the window.
  popup_.GetWindowRect(&r);
  EXPECT_EQ(r.top, work.bottom) << "starts just below the visible area";
  EXPECT_EQ(r.right, work.right - 3);
  EXPECT_TRUE(popup_.IsWindowVisible());
  EXPECT_EQ(AnsiToUtf8(driver.Text("StaticMiniPicTitle")), "录像");
  EXPECT_EQ(driver.Text("StaticMiniPicName"), "clip 1.mp4");
  EXPECT_TRUE(driver.Visible("MiniRecIcon"));
  RECT area, mark;
  SkinCtrl_GetRect(popup_.FindCtrl("MiniPicShowArea"), &area);
  SkinCtrl_GetRect(popup_.FindCtrl("MiniRecIcon"), &mark);
  EXPECT_TRUE(mark.left >= area.left && mark.bottom <= area.bottom && mark.top >= area.top) << "over the thumbnail";
  std::set<int> rises = Slide();
  // 200 / 20 makes ten steps, so the possible heights are 0, 20, 40 and so on up to 200.
  for (int rise : rises) EXPECT_EQ(rise % 20, 0) << "a tenth of the height per tick";
  // One pump may handle more than one tick, so some of the eleven heights can be missed and only
  // five are required.
  EXPECT_GE(rises.size(), 5u);
  popup_.GetWindowRect(&r);
  EXPECT_EQ(r.top, work.bottom - 200);
  EXPECT_EQ(popup_.SlideOffset(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "archive/clip 1.mp4"));
  ASSERT_TRUE(driver.SavePng(ArtifactPath("popup_clip.png")));
}

TEST_F(PopupTest, PictureAfterClipAndTheNameOpensTheFolder) {
  CSkinTestDriver driver(popup_.GetSafeHwnd());
  ASSERT_TRUE(driver.Click("StaticMiniPicName"));
  EXPECT_FALSE(std::filesystem::exists(opened_)) << "nothing shown yet: nothing opens";
  MakeFile("shots/c.mp4", "MP4");
  SNAP_FILE_INFO clip = Record(1, ShotPath("c.mp4"), CopyShot("shot_gate.png", "c.png"));
  popup_.Fun_Show(&clip);
  SNAP_FILE_INFO picture = Record(0, CopyShot("shot_yard.png", "yard 2.png"), ShotPath("yard 2.png"));
  // Shown without waiting for the clip's slide to end, so the picture has to replace the title and
  // hide the mark that the clip switched on.
  popup_.Fun_Show(&picture);
  Slide();
  EXPECT_EQ(AnsiToUtf8(driver.Text("StaticMiniPicTitle")), "截图");
  EXPECT_FALSE(driver.Visible("MiniRecIcon"));
  ASSERT_TRUE(driver.SavePng(ArtifactPath("popup_picture.png")));
  EXPECT_EQ(popup_.Folder(), (dir_ / "shots").string() + "/");
  ASSERT_TRUE(driver.Click("StaticMiniPicName"));
  ASSERT_TRUE(CUploadWatcher::WaitFor([&] { return std::filesystem::exists(opened_); }));
  // The shell creates the file before printf writes to it, so existence alone doesn't mean the
  // folder's line is there.
  ASSERT_TRUE(CUploadWatcher::WaitFor([&] { return ReadFile(opened_).find('\n') != std::string::npos; }));
  EXPECT_EQ(ReadFile(opened_), (dir_ / "shots").string() + "/\n");
  ASSERT_TRUE(driver.Click("BtnMiniPicExit"));
  EXPECT_FALSE(popup_.IsWindowVisible());
}

TEST_F(PopupTest, PathsWithoutAFolderShowNothing) {
  SNAP_FILE_INFO bare = Record(0, "justaname.png", "");
  // A bare name has no separator to split at, so no folder can be taken from it; the window stays
  // hidden and the folder empty.
  popup_.Fun_Show(&bare);
  // A null record is accepted and changes nothing.
  popup_.Fun_Show(nullptr);
  EXPECT_FALSE(popup_.IsWindowVisible());
  EXPECT_EQ(popup_.Folder(), "");
  // The record isn't filed either: no copy appears in the store's work folder.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "elmscar/work/justaname.png"));
}
