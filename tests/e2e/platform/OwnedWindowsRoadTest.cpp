// The client's own windows over its main window and over the video, used
// as a person uses them: the settings dialog opened from the main menu
// takes a click on its OK button and a folder typed in pinyin through a
// real X input method (uim-xim on the road's X server), the PTZ panel's
// arrow turns the camera at the access gateway, and the live page's layout
// pop-up shows over playing cells and takes the click that changes the
// layout. Only the pointer and the keyboard (xdotool) drive the client;
// what counts is what the screen shows and what reaches the platform's
// stand-ins and the client's files.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "InputMethodServer.h"
#include "RoadFixture.h"
#include "TestSandbox.h"
#include "codepage/codepage.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;
constexpr int kBarPixels = 3000;
const std::string kTitle = "平台播放器";

struct Place {
  int x, y;
};
// Places in the main window (its skin form and the windows it opens there).
constexpr Place kMenuButton{895, 28};
constexpr Place kMenuSettings{908, 56};
// A place of the open menu beside its first item: white, on the window's title bar.
constexpr Place kMenuFace{930, 50};
constexpr Place kCloseButton{997, 28};
// The settings dialog, centred over the main window: its OK button, its
// picture page's button and that page's picture folder edit (white inside,
// where the other pages show their grey background).
constexpr int kOkLeft = 620, kOkTop = 518, kOkRight = 695, kOkBottom = 540;
constexpr uint32_t kOkBlue = 0x1E90FF;
constexpr Place kPicturePage{230, 181};
constexpr Place kPictureFolderEdit{560, 185};
constexpr Place kPictureFolderInside{600, 178};
// The camera list's PTZ button (on the live page) and the PTZ panel beside
// the grid: its title bar and its up arrow.
constexpr Place kCamListPtz{991, 110};
// The camera list's bar on the live page: its background left and right.
constexpr Place kCamListBarLeft{800, 95}, kCamListBarRight{950, 95};
constexpr uint32_t kCamListBar = 0xEEF1F5;
constexpr Place kPanelTitle{900, 437};
constexpr uint32_t kPanelTitleBlue = 0x0F4C81;
constexpr Place kPanelUp{852, 467};
// The live page's layout button and the pop-up it opens above it: the
// pop-up's area and its "1画面" button (the current layout's button is at
// the bottom; the pop-up is opened with four cells).
constexpr Place kLayoutButton{18, 663};
constexpr int kPopupLeft = 10, kPopupTop = 565, kPopupRight = 55, kPopupBottom = 640;
constexpr Place kOneCell{33, 576};
// With one cell, its picture's yellow bar lies here; with four, cell 1's
// picture shows a dark block there.
constexpr Place kOneCellYellow{200, 300};

bool Near(uint32_t a, uint32_t b, int tolerance = 12) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

// The pop-up's buttons: a light grey-blue face.
bool PopupFace(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r >= 225 && g >= 225 && b >= 230 && b >= r && !(r == 255 && g == 255 && b == 255);
}

bool Yellow(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) < 80; }

class e2eOwnedWindowsRoadTest : public RoadFixture {
 protected:
  void TearDown() override {
    // What a failed step left (a dialog the click did not close).
    for (pid_t pid : LeftBehind()) kill(pid, SIGKILL);
    RoadFixture::TearDown();
  }
  bool Click(const Place& p) { return ClickIn(kTitle, p.x, p.y); }
  // Moves the pointer to a place of the main window, clicking nothing.
  bool MoveTo(const Place& p) {
    int left = 0, top = 0;
    return Origin(kTitle, left, top) &&
           Xdotool({"mousemove", "--sync", std::to_string(left + p.x), std::to_string(top + p.y)});
  }
  // The colour of a place of the main window on the screen.
  uint32_t At(const ScreenCells& s, const Place& p) const {
    int left = 0, top = 0;
    return Origin(kTitle, left, top) ? s.Pixel(left + p.x, top + p.y) : 0;
  }
  // Pixels of a rectangle of the main window that pass `test`.
  int Count(const ScreenCells& s, int l, int t, int r, int b, bool (*test)(uint32_t)) const {
    int left = 0, top = 0, n = 0;
    if (!Origin(kTitle, left, top)) return 0;
    for (int y = top + t; y < top + b; ++y) {
      for (int x = left + l; x < left + r; ++x) n += test(s.Pixel(x, y)) ? 1 : 0;
    }
    return n;
  }
  int OkPixels(const ScreenCells& s) const {
    return Count(s, kOkLeft, kOkTop, kOkRight, kOkBottom, [](uint32_t rgb) { return Near(rgb, kOkBlue); });
  }
  int PopupPixels(const ScreenCells& s) const {
    return Count(s, kPopupLeft, kPopupTop, kPopupRight, kPopupBottom, PopupFace);
  }
  static bool FourPlaying(const ScreenCells& s) {
    for (int n : s.YellowPerCell()) {
      if (n < kBarPixels) return false;
    }
    return true;
  }
  // Opens the settings dialog from the main menu.
  void OpenSettings() {
    ScreenCells screen;
    ASSERT_TRUE(Click(kMenuButton));
    ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return At(s, kMenuFace) == 0xFFFFFF; }, &screen))
        << "the main menu did not open: " << std::hex << At(screen, kMenuFace);
    ASSERT_TRUE(Click(kMenuSettings));
    ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return OkPixels(s) > 1000; }, &screen))
        << "the settings dialog did not show its OK button: " << OkPixels(screen) << " of its pixels";
  }
  // Shows the settings dialog's picture page.
  void ShowPicturePage() {
    ScreenCells screen;
    ASSERT_TRUE(Click(kPicturePage));
    ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return At(s, kPictureFolderInside) == 0xFFFFFF; }, &screen))
        << "the picture page did not show its folder edit: " << std::hex << At(screen, kPictureFolderInside);
  }
  void CloseAndCheckNothingIsLeft(pid_t client) {
    EXPECT_TRUE(Click(kCloseButton));
    EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
    EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
  }
};

// The same road with the input method on the X server, found by the
// client through XMODIFIERS.
class e2eInputMethodRoadTest : public e2eOwnedWindowsRoadTest {
 protected:
  void SetUp() override {
    if (!InputMethodServer::Installed()) GTEST_SKIP() << "uim-xim with pinyin is not installed";
    e2eOwnedWindowsRoadTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(method_.Start(x_.Name())) << "the input method did not come up: " << method_.Output();
    modifiers_.emplace();
  }
  void TearDown() override {
    modifiers_.reset();
    e2eOwnedWindowsRoadTest::TearDown();
  }

  TempFolder folder_{"kavrel-im-road"};
  InputMethodServer method_{folder_.Path() / "im"};
  std::optional<InputMethodNamed> modifiers_;
};

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(e2eOwnedWindowsRoadTest, TheSettingsDialogOpenedFromTheMainMenuClosesOnAClickOnOk) {
  const pid_t client = Open("live4", "client");
  ASSERT_TRUE(WaitScreen(FourPlaying)) << box_.WorkerLog();
  ASSERT_NO_FATAL_FAILURE(OpenSettings());
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_owned_settings_open.png")));
  ScreenCells screen;

  ASSERT_TRUE(Click(Place{(kOkLeft + kOkRight) / 2, (kOkTop + kOkBottom) / 2}));
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return OkPixels(s) == 0 && FourPlaying(s); }, &screen))
      << "the dialog stayed after the click on OK: " << OkPixels(screen) << " pixels of its button";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_owned_settings_closed.png")));
  CloseAndCheckNothingIsLeft(client);
}

TEST_F(e2eOwnedWindowsRoadTest, ThePtzPanelsUpArrowTurnsTheSelectedCellsCameraAtTheGateway) {
  const pid_t client = Open("live4", "client");
  ASSERT_TRUE(WaitScreen(FourPlaying)) << box_.WorkerLog();
  // The camera list's PTZ button is on its live-page bar. Each click waits
  // for what the one before it shows, as a person does.
  ScreenCells screen;
  ASSERT_TRUE(WaitScreen(
      [&](const ScreenCells& s) {
        return Near(At(s, kCamListBarLeft), kCamListBar, 2) && Near(At(s, kCamListBarRight), kCamListBar, 2);
      },
      &screen))
      << "the camera list's bar did not show on the live page: " << std::hex << At(screen, kCamListBarLeft);
  ASSERT_TRUE(Click(kCamListPtz));
  ASSERT_TRUE(WaitScreen(
      [&](const ScreenCells& s) { return FourPlaying(s) && Near(At(s, kPanelTitle), kPanelTitleBlue, 8); }, &screen))
      << "the PTZ panel did not show over the live page: " << std::hex << At(screen, kPanelTitle) << " at its title";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_owned_ptz_panel.png")));

  // Held down, the arrow turns the camera; let go, it stops.
  int left = 0, top = 0;
  ASSERT_TRUE(Origin(kTitle, left, top));
  ASSERT_TRUE(Xdotool({"mousemove", "--sync", std::to_string(left + kPanelUp.x), std::to_string(top + kPanelUp.y),
                       "mousedown", "1"}));
  EXPECT_TRUE(box_.WaitFor(
      [&] { return platform_.Journal().find("ptz camera=cam-1 command=21 stop=0") != npos; }, kLimitMs))
      << platform_.Journal();
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  EXPECT_TRUE(box_.WaitFor(
      [&] { return platform_.Journal().find("ptz camera=cam-1 command=21 stop=1") != npos; }, kLimitMs))
      << platform_.Journal();
  CloseAndCheckNothingIsLeft(client);
}

TEST_F(e2eOwnedWindowsRoadTest, TheLayoutPopupShowsOverPlayingCellsAndItsClickGivesOneCell) {
  const pid_t client = Open("live4", "client");
  ScreenCells first;
  ASSERT_TRUE(WaitScreen(FourPlaying, &first)) << box_.WorkerLog();
  const int area = (kPopupRight - kPopupLeft) * (kPopupBottom - kPopupTop);
  ASSERT_LT(PopupPixels(first), area / 10) << "the cells' picture already looks like the pop-up";

  ASSERT_TRUE(MoveTo(kLayoutButton));
  ScreenCells shown;
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return FourPlaying(s) && PopupPixels(s) > area / 2; }, &shown))
      << "the layout pop-up did not show over the playing cells: " << PopupPixels(shown) << " of " << area
      << " pixels";
  // The cells under it play on (their clocks move) and the pop-up stays above them.
  ScreenCells screen;
  EXPECT_TRUE(WaitScreen(
      [&](const ScreenCells& s) {
        const auto changed = shown.ChangedPerCell(s);
        return FourPlaying(s) && PopupPixels(s) > area / 2 && changed[2] >= 20 && changed[3] >= 20;
      },
      &screen))
      << "while the cells played, the pop-up kept " << PopupPixels(screen) << " of " << area << " pixels";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_owned_layout_popup.png")));

  ASSERT_TRUE(Click(kOneCell));
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return Yellow(At(s, kOneCellYellow)); }, &screen))
      << "the click on the pop-up did not give one cell";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_owned_layout_one_cell.png")));
  CloseAndCheckNothingIsLeft(client);
}

// The picture folder's edit selected whole and typed over: the Latin part
// with the method off, the Chinese in pinyin; one syllable committed with
// Return, one thrown away with Escape, one committed by its candidate's
// digit. Return and Escape stay with the method (the dialog would take
// them as OK and Cancel), so the dialog stays open until Return with the
// method off accepts it and writes the folder to the settings file; opened
// again, the dialog shows the folder.
TEST_F(e2eInputMethodRoadTest, AFolderTypedInPinyinInTheSettingsDialogIsSavedInChinese) {
  const pid_t client = Open("live4", "client");
  ASSERT_TRUE(WaitScreen(FourPlaying)) << box_.WorkerLog();
  ASSERT_NO_FATAL_FAILURE(OpenSettings());
  ASSERT_NO_FATAL_FAILURE(ShowPicturePage());
  ASSERT_TRUE(Click(kPictureFolderEdit));
  // Every key goes through the method in order, so the dialog reads the
  // last Return after the text the method committed. After each key that
  // commits, the typing waits until the edit shows a change, as a person
  // looks for the committed text before typing on.
  const std::string toggle = InputMethodServer::kToggleKey;
  const auto editChanged = [](const ScreenCells& before, const ScreenCells& now) {
    for (int y = kPictureFolderEdit.y - 12; y <= kPictureFolderEdit.y + 12; ++y)
      for (int x = kPictureFolderEdit.x - 160; x <= kPictureFolderEdit.x + 160; ++x)
        if (before.Pixel(x, y) != now.Pixel(x, y)) return true;
    return false;
  };
  const struct {
    std::vector<XdoArgs> keys;
    bool commits;  // the last key commits composed text
  } steps[] = {{{xdo::Key({"ctrl+a"}), xdo::Type("/srv/", 30), xdo::Key({toggle}), xdo::Type("zhong", 30)}, false},
               {{xdo::Key({"Return"})}, true},
               {{xdo::Type("tu", 30), xdo::Key({"Escape"}), xdo::Type("guo", 30)}, false},
               {{xdo::Key({"1"})}, true},
               {{xdo::Key({toggle}), xdo::Key({"Return"})}, false}};
  for (const auto& step : steps) {
    // What the edit shows once the keys before have been drawn (the method
    // draws its composition a little later): unchanged for 300 ms.
    ScreenCells before = ScreenCells::Read(x_.Name());
    if (step.commits) {
      ScreenCells previous = before;
      auto lastChange = std::chrono::steady_clock::now();
      EXPECT_TRUE(WaitScreen(
          [&](const ScreenCells& s) {
            const auto now = std::chrono::steady_clock::now();
            if (editChanged(previous, s)) lastChange = now;
            previous = s;
            return now - lastChange >= std::chrono::milliseconds(300);
          },
          &before))
          << "the edit did not settle before the key that commits";
    }
    for (const XdoArgs& k : step.keys) ASSERT_TRUE(Xdotool(k));
    if (!step.commits) continue;
    ScreenCells now;
    EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return editChanged(before, s); }, &now))
        << "the edit showed no committed text";
  }

  const fs::path settings = box_.ProgramFolder() / "KavrelConfig.xml";
  const std::string saved = "<PicPath>" + codepage::Utf8ToGbk("/srv/中国/") + "</PicPath>";
  EXPECT_TRUE(box_.WaitFor([&] { return FileText(settings).find(saved) != npos; }, kLimitMs))
      << "waited for the folder in " << settings << ", which holds:\n"
      << FileText(settings) << "\n"
      << method_.Output();
  ScreenCells screen;
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return OkPixels(s) == 0 && FourPlaying(s); }, &screen))
      << "the dialog stayed open: " << OkPixels(screen) << " pixels of its OK button";

  ASSERT_NO_FATAL_FAILURE(OpenSettings());
  ASSERT_NO_FATAL_FAILURE(ShowPicturePage());
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_im_settings_folder.png")));
  ASSERT_TRUE(Click(Place{(kOkLeft + kOkRight) / 2, (kOkTop + kOkBottom) / 2}));
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return OkPixels(s) == 0; }, &screen));
  CloseAndCheckNothingIsLeft(client);
}
