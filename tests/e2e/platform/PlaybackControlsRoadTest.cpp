// The playback page's controls and the picture list as a person uses them,
// from the local platform's links: the layout pop-up by pointer,
// a recording download asked for on the toolbar, the cell bar's map link,
// the picture list's bottom bar against its upload panel, and the path of a
// snapshot as the case assistant gets it.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RoadFixture.h"
#include "winapi/registry.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;
const std::string kTitle = "平台播放器";
// The yellow bar of a cell's test pattern is larger than this.
constexpr int kBarPixels = 3000;

struct Place {
  int x, y;
};
// Places in the main window: the playback page's toolbar under its grid.
constexpr Place kLayoutButton{18, 536};
constexpr Place kDownloadButton{692, 536};
// The first cell's map link on its bar, the tenth button.
constexpr Place kMapLinkButton{240, 72};
// The time-range dialog's OK, the dialog centred on the window.
constexpr Place kSpanOk{527, 398};
// The first live cell's snapshot button, the picture list's first row and
// the bottom bar's upload button.
constexpr Place kCellSnapButton{17, 72};
constexpr Place kPictureListRadio{913, 73};
// The toast's title bar and X on a 1024 x 768 screen, once it has risen.
constexpr Place kToastTitle{900, 655};
constexpr Place kToastClose{1003, 661};
constexpr Place kFirstRowName{927, 214};
constexpr Place kUploadButton{823, 660};
constexpr Place kCaseNumberEdit{934, 645};
constexpr Place kUploadCancel{1002, 668};
// The picture list's bottom band, where the bottom bar and the upload
// panel take turns.
constexpr int kBandLeft = 784, kBandTop = 632, kBandRight = 1024, kBandBottom = 680;

int Sum(const std::array<int, 4>& counts) { return counts[0] + counts[1] + counts[2] + counts[3]; }

// A bar button's grey glyph.
bool Glyph(uint32_t rgb) { return (rgb >> 16 & 0xFF) >= 0xA0 && (rgb >> 8 & 0xFF) >= 0xA0 && (rgb & 0xFF) >= 0xA0; }

bool Light(uint32_t rgb) { return (rgb >> 16 & 0xFF) >= 0xD0 && (rgb >> 8 & 0xFF) >= 0xD0 && (rgb & 0xFF) >= 0xD0; }

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void RegisterCommand(const std::string& scheme, const std::string& command) {
  HKEY handle = 0;
  const std::string key = scheme + "\\shell\\open\\command";
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>(command.size() + 1));
  RegCloseKey(handle);
}

std::string BuiltProgram(const char* name) {
  return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// The light pixels' box in a part of the screen.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

class e2ePlaybackControlsRoadTest : public RoadFixture {
 protected:
  bool Click(const Place& place) { return ClickIn(kTitle, place.x, place.y); }
  bool Pause(int ms) { return box_.WaitFor([] { return false; }, ms); }
  // A built tool copied where the client finds an installed program: a
  // file whose name ends in "exe".
  std::string InstallTool(const char* name) {
    const fs::path tool = box_.Root() / "tools" / (std::string(name) + ".exe");
    fs::create_directories(tool.parent_path());
    fs::copy_file(BuiltProgram(name), tool, fs::copy_options::overwrite_existing);
    return tool.string();
  }
  // Opens a link and waits for the main window and `cells` playing cells.
  void OpenAndWaitForCells(const std::string& link, int cells) {
    client_ = Open(link, "client");
    ASSERT_TRUE(box_.WaitFor([&] { return Origin(kTitle, left_, top_); }, kLimitMs)) << "no main window";
    ScreenCells last;
    ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= cells * kBarPixels; }, &last))
        << "waited for " << cells << " playing cells: yellow " << Sum(last.YellowPerCell()) << "\n"
        << box_.WorkerLog();
  }
  void Close() {
    PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(box_.WaitExit(client_, kLimitMs), 0);
    EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
  }
  // The light pixels over the grid left of the page's "asynchronous" box:
  // the pop-up's part above the toolbar.
  Box LayoutPopup(const ScreenCells& s) const {
    Box box;
    for (int y = top_ + 380; y < top_ + 518; ++y) {
      for (int x = std::max(0, left_ - 20); x < left_ + 63; ++x) {
        if (!Light(s.Pixel(x, y))) continue;
        box.left = std::min(box.left, x - left_);
        box.right = std::max(box.right, x - left_);
        box.top = std::min(box.top, y - top_);
        box.bottom = std::max(box.bottom, y - top_);
      }
    }
    return box;
  }
  // Where the text of a band of the pop-up is dark (window rows), inside the
  // frame and face a button under the pointer gets.
  std::vector<bool> Band(const ScreenCells& s, int bandTop, int bandLeft = 6) const {
    return TextMask(s, bandLeft + 7, bandTop + 8, bandLeft + 48, bandTop + 32);
  }
  std::vector<bool> TextMask(const ScreenCells& s, int l, int t, int r, int b) const {
    std::vector<bool> out;
    for (int y = top_ + t; y < top_ + b; ++y) {
      for (int x = left_ + l; x < left_ + r; ++x) {
        const uint32_t c = s.Pixel(x, y);
        out.push_back((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF) < 3 * 0x90);
      }
    }
    return out;
  }
  static bool Alike(const std::vector<bool>& a, const std::vector<bool>& b) {
    if (a.size() != b.size()) return false;
    size_t differ = 0, dark = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      differ += a[i] != b[i] ? 1 : 0;
      dark += a[i] || b[i] ? 1 : 0;
    }
    return dark > 0 && differ * 10 <= dark;
  }
  std::vector<uint32_t> Region(const ScreenCells& s, int l, int t, int r, int b) const {
    std::vector<uint32_t> out;
    for (int y = top_ + t; y < top_ + b; ++y)
      for (int x = left_ + l; x < left_ + r; ++x) out.push_back(s.Pixel(x, y));
    return out;
  }

  pid_t client_ = -1;
  int left_ = 0, top_ = 0;
};

}  // namespace

TEST_F(e2ePlaybackControlsRoadTest, TheLayoutPopUpOpensUnderThePointerAndFollowsTheLayoutChosen) {
  ASSERT_NO_FATAL_FAILURE(OpenAndWaitForCells("playback2", 2));
  // The four windows as they play on: two screens in a row alike (a cell
  // is seen while it is drawn again after its start, too).
  ScreenCells four;
  int before = -1;
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) {
    const int yellow = Sum(s.YellowPerCell());
    const bool settled = yellow >= 2 * kBarPixels && std::abs(yellow - before) * 20 <= yellow;
    before = yellow;
    return settled;
  }, &four)) << "waited for the two cells to play on alike: yellow " << Sum(four.YellowPerCell());
  // The pointer over the layout button: the pop-up at the button's left,
  // 55 x 120, its bottom at the button's bottom; four windows, the current
  // layout, in the bottom band.
  ASSERT_TRUE(Xdotool(xdo::MoveTo(left_ + kLayoutButton.x, top_ + kLayoutButton.y)));
  ScreenCells hovered;
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return LayoutPopup(s).top <= 430; }, &hovered))
      << "the pop-up did not open over the button";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_playback_layout_hover.png")));
  // Inside its one-pixel frame.
  Box box = LayoutPopup(hovered);
  EXPECT_EQ(box.left, 7);
  EXPECT_EQ(box.Width(), 55 - 2);
  EXPECT_EQ(box.top, 429);
  const std::vector<bool> nine = Band(hovered, 468);
  ASSERT_FALSE(Alike(nine, Band(hovered, 508)));

  // "9画面": nine windows; the pop-up, still under the pointer, puts that
  // layout in its bottom band.
  ASSERT_TRUE(Xdotool(xdo::ClickAt(left_ + 33, top_ + 488)));
  ScreenCells chosen;
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) {
    return Sum(s.YellowPerCell()) * 2 < Sum(four.YellowPerCell()) && Alike(Band(s, 508), nine);
  }, &chosen)) << "waited for nine windows and the pop-up's bottom band to show them: yellow "
               << Sum(chosen.YellowPerCell()) << " of " << Sum(four.YellowPerCell());
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_playback_layout_nine.png")));

  // Away from it the pop-up goes. (The pop-up the pointer opens covers the
  // button, so a click reaches the button only before it opens; the click's
  // smaller pop-up is the page's unit test's.)
  ASSERT_TRUE(Xdotool(xdo::MoveTo(left_ + 400, top_ + 300)));
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return LayoutPopup(s).top > 500; }))
      << "the pop-up stayed with the pointer away";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_playback_layout_closed.png")));
  Close();
}

TEST_F(e2ePlaybackControlsRoadTest, ADownloadAskedForOnTheToolbarReachesTheWorkerAndItsToolsStartIsListed) {
  const fs::path record = box_.Root() / "download_tool.txt";
  setenv("KAVREL_TOOL_RECORD", record.c_str(), 1);
  // The download tool as the page and the worker find it installed.
  RegisterCommand("ZAVROSK", "\"" + InstallTool("tool_recorder") + "\" \"%1\"");
  ASSERT_NO_FATAL_FAILURE(OpenAndWaitForCells("playback2", 2));
  ASSERT_TRUE(Click(kDownloadButton));
  // The time-range dialog over the middle of the window, its OK in the
  // accent colour.
  const bool dialog = WaitScreen([&](const ScreenCells& s) {
    const uint32_t c = s.Pixel(left_ + kSpanOk.x, top_ + kSpanOk.y);
    return (c & 0xFF) > (c >> 16 & 0xFF) + 80;
  });
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_playback_download_span.png")));
  ASSERT_TRUE(dialog) << "no time-range dialog";
  ASSERT_TRUE(Click(kSpanOk));
  Pause(300);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_playback_download_ok.png")));
  // The request reaches the worker through the platform's own server (the
  // video-management kind) and the worker starts the download tool, whose
  // start the message list shows.
  EXPECT_TRUE(box_.WaitFor([&] { return box_.WorkerLog().find("PLAY_CMD_DOWNLOAD (") != npos; }, kLimitMs))
      << box_.WorkerLog();
  const std::string log = box_.WorkerLog();
  const size_t at = log.find("PLAY_CMD_DOWNLOAD (");
  if (at != npos) {
    EXPECT_NE(log.substr(at, log.find('\n', at) - at).find(" kind=0"), npos) << log.substr(at, 400);
  }
  EXPECT_TRUE(box_.WaitFor([&] { return fs::exists(record) && !Bytes(record).empty(); }, kLimitMs))
      << "the download tool did not start";
  // The message list opens in the middle of the main window (at the
  // screen's top left here) with the tool's start as its first row: a white
  // list with a row of dark text.
  ScreenCells listed;
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) {
    if (!Light(s.Pixel(500, 320)) || !Light(s.Pixel(500, 420))) return false;
    int dark = 0;
    for (int yy = 254; yy < 268; ++yy)
      for (int xx = 320; xx < 700; ++xx) dark += Light(s.Pixel(xx, yy)) ? 0 : 1;
    return dark >= 100;
  }, &listed)) << "no message list with a row";
  Pause(500);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_playback_download_listed.png")));
  unsetenv("KAVREL_TOOL_RECORD");
  Close();
}

TEST_F(e2ePlaybackControlsRoadTest, ThePictureListShowsItsBottomBarUntilUploadAsksForTheCaseNumber) {
  ASSERT_NO_FATAL_FAILURE(OpenAndWaitForCells("live_direct", 1));
  ASSERT_TRUE(Click(kPictureListRadio));
  Pause(500);
  const ScreenCells bar = ScreenCells::Read(x_.Name());
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_piclist_bottom_bar.png")));
  const auto band = [&](const ScreenCells& s) { return Region(s, kBandLeft, kBandTop, kBandRight, kBandBottom); };
  ASSERT_TRUE(Click(kUploadButton));
  ScreenCells panel;
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return band(s) != band(bar); }, &panel))
      << "the upload panel did not come";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_piclist_upload_panel.png")));
  // None of the bar's three buttons is left beside the panel.
  for (const int buttonLeft : {790, 864, 938}) {
    EXPECT_NE(Region(panel, buttonLeft, 646, buttonLeft + 66, 674), Region(bar, buttonLeft, 646, buttonLeft + 66, 674))
        << "a button of the bottom bar at x " << buttonLeft;
  }
  ASSERT_TRUE(Click(kUploadCancel));
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return band(s) == band(bar); }))
      << "the bottom bar did not come back";
  Close();
}

TEST_F(e2ePlaybackControlsRoadTest, ASnapshotsPathReachesTheCaseAssistantWithOneSeparator) {
  const fs::path pictures = box_.Root() / "pictures";
  fs::create_directories(pictures);
  std::ofstream(box_.ProgramFolder() / "KavrelConfig.xml")
      << "<KavrelConfig><SnapConfig><PicPath>" << pictures.string() << "/</PicPath><RecPath>"
      << (box_.Root() / "clips").string() << "/</RecPath></SnapConfig></KavrelConfig>";
  const fs::path runs = box_.Root() / "assistant.txt";
  setenv("PICTURES_TOOL_LOG", runs.c_str(), 1);
  RegisterCommand("Ebrolt", "\"" + InstallTool("pictures_test_tool") + "\" \"%1\"");
  ASSERT_NO_FATAL_FAILURE(OpenAndWaitForCells("live4", 4));
  ASSERT_TRUE(Click(kCellSnapButton));
  ASSERT_TRUE(box_.WaitFor([&] { return FilesIn(pictures, ".jpg").size() == 1; }, kLimitMs)) << box_.WorkerLog();
  const fs::path picture = FilesIn(pictures, ".jpg").front();
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return s.Pixel(left_ + 824, top_ + 222) != 0xFFFFFF; }))
      << "no row";
  // The toast rises at the screen's lower right, over the bottom bar, until
  // its X is clicked.
  const bool toast = WaitScreen([&](const ScreenCells& s) {
    const uint32_t c = s.Pixel(kToastTitle.x, kToastTitle.y);
    return (c & 0xFF) > (c >> 16 & 0xFF) + 40;
  });
  Pause(500);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_piclist_snapshot_toast.png")));
  ASSERT_TRUE(toast) << "no toast";
  ASSERT_TRUE(Xdotool(xdo::ClickAt(kToastClose.x, kToastClose.y)));
  Pause(500);
  ASSERT_TRUE(Click(kFirstRowName));
  ASSERT_TRUE(Click(kUploadButton));
  const bool started = box_.WaitFor([&] { return Bytes(runs).find('\n') != npos; }, kLimitMs);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_piclist_assistant.png")));
  ASSERT_TRUE(started) << "the assistant did not start\n" << box_.LogOf("client");
  const std::string args = Bytes(runs);
  EXPECT_NE(args.find(std::string("-s:") + picture.string() + '\0'), npos) << args;
  EXPECT_EQ(args.find("/\\"), npos) << args;
  unsetenv("PICTURES_TOOL_LOG");
  Close();
}

TEST_F(e2ePlaybackControlsRoadTest, TheCellBarsMapLinkReachesTheWorkerForAPlayingCell) {
  // The platform's link that names a camera with a map link, played back.
  const std::string link = platform_.Value("link.playback_map_link");
  client_ = box_.Spawn("/usr/bin/xdg-open", "client", {link});
  ASSERT_TRUE(box_.WaitFor([&] { return Origin(kTitle, left_, top_); }, kLimitMs)) << "no main window";
  ScreenCells last;
  const bool playing = WaitScreen([&](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= kBarPixels; }, &last);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_playback_map_link_playing.png")));
  // The cell bar shows the map link once the cell has its camera.
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) {
    int light = 0;
    for (int y = top_ + 64; y < top_ + 80; ++y)
      for (int x = left_ + kMapLinkButton.x - 10; x < left_ + kMapLinkButton.x + 10; ++x) light += Glyph(s.Pixel(x, y));
    return light >= 10;
  })) << "no map link on the cell's bar";
  ASSERT_TRUE(playing) << "waited for the playing cell: yellow " << Sum(last.YellowPerCell()) << "\n"
                       << box_.WorkerLog();
  ASSERT_TRUE(Click(kMapLinkButton));
  EXPECT_TRUE(box_.WaitFor([&] { return box_.WorkerLog().find("PLAY_CMD_ADD_IMPACT (40 bytes) key=100 ") != npos; },
                           kLimitMs))
      << box_.WorkerLog();
  const std::string log = box_.WorkerLog();
  const size_t at = log.find("PLAY_CMD_ADD_IMPACT (40 bytes) key=100 ");
  if (at != npos) {
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find("main=" + std::to_string(box_.MainWindow())), npos) << line;
    EXPECT_NE(line.find("code=cam-1"), npos) << line;
  }
  Close();
}
