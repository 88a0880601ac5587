// The notices for the web page's map, on the road a person takes: the
// local platform runs, a launch link opened with xdg-open starts the client
// on an X server, a click in the client's window (a cell's grid-track
// button, a layout picked in the pop-up) makes a page write its notice, and
// the platform's WebSocket endpoint receives it as JSON (and the page's
// control the text itself).
#include <gtest/gtest.h>
#include <json/json.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "ListenerProcess.h"
#include "RoadFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;
constexpr int kBarPixels = 3000;
constexpr char kTextMark[] = "websocket text ";
// A cell's bar stands over its video; its buttons are centred this far above it.
constexpr int kBarButtonAbove = 14;
constexpr int kBarHeight = 28;

struct NOTICE {
  std::string type, context;
};

// The notices the endpoint received, in order, read from the journal.
std::vector<NOTICE> Notices(const std::string& journal) {
  std::vector<NOTICE> notices;
  for (size_t at = journal.find(kTextMark); at != std::string::npos; at = journal.find(kTextMark, at + 1)) {
    const size_t begin = at + sizeof kTextMark - 1;
    const std::string line = journal.substr(begin, journal.find('\n', begin) - begin);
    Json::Value root;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    if (!reader->parse(line.data(), line.data() + line.size(), &root, &errors) || !root["comment"].isObject()) {
      notices.push_back({"not JSON", line});
      continue;
    }
    notices.push_back({root["comment"]["commenttype"].asString(), root["comment"]["context"].asString()});
  }
  return notices;
}

const NOTICE* Find(const std::vector<NOTICE>& notices, const std::string& type) {
  for (const NOTICE& n : notices) {
    if (n.type == type) return &n;
  }
  return nullptr;
}

// The number after `key` in a notice's text ("PlayTime:1735..;").
long long NumberAfter(const std::string& context, const std::string& key) {
  const size_t at = context.find(key);
  return at == std::string::npos ? -1 : std::atoll(context.c_str() + at + key.size());
}

int YellowPixels(const ScreenCells& screen) {
  int sum = 0;
  for (int n : screen.YellowPerCell()) sum += n;
  return sum;
}

class e2eGisNoticeRoadTest : public RoadFixture {
 protected:
  void TearDown() override {
    Close();
    RoadFixture::TearDown();
  }

  // Starts the client with a launch link as a browser would, and waits
  // until it has joined the WebSocket endpoint.
  bool Launch(const std::string& url) {
    const int joined = CountOf(platform_.Journal(), "websocket client joined");
    client_ = box_.Spawn("/usr/bin/xdg-open", "client", {url});
    return box_.WaitFor([&] { return CountOf(platform_.Journal(), "websocket client joined") > joined; }, kLimitMs);
  }

  void Close() {
    if (client_ <= 0) return;
    PostMessageA(box_.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(box_.WaitExit(client_, kLimitMs), 0);
    client_ = -1;
  }

  // The client's window's top left on the screen.
  std::pair<int, int> ClientOrigin() {
    int left = -1, top = -1;
    if (!Origin("平台播放器", left, top)) left = top = -1;
    return {left, top};
  }

  // Whether the cell whose video starts at (left, top) shows the selection's
  // yellow frame: its top line runs over the cell's bar.
  bool FramedAt(int left, int top) {
    for (int y = top - kBarHeight - 4; y <= top - kBarHeight + 1; ++y) {
      const uint32_t rgb = ScreenPixel(x_.Name(), left + 260, y);
      if ((rgb >> 16) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) < 80) return true;
    }
    return false;
  }

  bool Click(int x, int y) { return Xdotool(xdo::ClickAt(x, y)); }

  // The index of the first notice of `type` at or after `from` (the
  // journal read again), npos when there is none yet.
  size_t After(size_t from, const std::string& type) {
    notices_ = Notices(platform_.Journal());
    for (size_t i = from; i < notices_.size(); ++i) {
      if (notices_[i].type == type) return i;
    }
    return npos;
  }

  // Waits for a notice of `type` at the endpoint.
  const NOTICE* WaitNotice(const std::string& type) {
    box_.WaitFor([&] { return Find(notices_ = Notices(platform_.Journal()), type) != nullptr; }, kLimitMs);
    return Find(notices_, type);
  }

  pid_t client_ = -1;
  std::vector<NOTICE> notices_;
};

}  // namespace

// A click on the grid-track button of the second cell's bar: the cell moves
// to the first place (command 30 at the worker) and its camera's notice,
// with the time it shows, reaches the endpoint as JSON and the page's
// control (the channel's listener as a second process) as it stands.
TEST_F(e2eGisNoticeRoadTest, AClickOnACellsGridTrackButtonSendsItsCameraToTheMap) {
  const struct {
    const char* link;
    int cellsPlaying;
    int buttonX;  // the grid-track button's centre from the cell's left
    const char* type;
    const char* artifact;
  } pages[] = {
      {"live4", 4, 165, "PlayRealGridTrack9", "e2e_gis_live_grid_track"},
      {"playback2", 2, 213, "PlayBackGridTrack9", "e2e_gis_playback_grid_track"},
  };
  // The page's control listening on the tool-check channel, in the sandbox.
  ListenerProcess listener;
  for (const auto& page : pages) {
    SCOPED_TRACE(page.link);
    // One client at a time: the next link would be handed to this one.
    Close();
    const int swapsBefore = CountOf(box_.WorkerLog(), "Cmd 30");
    const size_t noticesBefore = Notices(platform_.Journal()).size();
    ASSERT_TRUE(Launch(platform_.Value(std::string("link.") + page.link)));
    ScreenCells screen;
    ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return YellowPixels(s) >= page.cellsPlaying * kBarPixels; },
                           &screen))
        << box_.WorkerLog();
    const auto [left, top] = screen.VideoTopLeft()[1];
    ASSERT_GT(left, 0);
    const time_t before = std::time(nullptr);
    ASSERT_TRUE(Click(left + page.buttonX, top - kBarButtonAbove));
    const NOTICE* notice = WaitNotice(page.type);
    ASSERT_NE(notice, nullptr) << platform_.Journal();
    EXPECT_EQ(notices_.size(), noticesBefore + 1) << platform_.Journal();
    EXPECT_EQ(notice->context.rfind(std::string("Type:") + page.type + ";IndexCode:cam-2;PlayTime:", 0), 0u)
        << notice->context;
    EXPECT_EQ(notice->context.back(), ';');
    const long long shown = NumberAfter(notice->context, "PlayTime:");
    if (std::string(page.link) == "live4") {
      EXPECT_GE(shown, before);
      EXPECT_LE(shown, std::time(nullptr));
    } else {
      // The recorded time the cell was at, inside the link's span.
      const std::string link = platform_.Value("link.playback2");
      const size_t from = link.find("cam-2_") + 6;
      const long long begin = std::atoll(link.c_str() + from);
      const long long end = std::atoll(link.c_str() + link.find('_', from) + 1);
      EXPECT_GE(shown, begin);
      EXPECT_LE(shown, end);
    }
    // The same text reached the page's control through the tool-check channel.
    std::string written;
    EXPECT_TRUE(box_.WaitFor(
        [&] {
          if (listener.Ask("wait 200").rfind("text ", 0) == 0) written = listener.Received();
          return written == notice->context;
        },
        kLimitMs))
        << written;
    EXPECT_TRUE(box_.WaitFor([&] { return CountOf(box_.WorkerLog(), "Cmd 30") == swapsBefore + 1; },
                             kLimitMs));
    EXPECT_TRUE(ScreenShot(ArtifactPath(std::string(page.artifact) + ".png")));
  }
}

// A grid-track launch of the map's platform generation puts the live page in
// the grid-track layout, where highlight notices stay unsent; picking the
// four-window layout in the pop-up closes the track and highlights the
// camera of the first cell.
TEST_F(e2eGisNoticeRoadTest, LeavingTheGridTrackLayoutByClickClosesTheTrackAndHighlightsTheCells) {
  ASSERT_TRUE(Launch("qorkavrel://VersionTag:RAVUN1.0;jexloip:127.0.0.1;jexloport:" + platform_.Value("front_port") +
                     ";reqtype:PlayRealGridTrack9;camlist:cam-1;"));
  ASSERT_TRUE(box_.WaitFor([&] { return CountOf(box_.WorkerLog(), "Cmd 12") == 1; }, kLimitMs)) << box_.WorkerLog();
  const bool playing = WaitScreen([](const ScreenCells& s) { return YellowPixels(s) >= kBarPixels; });
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_gis_grid_track_layout.png")));
  ASSERT_TRUE(playing);

  // Over the layout button (hidden in this layout, its place still
  // answers) the pop-up opens above it. Its lowest button is the layout
  // the page had before (four windows, the page's first): a click on it.
  const auto [left, top] = ClientOrigin();
  ASSERT_GE(left, 0);
  const int popupX = left + 33, popupY = top + 655;
  const uint32_t under = ScreenPixel(x_.Name(), popupX, popupY);
  ASSERT_TRUE(Xdotool(xdo::MoveTo(left + 18, top + 663)));
  ASSERT_TRUE(box_.WaitFor([&] { return ScreenPixel(x_.Name(), popupX, popupY) != under; }, kLimitMs));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_gis_layout_popup.png")));
  ASSERT_TRUE(Click(popupX, popupY));

  const NOTICE* highlight = WaitNotice("HighLightList");
  ASSERT_NE(highlight, nullptr) << platform_.Journal();
  EXPECT_EQ(highlight->context, "Type:HighLightList;IndexCode:cam-1;IndexWnd:1;");
  const NOTICE* closed = Find(notices_, "ClosePlayRealGridTrack");
  ASSERT_NE(closed, nullptr) << platform_.Journal();
  EXPECT_EQ(closed->context, "Type:ClosePlayRealGridTrack;");
  // Before it only the idle cells' highlights were closed (their codes
  // empty): the start in the grid-track layout highlighted nothing.
  for (const NOTICE* n = notices_.data(); n != closed; ++n) {
    EXPECT_TRUE(n->context == "Type:ClosePlayRealHighLight;IndexCode:;" ||
                n->context == "Type:ClosePlayBackHighLight;IndexCode:;")
        << n->context;
  }
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_gis_four_windows.png")));
}

// On the map's platform generation a click on a cell highlights its camera,
// and dragging one cell onto another highlights the dragged camera, swaps
// the two (command 30) and highlights the new order.
TEST_F(e2eGisNoticeRoadTest, AClickAndADragOnTheCellsHighlightTheirCameras) {
  ASSERT_TRUE(Launch("qorkavrel://VersionTag:RAVUN1.0;jexloip:127.0.0.1;jexloport:" + platform_.Value("front_port") +
                     ";reqtype:PlayReal;wndcount:4;camlist:cam-1,cam-2;"));
  // Two cells of the top row play side by side.
  std::array<std::pair<int, int>, 4> corners;
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) {
    corners = s.VideoTopLeft();
    return YellowPixels(s) >= 2 * kBarPixels && corners[0].second == corners[1].second &&
           corners[1].first - corners[0].first > 300;
  })) << box_.WorkerLog();
  const auto [left0, top0] = corners[0];
  const auto [left1, top1] = corners[1];
  const size_t before = Notices(platform_.Journal()).size();

  // A click on the second cell. (Notices of the launch may still come in
  // after `before`: each answer is looked for from there on.)
  ASSERT_TRUE(Click(left1 + 100, top1 + 100));
  ASSERT_TRUE(box_.WaitFor([&] { return FramedAt(left1, top1); }, kLimitMs));
  size_t clicked = npos;
  ASSERT_TRUE(box_.WaitFor([&] { return (clicked = After(before, "HighLightPoint")) != npos; }, kLimitMs))
      << platform_.Journal();
  EXPECT_EQ(notices_[clicked].context, "Type:HighLightPoint;IndexCode:cam-2;IndexWnd:2;");

  // The first cell dragged onto the second: pressed (the frame moves to it
  // once the page has taken the press), moved, let go.
  ASSERT_TRUE(Xdotool(xdo::Then(xdo::MoveTo(left0 + 100, top0 + 100), xdo::Down())));
  ASSERT_TRUE(box_.WaitFor([&] { return FramedAt(left0, top0); }, kLimitMs));
  ASSERT_TRUE(Xdotool(xdo::Then(xdo::MoveTo(left1 + 100, top1 + 100), xdo::Up())));
  size_t dragged = npos, listed = npos;
  ASSERT_TRUE(box_.WaitFor(
      [&] {
        dragged = After(clicked + 1, "HighLightPoint");
        listed = dragged == npos ? npos : After(dragged + 1, "HighLightList");
        return listed != npos;
      },
      kLimitMs))
      << platform_.Journal();
  EXPECT_EQ(notices_[dragged].context, "Type:HighLightPoint;IndexCode:cam-1;IndexWnd:1;");
  EXPECT_EQ(notices_[listed].context, "Type:HighLightList;IndexCode:cam-2;IndexWnd:1;IndexCode:cam-1;IndexWnd:2;");
  EXPECT_TRUE(box_.WaitFor([&] { return CountOf(box_.WorkerLog(), "Cmd 30") == 1; }, kLimitMs));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_gis_dragged.png")));
}
