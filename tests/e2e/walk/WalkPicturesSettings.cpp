// The operator's walk over the picture list, the main menu and its dialogs:
// one camera plays live from the platform's link whose pictures go to the
// storage server; snapshots land in the picture list, which uploads them
// under a typed case number; the settings dialog shows each page; the
// menu's 关于 and 退出.
#include <algorithm>
#include <string>
#include <vector>

#include "WalkSupport.h"

namespace fs = std::filesystem;
using namespace walk;

namespace {

constexpr size_t npos = std::string::npos;

constexpr Place kBarSnap{15, 71};
// The picture list in the pane (at 784, 92): its filters, its first row,
// and the bottom band where the bottom bar (its lower 40 rows) and the
// upload panel (all 48) take turns; the strip above the bar is the list's
// while the bar shows.
constexpr Place kFilterAll{816, 109}, kFilterPictures{888, 109}, kFilterClips{960, 109};
constexpr Place kFirstRowName{927, 214};
constexpr Area kBand{784, 92 + 540, 1024, 92 + 588}, kPanelStrip{784, 92 + 540, 1024, 92 + 548},
    kBottomBar{784, 92 + 548, 1024, 92 + 588};
// The bar's 上传, 清空 and 打开目录; the panel's case number, 确定 and 取消.
constexpr Place kUpload{823, 660};
constexpr Area kBarButtons[] = {{790, 646, 856, 674}, {864, 646, 930, 674}, {938, 646, 1018, 674}};
constexpr Place kCaseNumberEdit{934, 645}, kUploadOk{912, 668}, kUploadCancel{986, 668};
// The snapshot's toast at the screen's lower right, once it has risen: its
// title bar and its X.
constexpr Place kToastTitle{1920 - 124, 1080 - 113}, kToastClose{1920 - 21, 1080 - 107};
// The main menu under its button: 设置, then (past a line) 关于 and 退出.
constexpr Place kMenuSettings{908, 56};
constexpr Place kMenuAbout{908, 88}, kMenuExit{908, 112};
// The settings dialog (600 x 440) and its pages' radios.
constexpr int kSettingsWidth = 600, kSettingsHeight = 440;

class WalkPicturesSettings : public WalkCase {
 protected:
  static void SetUpTestSuite() { Walk::Begin({"live_direct"}); }
  void SetUp() override {
    WalkCase::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(w().Click(kLiveTab));
    ASSERT_TRUE(w().WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= kBarPixels; }, &screen_))
        << "the live camera does not play: " << Sum(screen_.YellowPerCell()) << " pattern pixels";
  }
  // A snapshot of the playing cell, in the picture list's first row.
  void Snapshot() {
    const size_t before = Walk::FilesIn(w().Pictures(), ".jpg").size();
    w().Pause(1100);  // pictures are named by their second
    ASSERT_TRUE(w().Click(kBarSnap));
    ASSERT_TRUE(w().WaitFor([&] { return Walk::FilesIn(w().Pictures(), ".jpg").size() == before + 1; }))
        << "no picture in " << w().Pictures();
    ASSERT_TRUE(w().Click(kPictureTab));
  }
  // The name of the picture taken last.
  std::string Newest() {
    std::string newest;
    for (const fs::path& file : Walk::FilesIn(w().Pictures(), ".jpg"))
      newest = std::max(newest, file.filename().string());
    return newest;
  }
  void OpenMenu() {
    ASSERT_TRUE(w().Click(kMenuButton));
    ASSERT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return w().At(s, {930, 50}) == 0xFFFFFF; }))
        << "the main menu did not open";
  }
  int BarPixels(const ScreenCells& s, const Area& a) {
    return w().Count(s, a, [](uint32_t rgb) { return rgb == 0xE8ECF2; });
  }
  std::vector<uint32_t> Region(const ScreenCells& s, const Area& a) {
    std::vector<uint32_t> out;
    int left = 0, top = 0;
    if (!w().Origin(left, top)) return out;
    for (int y = top + a.top; y < top + a.bottom; ++y)
      for (int x = left + a.left; x < left + a.right; ++x) out.push_back(s.Pixel(x, y));
    return out;
  }
  ScreenCells screen_;
};

}  // namespace

// The picture list shows the bottom bar (上传/清空/打开目录) alone; 上传
// brings the upload panel in its place, none of the bar's buttons beside
// it, until 取消 brings the bar back.
TEST_F(WalkPicturesSettings, ThePictureListShowsOnePanelAtATime) {
  ASSERT_NO_FATAL_FAILURE(Snapshot());
  const auto barAlone = [&](const ScreenCells& s) {
    return BarPixels(s, kBottomBar) > 3000 && BarPixels(s, kPanelStrip) < 100;
  };
  ASSERT_TRUE(w().WaitScreen(barAlone, &screen_))
      << "the bottom bar does not show alone: " << BarPixels(screen_, kBottomBar) << " pixels of the bar, "
      << BarPixels(screen_, kPanelStrip) << " of the panel's colour above it";
  w().Shot("pictures_list");
  const ScreenCells bar = screen_;
  ASSERT_TRUE(w().Click(kUpload));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return BarPixels(s, kPanelStrip) > 300; }, &screen_))
      << "no upload panel after 上传: " << BarPixels(screen_, kPanelStrip) << " pixels of its colour";
  w().Shot("pictures_upload_panel");
  for (const Area& button : kBarButtons) {
    EXPECT_NE(Region(screen_, button), Region(bar, button)) << "a button of the bottom bar beside the panel at x "
                                                            << button.left;
  }
  ASSERT_TRUE(w().Click(kUploadCancel));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return barAlone(s) && Region(s, kBand) == Region(bar, kBand); }))
      << "the bottom bar did not come back after 取消";
}

// A picture uploaded under a case number typed in the upload panel reaches
// the storage server and the case tool.
TEST_F(WalkPicturesSettings, APictureIsUploadedUnderATypedCaseNumber) {
  ASSERT_NO_FATAL_FAILURE(Snapshot());
  const std::string picture = Newest();
  const size_t mark = w().JournalMark();
  ASSERT_TRUE(w().Click(kFirstRowName));
  ASSERT_TRUE(w().Click(kUpload));
  ASSERT_TRUE(w().Click(kCaseNumberEdit));
  ASSERT_TRUE(w().Type("2026001"));
  w().Pause(300);
  w().Shot("pictures_case_number");
  ASSERT_TRUE(w().Click(kUploadOk));
  EXPECT_TRUE(w().WaitFor([&] {
    const std::string j = w().JournalSince(mark);
    return j.find("storage upload file=" + picture + "\n") != npos && j.find("case=2026001") != npos;
  })) << "waited for " << picture << " under case 2026001:\n" << w().JournalSince(mark);
  w().Pause(500);
  w().Shot("pictures_uploaded");
}

// A snapshot's toast rises at the screen's lower right and its X closes it.
// (The path it names is the one the list uploads from: the upload case's
// file reaches the storage server only from a path joined with one "/".)
TEST_F(WalkPicturesSettings, TheSnapshotsToastRisesAndClosesWithItsX) {
  const auto toast = [](const ScreenCells& s) {
    const uint32_t c = s.Pixel(kToastTitle.x, kToastTitle.y);
    return (c & 0xFF) > (c >> 16 & 0xFF) + 40;
  };
  // A toast of an earlier case's snapshot closed first.
  if (toast(w().Screen())) ASSERT_TRUE(w().ClickScreen(kToastClose.x, kToastClose.y));
  ASSERT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return !toast(s); })) << "an earlier toast stays";
  ASSERT_NO_FATAL_FAILURE(Snapshot());
  ASSERT_TRUE(w().WaitScreen(toast, &screen_)) << "no toast at the screen's lower right: " << std::hex
                                               << screen_.Pixel(kToastTitle.x, kToastTitle.y);
  w().Pause(500);
  w().Shot("pictures_snapshot_toast");
  ASSERT_TRUE(w().ClickScreen(kToastClose.x, kToastClose.y));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return !toast(s); })) << "the toast stayed after its X";
}

// The list's filters: pictures, clips, all.
TEST_F(WalkPicturesSettings, TheListsFiltersShowTheirRows) {
  ASSERT_NO_FATAL_FAILURE(Snapshot());
  const Area firstRow{788, 150, 860, 200};
  const auto picture = [&](const ScreenCells& s) { return w().Count(s, firstRow, Yellow) > 20; };
  for (const Place filter : {kFilterPictures, kFilterAll}) {
    ASSERT_TRUE(w().Click(filter));
    EXPECT_TRUE(w().WaitScreen(picture)) << "no picture's thumbnail in the list at filter " << filter.x;
  }
  ASSERT_TRUE(w().Click(kFilterClips));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return !picture(s); })) << "pictures under 录像";
  w().Shot("pictures_clips_filter");
  ASSERT_TRUE(w().Click(kFilterAll));
}

// The menu's 设置: each page of the settings dialog, then 确定 closes it.
TEST_F(WalkPicturesSettings, TheSettingsDialogShowsEachPageAndClosesWithOk) {
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  w().Shot("menu_open");
  ASSERT_TRUE(w().Click(kMenuSettings));
  ASSERT_TRUE(w().WaitDialog(kSettingsWidth, kSettingsHeight)) << "no settings dialog";
  // Each page shows its own controls on the right: the panel's pixels
  // change from one page to the next.
  const Area right{InDialog(600, 440, {150, 54}).x, InDialog(600, 440, {150, 54}).y, InDialog(600, 440, {580, 370}).x,
                   InDialog(600, 440, {580, 370}).y};
  ScreenCells before = w().Screen();
  for (const int y : {62, 134, 170, 206, 98}) {
    ASSERT_TRUE(w().Click(InDialog(600, 440, {70, y})));
    EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) {
      int changed = 0;
      int left = 0, top = 0;
      w().Origin(left, top);
      for (int yy = right.top; yy < right.bottom; yy += 2)
        for (int x = right.left; x < right.right; x += 2) changed += s.Pixel(left + x, top + yy) != before.Pixel(left + x, top + yy);
      return changed > 100;
    })) << "the page at " << y << " showed nothing of its own";
    before = w().Screen();
    w().Shot("settings_page_" + std::to_string(y));
  }
  ASSERT_TRUE(w().Click(InDialog(600, 440, {445, 409})));
  EXPECT_TRUE(w().WaitDialog(kSettingsWidth, kSettingsHeight, false)) << "the dialog stayed after 确定";
}

// The menu's 关于: the about box with the program's name; its X closes it.
TEST_F(WalkPicturesSettings, TheAboutBoxOpensFromTheMenuAndClosesWithItsX) {
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  ASSERT_TRUE(w().Click(kMenuAbout));
  ASSERT_TRUE(w().WaitDialog(360, 180)) << "no about box";
  w().Shot("about");
  ASSERT_TRUE(w().Click(InDialog(360, 180, {343, 15})));
  EXPECT_TRUE(w().WaitDialog(360, 180, false)) << "the about box stayed after its X";
}

// The menu's 退出 ends the client and its worker; the link opens it again.
TEST_F(WalkPicturesSettings, TheMenusExitEndsTheClient) {
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  ASSERT_TRUE(w().Click(kMenuExit));
  EXPECT_EQ(w().Box().WaitExit(w().Client(), kLimitMs), 0) << "the client did not end after 退出";
  EXPECT_TRUE(w().WaitFor([&] { return w().Box().LeftBehind().empty(); })) << "processes left after 退出";
  ASSERT_TRUE(w().Reopen());
}
