// Video that stops is not shown as live: a platform that goes away under
// the cells, and a worker killed while it draws them, leave each cell
// saying that its stream was lost instead of keeping its last picture; a
// click on the cell bar's restart button, once the platform is back (on
// the ports of its first run), plays the camera again, and after a killed
// worker that click starts a new worker that plays it. The playback page's
// cells, drawn by the same worker, say so as well.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RoadFixture.h"

namespace {

// The yellow bar of a cell's test pattern is larger than this.
constexpr int kBarPixels = 3000;
// Left of the cell's picture no yellow bar stays.
constexpr int kNoPicture = 50;
// The anti-aliased glyphs of the reason are more pixels than this.
constexpr int kTextPixels = 40;
// How long the cells may take to show the reason once the video stopped.
constexpr int kReasonLimitMs = 5000;
const std::string kTitle = "平台播放器";
// The first cell's bar: its restart button, in the main window's skin form.
constexpr int kRestartX = 342, kRestartY = 72;

struct Rect {
  int left, top, right, bottom;
};

// The four cells' video windows in the main window of the four-cell
// layout (its skin form): two columns and two rows under their bars.
constexpr int kCellLeft = 2, kCellTop = 86, kCellWidth = 388, kCellHeight = 264, kColumnStep = 391, kRowStep = 295;
// The playback page's cells are lower: its time bar stands below them.
constexpr int kPlaybackCellBottom = 285;

// Pixels of the middle of a cell that differ from the band's most common
// colour, which is the cell's background once it paints itself: the text
// it shows there.
int TextPixels(const ScreenCells& screen, const Rect& cell) {
  const int width = cell.right - cell.left, height = cell.bottom - cell.top;
  const Rect band{cell.left + width / 8, cell.top + height / 4, cell.right - width / 8, cell.top + 3 * height / 4};
  std::map<uint32_t, int> colours;
  for (int y = band.top; y <= band.bottom; ++y) {
    for (int x = band.left; x <= band.right; ++x) ++colours[screen.Pixel(x, y)];
  }
  if (colours.empty()) return 0;
  const auto background = std::max_element(colours.begin(), colours.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
  int others = 0;
  for (const auto& [colour, count] : colours) others += colour == background->first ? 0 : count;
  return others;
}

// The test pattern's yellow in a cell.
int YellowIn(const ScreenCells& screen, const Rect& cell) {
  int count = 0;
  for (int y = cell.top; y <= cell.bottom; ++y) {
    for (int x = cell.left; x <= cell.right; ++x) {
      const uint32_t rgb = screen.Pixel(x, y);
      const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
      count += r > 200 && g > 200 && b < 80 ? 1 : 0;
    }
  }
  return count;
}

// Pixels of the cell that differ between two screens.
int Moved(const ScreenCells& before, const ScreenCells& after, const Rect& cell) {
  int count = 0;
  for (int y = cell.top; y <= cell.bottom; ++y) {
    for (int x = cell.left; x <= cell.right; ++x) count += before.Pixel(x, y) != after.Pixel(x, y) ? 1 : 0;
  }
  return count;
}

class e2eLostVideoRoadTest : public RoadFixture {
 protected:
  // Where the four cells' video windows stand on the screen.
  std::array<Rect, 4> CellPictures() const {
    int left = 0, top = 0;
    Origin(kTitle, left, top);
    std::array<Rect, 4> cells{};
    for (int i = 0; i < 4; ++i) {
      const int x = left + kCellLeft + (i % 2) * kColumnStep, y = top + kCellTop + (i / 2) * kRowStep;
      cells[i] = {x, y, x + kCellWidth - 1, y + kCellHeight - 1};
    }
    return cells;
  }

  ScreenCells FourCellsPlaying() {
    ScreenCells screen;
    const std::array<Rect, 4> cells = CellPictures();
    WaitScreen(
        [&](const ScreenCells& s) {
          return std::all_of(cells.begin(), cells.end(), [&](const Rect& r) { return YellowIn(s, r) >= kBarPixels; });
        },
        &screen);
    return screen;
  }

  // Waits until each of `cells` shows text and none of its picture; what
  // each showed last, for the message.
  bool WaitReasonShown(const std::array<Rect, 4>& cells, const std::vector<int>& which, std::string& seen) {
    return WaitScreen(
        [&](const ScreenCells& s) {
          seen.clear();
          bool all = true;
          for (int i : which) {
            const int yellow = YellowIn(s, cells[i]), text = TextPixels(s, cells[i]);
            seen += "cell " + std::to_string(i) + ": yellow " + std::to_string(yellow) + ", text " +
                    std::to_string(text) + "; ";
            all = all && yellow < kNoPicture && text >= kTextPixels;
          }
          return all;
        },
        nullptr, kReasonLimitMs);
  }

  // Waits until the first cell plays again and its picture moves.
  bool WaitFirstCellMoves(const Rect& cell) {
    ScreenCells playing;
    if (!WaitScreen([&](const ScreenCells& s) { return YellowIn(s, cell) >= kBarPixels; }, &playing)) return false;
    return WaitScreen([&](const ScreenCells& later) { return Moved(playing, later, cell) >= 20; }, nullptr, 10000);
  }

  std::string LogsOf() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(box_.Root() / "logs")) {
      const std::string name = entry.path().stem().string();
      const std::string log = box_.LogOf(name);
      text += "== " + name + "\n" + (log.size() > 4000 ? log.substr(log.size() - 4000) : log);
    }
    return text;
  }

  // Closes the client as a person does, with a click on the header's close
  // button; nothing of the sandbox is left running.
  void CloseClient(pid_t client) {
    EXPECT_TRUE(ClickIn(kTitle, 997, 28));
    EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0) << LogsOf();
    EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
  }
};

}  // namespace

TEST_F(e2eLostVideoRoadTest, ACellWhosePlatformStoppedSaysSoAndItsRestartPlaysItOnceThePlatformIsBack) {
  const pid_t client = Open("live4", "client");
  const ScreenCells playing = FourCellsPlaying();
  ASSERT_FALSE(playing.Empty());
  const std::array<Rect, 4> cells = CellPictures();
  for (int i = 0; i < 4; ++i) EXPECT_GE(YellowIn(playing, cells[i]), kBarPixels) << "cell " << i;

  // The media server goes away with the platform: the cells drop their last pictures.
  ASSERT_TRUE(platform_.Stop());
  std::string seen;
  EXPECT_TRUE(WaitReasonShown(cells, {0, 1, 2, 3}, seen)) << seen << "\n" << box_.WorkerLog();
  EXPECT_NE(box_.WorkerLog().find("stream lost"), std::string::npos) << box_.WorkerLog();
  const ScreenCells stopped = ScreenCells::Read(x_.Name());
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_lost_video_platform_stopped.png")));
  // What the cells show stands still.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const ScreenCells later = ScreenCells::Read(x_.Name());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Moved(stopped, later, cells[i]), 0) << "cell " << i;

  // Back on the ports of its first run, the restart button plays the camera again.
  ASSERT_TRUE(platform_.Restart());
  ASSERT_TRUE(ClickIn(kTitle, kRestartX, kRestartY));
  EXPECT_TRUE(WaitFirstCellMoves(cells[0])) << box_.WorkerLog();
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_lost_video_restarted.png")));
  // The other cells still say why they stopped.
  const ScreenCells after = ScreenCells::Read(x_.Name());
  for (int i = 1; i < 4; ++i) EXPECT_GE(TextPixels(after, cells[i]), kTextPixels) << "cell " << i;
  CloseClient(client);
}

TEST_F(e2eLostVideoRoadTest, AKilledWorkerLeavesEveryCellSayingSoAndTheNextPlayStartsANewWorker) {
  const pid_t client = Open("live4", "client");
  const ScreenCells playing = FourCellsPlaying();
  ASSERT_FALSE(playing.Empty());
  const std::array<Rect, 4> cells = CellPictures();
  for (int i = 0; i < 4; ++i) EXPECT_GE(YellowIn(playing, cells[i]), kBarPixels) << "cell " << i;
  ASSERT_TRUE(box_.WaitFor([&] { return box_.Workers().size() == 1; }, kLimitMs)) << box_.Workers().size();
  const std::vector<pid_t> workers = box_.Workers();

  ASSERT_EQ(kill(workers.front(), SIGKILL), 0);
  std::string seen;
  EXPECT_TRUE(WaitReasonShown(cells, {0, 1, 2, 3}, seen)) << seen;
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_lost_video_worker_killed.png")));
  EXPECT_TRUE(box_.Workers().empty()) << "no worker is started before the next command";

  // The restart button's play command starts a new worker, which plays it.
  ASSERT_TRUE(ClickIn(kTitle, kRestartX, kRestartY));
  EXPECT_TRUE(WaitFirstCellMoves(cells[0])) << box_.WorkerLog();
  const std::vector<pid_t> now = box_.Workers();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now.front(), workers.front());
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_lost_video_new_worker.png")));
  CloseClient(client);
}

// The playback page's cells are the same worker's: killed, their recordings
// leave the screen too.
TEST_F(e2eLostVideoRoadTest, AKilledWorkerTakesThePlaybackPagesPicturesOffTheScreen) {
  const pid_t client = Open("playback2", "client");
  ScreenCells playing;
  ASSERT_TRUE(WaitScreen(
      [](const ScreenCells& s) {
        const auto yellow = s.YellowPerCell();
        return yellow[0] + yellow[1] + yellow[2] + yellow[3] >= 2 * kBarPixels;
      },
      &playing))
      << box_.WorkerLog();
  ASSERT_TRUE(box_.WaitFor([&] { return box_.Workers().size() == 1; }, kLimitMs)) << box_.Workers().size();
  ASSERT_EQ(kill(box_.Workers().front(), SIGKILL), 0);
  ScreenCells last;
  EXPECT_TRUE(WaitScreen(
      [](const ScreenCells& s) {
        const auto yellow = s.YellowPerCell();
        return yellow[0] + yellow[1] + yellow[2] + yellow[3] < kNoPicture;
      },
      &last, kReasonLimitMs))
      << "yellow left: " << last.YellowPerCell()[0] << " " << last.YellowPerCell()[1];
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_lost_video_playback_worker_killed.png")));
  // The two cells that played, in the page's top row over its time bar, say why.
  int left = 0, top = 0;
  ASSERT_TRUE(Origin(kTitle, left, top));
  for (int i = 0; i < 2; ++i) {
    const Rect cell{left + kCellLeft + i * kColumnStep, top + kCellTop, left + kCellLeft + i * kColumnStep + kCellWidth - 1,
                    top + kPlaybackCellBottom};
    EXPECT_GE(TextPixels(last, cell), kTextPixels) << "cell " << i;
  }
  CloseClient(client);
}
