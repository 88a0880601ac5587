// The road a person takes: the local platform runs, a launch link opened
// with xdg-open starts the client through its URL handler on an X server,
// the client logs in to the platform, its worker plays the cameras into the
// cells of its own window, later links are handed to it, and closing it
// ends it with its workers.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RoadFixture.h"
#include "StandInWindow.h"
#include "core/DebugMsgInfo.h"
#include "core/MainUIMessages.h"
#include "live/CPTZWnd.h"
#include "solvind32/Solvind32.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;
// The yellow bar of a cell's test pattern is larger than this.
constexpr int kBarPixels = 3000;

// A time as the recordings server reads it in a play URL.
std::string Utc(time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

int Sum(const std::array<int, 4>& counts) { return counts[0] + counts[1] + counts[2] + counts[3]; }

bool AtLeast(const std::array<int, 4>& counts, int least) {
  for (int n : counts) {
    if (n < least) return false;
  }
  return true;
}

std::string Counts(const std::array<int, 4>& counts) {
  return std::to_string(counts[0]) + " " + std::to_string(counts[1]) + " " + std::to_string(counts[2]) + " " +
         std::to_string(counts[3]);
}

// The last lines of a log.
std::string Tail(const std::string& log, size_t lines = 25) {
  size_t at = log.size();
  while (lines-- > 0 && at != npos && at > 0) at = log.rfind('\n', at - 1);
  return at == npos ? log : log.substr(at);
}

class e2ePlatformRoadTest : public RoadFixture {
 protected:
  // Waits until the four cells show the test pattern; the screen then. The
  // top row alone, its bars cut in halves, is not four cells.
  ScreenCells FourCellsPlaying() {
    ScreenCells screen;
    WaitScreen([](const ScreenCells& s) { return s.QuartersApart() && AtLeast(s.YellowPerCell(), kBarPixels); },
               &screen);
    return screen;
  }

  // Clicks the client's main window at (x, y) of its form as a person does.
  void ClickInClient(int x, int y) { ASSERT_TRUE(ClickIn("平台播放器", x, y)); }
  // Closes the client as a person does: a click on the header's close
  // button, at its place in the skin form.
  void CloseByClick() { ClickInClient(997, 28); }

  // The client's picture and clip folders.
  fs::path WriteSnapFolders() {
    const fs::path pictures = box_.Root() / "pictures";
    fs::create_directories(pictures);
    std::ofstream(box_.ProgramFolder() / "KavrelConfig.xml")
        << "<KavrelConfig><SnapConfig><PicPath>" << pictures.string() << "/</PicPath><RecPath>"
        << (box_.Root() / "clips").string() << "/</RecPath></SnapConfig></KavrelConfig>";
    return pictures;
  }
};

}  // namespace

TEST_F(e2ePlatformRoadTest, FourLiveCellsMoveInTheClientsWindowUntilItIsClosed) {
  const pid_t client = Open("live4", "client");
  const ScreenCells first = FourCellsPlaying();
  ASSERT_TRUE(AtLeast(first.YellowPerCell(), kBarPixels)) << box_.WorkerLog();
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_live4_1.png")));
  // Each cell's clock moves on.
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& later) { return AtLeast(first.ChangedPerCell(later), 20); }, nullptr,
                         10000));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_live4_2.png")));
  EXPECT_TRUE(box_.WaitFor([&] { return CountOf(box_.WorkerLog(), "Cmd 12") == 4; }, kLimitMs));
  EXPECT_TRUE(box_.WaitFor([&] { return platform_.Journal().find("websocket client joined") != npos; }, kLimitMs));
  ASSERT_FALSE(box_.Workers().empty());

  CloseByClick();
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}

// Any process of the user can reach the client's windows. The messages its
// windows read pointers from, filled with garbage, reach none of them: the
// client goes on drawing and answers a person's clicks.
TEST_F(e2ePlatformRoadTest, PointerMessagesFromAnotherProcessLeaveTheClientDrawingAndAnsweringClicks) {
  const pid_t client = Open("live4", "client");
  const ScreenCells playing = FourCellsPlaying();
  ASSERT_TRUE(playing.QuartersApart() && AtLeast(playing.YellowPerCell(), kBarPixels))
      << "yellow per cell " << Counts(playing.YellowPerCell()) << "\n" << box_.WorkerLog();
  const HWND main = box_.MainWindow();
  // The live page names itself as the result window of each start.
  const std::string log = box_.WorkerLog();
  const size_t start = log.find("Cmd 12 ");
  const size_t result = log.find(" result=", start);
  ASSERT_TRUE(start != npos && result != npos) << log;
  const auto page = static_cast<HWND>(std::stoul(log.substr(result + 8)));
  const HWND ptz = FindWindowA(nullptr, "CPTZWnd");
  ASSERT_TRUE(main != 0 && IsWindow(page) && ptz != 0) << "main " << main << " page " << page << " ptz " << ptz;

  constexpr WPARAM kGarbage = 0x41414141;
  const struct {
    HWND hwnd;
    std::vector<UINT> messages;
  } targets[] = {
      {main,
       {WM_OPEN_LOCAL_FILE, WM_RECORD_DOWNLOAD, WM_PLAY_CAMERA, WM_CELL_SELECT_CAMERA, WM_WEBSOCKET_SEND,
        WM_SKIN_LIST_NOTIFY}},
      {page,
       {WM_PTZ_COMMAND, WM_PTZ_CRUISE_QUERY, WM_PTZ_CRUISE_SET, WM_PTZ_PANEL_STATE, WM_PTZ_CRUISE_EDIT, WM_PTZ_REVERT,
        WM_SKIN_LIST_NOTIFY}},
      {ptz, {WM_PTZ_MOVED, WM_SKIN_LIST_NOTIFY}},
  };
  for (const auto& target : targets) {
    for (UINT msg : target.messages) EXPECT_TRUE(PostMessageA(target.hwnd, msg, kGarbage, kGarbage)) << msg;
  }
  // Posts of one process arrive in order: once the debug tool's capture
  // switch, posted last, reaches the worker, the client took all of them.
  StandInWindow tool(DEBUG_TOOL_CAPTION);
  SendMessageA(main, WM_TOOL_DEBUG, tool.Wnd(), 0);
  EXPECT_TRUE(PostMessageA(main, WM_TOOL_CAPTURE, 0, 1));
  // The worker now sends its records to the stand-in tool window of this
  // process: the waits take them, or the worker's cells would wait for
  // this thread.
  const auto pumpingWait = [](const std::function<bool()>& done, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
      MSG msg;
      while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      usleep(20 * 1000);
    }
  };
  ASSERT_TRUE(pumpingWait([&] { return CountOf(box_.WorkerLog(), "Cmd 25") == 1; }, kLimitMs))
      << "the capture switch did not reach the worker; client running: " << KavrelSandbox::IsAlive(client);

  // The cells go on moving on the screen.
  const ScreenCells after = ScreenCells::Read(x_.Name());
  ScreenCells last;
  EXPECT_TRUE(pumpingWait(
      [&] {
        last = ScreenCells::Read(x_.Name());
        return AtLeast(after.ChangedPerCell(last), 20);
      },
      10000))
      << "the cells' clocks did not move on: changed per cell " << Counts(after.ChangedPerCell(last))
      << ", yellow per cell then " << Counts(after.YellowPerCell()) << " and now " << Counts(last.YellowPerCell())
      << "; workers running: " << box_.Workers().size() << ", platform running: " << KavrelSandbox::IsAlive(platform_.Pid())
      << ", client running: " << KavrelSandbox::IsAlive(client) << "; the worker log ends:\n"
      << Tail(box_.WorkerLog()) << "\nthe client log ends:\n" << Tail(box_.LogOf("client"));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_foreign_messages.png")));
  // A click on the playback tab takes the live cells off the screen, and the
  // close button ends the client.
  ClickInClient(460, 28);
  ScreenCells switched;
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        switched = ScreenCells::Read(x_.Name());
        return Sum(switched.YellowPerCell()) < kBarPixels;
      },
      kLimitMs))
      << "yellow left: " << Sum(switched.YellowPerCell());
  CloseByClick();
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}

TEST_F(e2ePlatformRoadTest, LaterLinksAreHandedToTheRunningClient) {
  const fs::path pictures = WriteSnapFolders();
  const pid_t client = Open("live4", "client");
  ASSERT_TRUE(AtLeast(FourCellsPlaying().YellowPerCell(), kBarPixels)) << box_.WorkerLog();

  // Each later link starts a client that hands its request over and ends;
  // the running client carries it out.
  const auto pictureTaken = [&] {
    for (const auto& entry : fs::directory_iterator(pictures)) {
      if (entry.path().extension() != ".jpg") continue;
      return RunTool("identify -format '%m %w %h' '" + entry.path().string() + "'") == "JPEG 640 360";
    }
    return false;
  };
  const struct {
    const char* link;
    std::function<bool()> done;
  } links[] = {
      {"snapshot", pictureTaken},
      // The first cell's camera turns at the access gateway, then stops.
      {"ptz_up",
       [&] {
         return CountOf(box_.LogOf("client"), "reqtype:ptzcontrol;ptzcmd:21;ptzaction:0") == 1 &&
                platform_.Journal().find("ptz camera=cam-1 command=21 stop=0 speed=5") != npos;
       }},
      {"ptz_stop", [&] { return platform_.Journal().find("ptz camera=cam-1 command=21 stop=1") != npos; }},
  };
  for (const auto& l : links) {
    const pid_t later = Open(l.link, l.link);
    EXPECT_EQ(box_.WaitExit(later, kLimitMs), 0) << l.link;
    EXPECT_NE(box_.LogOf(l.link).find("SendReq cmdline"), npos) << l.link;
    EXPECT_EQ(box_.LogOf(l.link).find("OnCreate Begin"), npos) << l.link;
    EXPECT_TRUE(box_.WaitFor(l.done, kLimitMs)) << l.link << "\n" << platform_.Journal();
  }
  // One client served them all.
  EXPECT_EQ(CountOf(box_.LogOf("client"), "OnCreate Begin"), 1);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_handed_over.png")));
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}

TEST_F(e2ePlatformRoadTest, APlaybackLinkPlaysTheRecordingsOfTheAskedTimeInTheClientsWindow) {
  // "...;camlist:cam-1_<begin>_<end>,cam-2_<begin>_<end>;"
  const std::string link = platform_.Value("link.playback2");
  const size_t first = link.find("cam-1_") + 6;
  const time_t begin = static_cast<time_t>(std::stoll(link.substr(first, link.find('_', first) - first)));
  const auto opened = std::chrono::steady_clock::now();
  const pid_t client = Open("playback2", "client");
  // Both cameras are asked for from the link's begin on.
  EXPECT_TRUE(box_.WaitFor(
      [&] { return CountOf(platform_.Journal(), "starttime=" + Utc(begin) + "&endtime=") >= 2; }, kLimitMs))
      << platform_.Journal() << box_.WorkerLog();
  // Two cells draw the recorded pattern, and it moves on.
  EXPECT_TRUE(WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= 2 * kBarPixels; }));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_playback.png")));
  // The clocks drawn in the two cells: first read at the time asked for,
  // then running on.
  std::vector<std::optional<int64_t>> first_clocks;
  const auto twoClocks = [](const std::vector<std::optional<int64_t>>& clocks) {
    return clocks.size() == 2 && clocks[0] && clocks[1];
  };
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) {
    first_clocks = s.ClockPerCell();
    return twoClocks(first_clocks);
  }));
  // A recording plays at its own pace from the moment it was asked for: it
  // cannot have run on further than the time since the link was opened (and
  // a second the drawn clock rounds to).
  const auto sinceOpened =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened).count();
  for (const auto& clock : first_clocks) {
    if (!clock) continue;
    EXPECT_GE(*clock, begin * 1000ll);
    EXPECT_LT(*clock, begin * 1000ll + sinceOpened + 1000)
        << "shown " << *clock - begin * 1000ll << " ms after the begin, " << sinceOpened << " ms after the link";
  }
  std::vector<std::optional<int64_t>> later_clocks;
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) {
    later_clocks = s.ClockPerCell();
    return twoClocks(first_clocks) && twoClocks(later_clocks) && *later_clocks[0] >= *first_clocks[0] + 1000 &&
           *later_clocks[1] >= *first_clocks[1] + 1000;
  }));
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}

// The top-level windows the display shows, with their place on the screen.
std::vector<std::array<int, 5>> MappedWindows(const std::string& display) {
  std::vector<std::array<int, 5>> out;  // window, left, top, width, height
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return out;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable) {
        out.push_back({static_cast<int>(children[i]), a.x, a.y, a.width, a.height});
      }
    }
  }
  if (children) XFree(children);
  XCloseDisplay(dpy);
  return out;
}

bool YellowPixel(unsigned long rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) < 80; }

TEST_F(e2ePlatformRoadTest, ASnapshotClickedOnAPlayingCellLandsInThePictureListAndTheWorkArchive) {
  const fs::path pictures = WriteSnapFolders();
  // The work archive beside the program, filing into a local folder.
  fs::create_symlink(fs::read_symlink("/proc/self/exe").parent_path() / "libElmscar.so",
                     box_.ProgramFolder() / "libElmscar.so");
  const fs::path archive = box_.Root() / "archive";
  fs::create_directories(box_.Root() / "elmscar");
  std::ofstream(box_.Root() / "elmscar/default.loc") << "type=1\nid=-1\npath=" << archive.string() << "\n";
  setenv("ELMSCAR_ROOT", (box_.Root() / "elmscar").c_str(), 1);
  const pid_t client = Open("live4", "client");
  unsetenv("ELMSCAR_ROOT");
  ASSERT_TRUE(AtLeast(FourCellsPlaying().YellowPerCell(), kBarPixels)) << box_.WorkerLog();
  const auto before = MappedWindows(x_.Name());

  // The snapshot button, first on the bar of the first cell.
  ClickInClient(17, 72);
  fs::path shot;
  ASSERT_TRUE(box_.WaitFor(
      [&] {
        for (const auto& entry : fs::directory_iterator(pictures)) {
          if (entry.path().extension() == ".jpg") shot = entry.path();
        }
        return !shot.empty() && RunTool("identify -format '%m %w %h' '" + shot.string() + "'") == "JPEG 640 360";
      },
      kLimitMs))
      << box_.LogOf("client");
  // Filed in the work archive with its label descriptor.
  const fs::path copy = archive / shot.filename();
  ASSERT_TRUE(box_.WaitFor([&] { return fs::exists(copy) && fs::exists(copy.string() + ".xml"); }, kLimitMs));
  EXPECT_EQ(fs::file_size(copy), fs::file_size(shot));
  std::ifstream in(copy.string() + ".xml");
  const std::string label((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(label.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << label;
  EXPECT_NE(label.find("<resourceHappenPlace>Camera</resourceHappenPlace>"), npos) << label;

  // The toast slides up at the bottom right of the screen the display has
  // (1024 x 768): a window that was not there, whole on the screen.
  const auto isToast = [&](const std::array<int, 5>& w) {
    for (const auto& b : before) {
      if (b[0] == w[0]) return false;
    }
    const int right = w[1] + w[3], bottom = w[2] + w[4];
    return w[1] >= 0 && w[2] >= 0 && right <= 1024 && bottom <= 768 && right > 1024 - 20 && bottom > 768 - 20 &&
           w[3] < 400;
  };
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        for (const auto& w : MappedWindows(x_.Name())) {
          if (isToast(w)) return true;
        }
        return false;
      },
      kLimitMs));
  // The picture list's row shows the picture's thumbnail: the pattern's yellow bar.
  Display* dpy = XOpenDisplay(x_.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  const Window main = FindMapped(dpy, "平台播放器");
  ASSERT_NE(main, 0u);
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        int yellow = 0;
        for (int x = 788; x < 862; x += 2) yellow += YellowPixel(PixelAt(dpy, main, x, 205)) ? 1 : 0;
        return yellow >= 3;
      },
      kLimitMs));
  XCloseDisplay(dpy);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_live_snapshot.png")));
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}

// Three quick clicks on one cell's snapshot button, within about a second:
// three pictures, none overwriting another, each a row of the picture list
// with its thumbnail.
TEST_F(e2ePlatformRoadTest, QuickSnapshotsOfOneCellKeepEveryPicture) {
  const fs::path pictures = WriteSnapFolders();
  const pid_t client = Open("live4", "client");
  ASSERT_TRUE(AtLeast(FourCellsPlaying().YellowPerCell(), kBarPixels)) << box_.WorkerLog();
  // Three pixels apart, so that no two clicks make a double click.
  for (const int x : {14, 17, 20}) ClickInClient(x, 72);
  constexpr size_t kShots = 3;
  std::vector<fs::path> shots;
  const auto takeStock = [&] {
    shots.clear();
    for (const auto& entry : fs::directory_iterator(pictures)) {
      if (entry.path().extension() == ".jpg" &&
          RunTool("identify -format '%m %w %h' '" + entry.path().string() + "'") == "JPEG 640 360")
        shots.push_back(entry.path());
    }
    return shots.size() >= kShots;
  };
  EXPECT_TRUE(box_.WaitFor(takeStock, kLimitMs))
      << "waited for " << kShots << " pictures, saw " << shots.size() << "\n" << box_.LogOf("client");
  EXPECT_EQ(shots.size(), kShots);
  // The list's rows, 64 pixels apart under the camera's group: one
  // thumbnail (the pattern's yellow bar) per picture, and no row more.
  Display* dpy = XOpenDisplay(x_.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  const Window main = FindMapped(dpy, "平台播放器");
  ASSERT_NE(main, 0u);
  const auto thumbnailAt = [&](int row) {
    int yellow = 0;
    for (int x = 788; x < 862; x += 2) yellow += YellowPixel(PixelAt(dpy, main, x, 205 + 64 * row)) ? 1 : 0;
    return yellow >= 3;
  };
  EXPECT_TRUE(box_.WaitFor([&] { return thumbnailAt(0) && thumbnailAt(1) && thumbnailAt(2); }, kLimitMs))
      << "rows with a thumbnail: " << thumbnailAt(0) << thumbnailAt(1) << thumbnailAt(2);
  EXPECT_FALSE(thumbnailAt(3)) << "a fourth row";
  XCloseDisplay(dpy);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_quick_snapshots.png")));
  PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
