// The live page's controls as a person reaches them with the pointer over
// playing cells: the layout pop-up of the toolbar's layout button, in the
// window and in full screen, each of its layouts picked by a click; the
// notice of a clip refused for a camera that may only be watched live,
// which holds the main window until its OK button is clicked; the message
// list, off the window's head, closed by its X.
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "RoadFixture.h"

namespace {

constexpr char kTitle[] = "平台播放器";
constexpr int kBarPixels = 3000;
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

struct Place {
  int x, y;
};
// The main window's close button and the live page (784 x 624 at 0, 56 of
// the window) with its toolbar along its bottom.
constexpr Place kCloseButton{997, 28};
constexpr int kPageTop = 56, kPageHeight = 624;
constexpr int kToolBarHeight = 32;
// In the toolbar: the layout button and the full-screen box.
constexpr int kLayoutButtonX = 18;
constexpr int kFullScreenX = 584;

// The layouts of the pop-up, by key.
enum Layout { kOne = 0, kFour = 1, kNine = 2 };
const char* Name(int layout) { return layout == kOne ? "1画面" : layout == kFour ? "4画面" : "9画面"; }

bool Near(uint32_t a, uint32_t b, int tolerance = 12) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

bool Yellow(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) < 80; }

// The pop-up's buttons: a light grey-blue face.
bool PopupFace(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r >= 225 && g >= 225 && b >= 230 && b >= r && !(r == 255 && g == 255 && b == 255);
}

int Sum(const std::array<int, 4>& counts) { return counts[0] + counts[1] + counts[2] + counts[3]; }

class e2eLivePageControlsRoadTest : public RoadFixture {
 protected:
  void TearDown() override {
    unsetenv("KAVREL_LAUNCH_KEY_FILE");
    RoadFixture::TearDown();
  }
  // The page's area on the screen: in the window, or the whole screen.
  struct PageArea {
    int left, top, bottom;
  };
  PageArea Page() const { return full_ ? PageArea{0, 0, kScreenHeight} : PageArea{left_, top_ + kPageTop, top_ + kPageTop + kPageHeight}; }
  Place LayoutButton() const { return Place{Page().left + kLayoutButtonX, Page().bottom - kToolBarHeight / 2}; }
  // The pop-up stands on the toolbar's bottom edge above the layout button,
  // 120 high, with a button every 40 pixels: the layout shown at the
  // bottom, the two others above it by key.
  Place PopupButton(int layout) const {
    std::vector<int> order;
    for (int key : {kOne, kFour, kNine}) {
      if (key != layout_) order.push_back(key);
    }
    order.push_back(layout_);
    int row = 0;
    while (order[row] != layout) ++row;
    return Place{Page().left + 33, Page().bottom - 4 - 120 + 20 + 40 * row};
  }
  int PopupPixels(const ScreenCells& s) const {
    const Place b = LayoutButton();
    int n = 0;
    for (int y = Page().bottom - 4 - 116; y < Page().bottom - 40; ++y) {
      for (int x = b.x - 8; x < b.x + 38; ++x) n += PopupFace(s.Pixel(x, y)) ? 1 : 0;
    }
    return n;
  }
  static constexpr int kPopupArea = 46 * 76;
  // The length of the first yellow run (of 10 pixels or more: the
  // selected cell's yellow frame is a thin line) along row y of the page.
  int YellowRun(const ScreenCells& s, int y) const {
    for (int x = Page().left; x < Page().left + 400; ++x) {
      int run = 0;
      while (Yellow(s.Pixel(x + run, y))) ++run;
      if (run >= 10) return run;
      x += run;
    }
    return 0;
  }
  // The layout the grid shows, from the yellow bar of the top left cell's
  // picture: its width follows the cell's width. The rows pass below the
  // clock of one big cell and through the bar of a small one.
  int LayoutShown(const ScreenCells& s) const {
    // In full screen the page takes the screen: lengths grow with it.
    const double wide = full_ ? kScreenWidth / 784.0 : 1.0, high = full_ ? kScreenHeight / 624.0 : 1.0;
    if (YellowRun(s, Page().top + static_cast<int>(170 * high)) > 85 * wide) return kOne;
    const double run = YellowRun(s, Page().top + static_cast<int>(90 * high)) / wide;
    if (run >= 45 && run <= 70) return kFour;
    if (run >= 25 && run < 45) return kNine;
    return -1;
  }
  // Moves the pointer over the layout button as a hand does, from a cell
  // down onto it, and waits for the pop-up.
  void HoverLayoutButton(const char* png) {
    const Place b = LayoutButton();
    for (int step = 8; step >= 0; --step) {
      ASSERT_TRUE(Xdotool(xdo::MoveTo(b.x + 3 * step, b.y - 25 * step)));
    }
    ScreenCells last;
    EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return PopupPixels(s) > kPopupArea / 2; }, &last))
        << "no layout pop-up over the playing cells" << (full_ ? " in full screen" : "") << ": "
        << PopupPixels(last) << " of " << kPopupArea << " pixels of its face";
    EXPECT_TRUE(ScreenShot(ArtifactPath(png)));
  }
  // Picks `layout` in the open pop-up and waits until the grid shows it and
  // the pop-up has gone.
  void Pick(int layout, const char* png) {
    const Place b = PopupButton(layout);
    ASSERT_TRUE(Xdotool(xdo::Then(xdo::MoveTo(b.x, b.y - 2), xdo::MoveTo(b.x, b.y), xdo::Click())));
    ScreenCells last;
    EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return LayoutShown(s) == layout; }, &last))
        << "a click on " << Name(layout) << " left the layout " << LayoutShown(last);
    layout_ = layout;
    // The pointer leaves for the cells: the pop-up goes.
    ASSERT_TRUE(Xdotool(xdo::MoveTo(Page().left + 300, Page().top + 200)));
    EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return PopupPixels(s) < kPopupArea / 10; }, &last))
        << "the pop-up stayed after the pointer left it: " << PopupPixels(last);
    EXPECT_TRUE(ScreenShot(ArtifactPath(png)));
  }
  void OpenFourCameras() {
    client_ = Open("live4", "client");
    ASSERT_TRUE(WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= 4 * kBarPixels; }))
        << box_.WorkerLog();
    ASSERT_TRUE(Origin(kTitle, left_, top_)) << "no client window";
    ASSERT_EQ(LayoutShown(ScreenCells::Read(x_.Name())), kFour);
  }
  void CloseByClick() {
    ASSERT_TRUE(ClickIn(kTitle, kCloseButton.x, kCloseButton.y));
    EXPECT_EQ(box_.WaitExit(client_, kLimitMs), 0);
    EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
  }

  // Pixels of the notice box's blue OK button over the grid (nothing else
  // there is of that blue).
  int OkPixels(const ScreenCells& s) const {
    int n = 0;
    for (int y = top_ + 90; y < top_ + 640; y += 2) {
      for (int x = left_; x < left_ + 780; x += 2) n += Near(s.Pixel(x, y), kOkBlue) ? 1 : 0;
    }
    return n;
  }
  static constexpr uint32_t kOkBlue = 0x1E90FF;
  // The OK button's 80 x 30, read every other pixel each way.
  static constexpr int kOkPixels = 40 * 15;

  pid_t client_ = -1;
  int left_ = 0, top_ = 0;
  bool full_ = false;
  int layout_ = kFour;
};

}  // namespace

// Over four playing cells the pointer on the layout button opens the
// pop-up, and each of its layouts is picked by a click: one cell, nine,
// four again; then the same in full screen, left with Esc.
TEST_F(e2eLivePageControlsRoadTest, EachLayoutOfThePopUpIsPickedOverPlayingCellsInTheWindowAndInFullScreen) {
  ASSERT_NO_FATAL_FAILURE(OpenFourCameras());
  const struct {
    int layout;
    const char* popup;
    const char* picked;
  } window[] = {{kOne, "e2e_live_layout_popup_four.png", "e2e_live_layout_one.png"},
                {kNine, "e2e_live_layout_popup_one.png", "e2e_live_layout_nine.png"},
                {kFour, "e2e_live_layout_popup_nine.png", "e2e_live_layout_four.png"}};
  for (const auto& step : window) {
    ASSERT_NO_FATAL_FAILURE(HoverLayoutButton(step.popup));
    ASSERT_NO_FATAL_FAILURE(Pick(step.layout, step.picked));
  }

  ASSERT_TRUE(ClickIn(kTitle, kFullScreenX, kPageTop + kPageHeight - kToolBarHeight / 2));
  full_ = true;
  ScreenCells last;
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return LayoutShown(s) == kFour && Sum(s.YellowPerCell()) >= 4 * kBarPixels && s.Pixel(900, 740) != 0; }, &last))
      << "the four cells did not cover the screen";
  const struct {
    int layout;
    const char* popup;
    const char* picked;
  } full[] = {{kNine, "e2e_live_full_layout_popup_four.png", "e2e_live_full_layout_nine.png"},
              {kOne, "e2e_live_full_layout_popup_nine.png", "e2e_live_full_layout_one.png"},
              {kFour, "e2e_live_full_layout_popup_one.png", "e2e_live_full_layout_four.png"}};
  for (const auto& step : full) {
    ASSERT_NO_FATAL_FAILURE(HoverLayoutButton(step.popup));
    ASSERT_NO_FATAL_FAILURE(Pick(step.layout, step.picked));
  }
  ASSERT_TRUE(Xdotool(xdo::Key({"Escape"})));
  full_ = false;
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return s.Pixel(left_ + kCloseButton.x, top_ + kCloseButton.y) != s.Pixel(left_ + 300, top_ + 300) && LayoutShown(s) == kFour && s.Pixel(900, 740) == 0; }, &last))
      << "Esc did not bring the window back";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_live_layout_after_full_screen.png")));
  CloseByClick();
}

// A camera that may only be watched live: the toolbar's record button shows
// the notice that its clip is refused. While the notice is up the main
// window takes no click: a second click on the record button brings no
// second notice and a click on the playback tab leaves the live page. The
// notice's OK button closes it, and no other notice is left under it.
TEST_F(e2eLivePageControlsRoadTest, ARefusedClipsNoticeHoldsTheMainWindowUntilItsOkIsClicked) {
  // The web-form link's password is encrypted for the platform's launch key.
  setenv("KAVREL_LAUNCH_KEY_FILE", platform_.Value("launch_key_file").c_str(), 1);
  client_ = Open("sso_form_live_only", "client");
  ASSERT_TRUE(box_.WaitFor([&] { return Origin(kTitle, left_, top_); }, kLimitMs)) << "no client window";
  // The yellow bars of both pictures of the top row.
  const auto bothPlay = [&](const ScreenCells& s) {
    return Yellow(s.Pixel(left_ + 85, top_ + 200)) && Yellow(s.Pixel(left_ + 393 + 85, top_ + 200));
  };
  const bool playing = WaitScreen(bothPlay);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_live_clip_live_only.png")));
  ASSERT_TRUE(playing) << box_.LogOf("client") << box_.WorkerLog();
  // The live-only camera plays in the second cell: a click selects it.
  ASSERT_TRUE(ClickIn(kTitle, 590, 220));
  ASSERT_EQ(OkPixels(ScreenCells::Read(x_.Name())), 0) << "something blue like the notice's button already shows";
  constexpr Place kRecord{128, kPageTop + kPageHeight - kToolBarHeight / 2};
  ASSERT_TRUE(ClickIn(kTitle, kRecord.x, kRecord.y));
  ScreenCells last;
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return OkPixels(s) >= kOkPixels / 2; }, &last))
      << "no notice after the record button: " << OkPixels(last) << " pixels of its OK button\n"
      << box_.LogOf("client");
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_live_clip_refused.png")));
  // The record button and the playback tab under the notice take nothing.
  ASSERT_TRUE(ClickIn(kTitle, kRecord.x + 3, kRecord.y));
  ASSERT_TRUE(ClickIn(kTitle, 460, 28));
  // Where the notice's OK button is: the middle of its blue pixels.
  int sumX = 0, sumY = 0, n = 0;
  last = ScreenCells::Read(x_.Name());
  for (int y = top_ + 90; y < top_ + 640; ++y) {
    for (int x = left_; x < left_ + 780; ++x) {
      if (!Near(last.Pixel(x, y), kOkBlue)) continue;
      sumX += x, sumY += y, ++n;
    }
  }
  ASSERT_GT(n, 0);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_live_clip_refused_clicked_under.png")));
  ASSERT_TRUE(Xdotool(xdo::ClickAt(sumX / n, sumY / n)));
  // Gone, with no second notice under it, for as long as a notice takes to
  // come (the first came within the wait above).
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return OkPixels(s) == 0; }, &last))
      << "the notice stayed after a click on its OK button: " << OkPixels(last);
  const auto since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - since < std::chrono::seconds(2)) {
    last = ScreenCells::Read(x_.Name());
    ASSERT_EQ(OkPixels(last), 0) << "a second notice was under the first";
  }
  // Still the live page, both cells playing.
  EXPECT_TRUE(bothPlay(last)) << "the click on the playback tab went through";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_live_clip_refused_closed.png")));
  const std::string log = box_.LogOf("client");
  EXPECT_EQ(CountOf(log, "预览监控点cam-live开始截取录像"), 0) << log;
  CloseByClick();
}

// A recording analysed without the analysis tool installed: the message
// list (消息) comes up in the middle of the main window with the text, the
// window's logo, title and page tabs left in sight, and its X closes it.
TEST_F(e2eLivePageControlsRoadTest, TheMessageListComesUpOffTheWindowsHeadAndItsXClosesIt) {
  client_ = Open("playback2", "client");
  ASSERT_TRUE(box_.WaitFor([&] { return Origin(kTitle, left_, top_); }, kLimitMs)) << "no client window";
  ScreenCells before;
  ASSERT_TRUE(WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= 2 * kBarPixels; }, &before))
      << box_.WorkerLog();
  // The list's title bar (420 wide, centred on the 1024 x 680 window) has
  // the colour of the window's own.
  const uint32_t title = before.Pixel(left_ + 600, top_ + 45);
  const auto listTitle = [&](const ScreenCells& s) {
    int n = 0;
    for (int x = left_ + 310; x < left_ + 700; ++x) n += s.Pixel(x, top_ + 680 / 2 - 150 + 8) == title ? 1 : 0;
    return n;
  };
  ASSERT_LT(listTitle(before), 100) << "the grid already shows the title's colour there";
  // The analysis button of the playback page's toolbar.
  ASSERT_TRUE(ClickIn(kTitle, 718, kPageTop + 462 + 18));
  ScreenCells shown;
  ASSERT_TRUE(WaitScreen([&](const ScreenCells& s) { return listTitle(s) > 350; }, &shown))
      << "no message list in the middle of the window: " << listTitle(shown) << " pixels of its title bar\n"
      << box_.LogOf("client");
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_message_list.png")));
  // The window's head is as it was: logo, title and the page tabs.
  int changed = 0;
  for (int y = top_; y < top_ + kPageTop; ++y) {
    for (int x = left_; x < left_ + 600; ++x) changed += before.Pixel(x, y) != shown.Pixel(x, y) ? 1 : 0;
  }
  EXPECT_EQ(changed, 0) << "the message list covers the window's head";
  // The X at the right of its title bar.
  ASSERT_TRUE(Xdotool(xdo::ClickAt(left_ + (1024 - 420) / 2 + 403, top_ + 680 / 2 - 150 + 15)));
  ScreenCells closed;
  EXPECT_TRUE(WaitScreen([&](const ScreenCells& s) { return listTitle(s) < 100; }, &closed))
      << "the message list stayed after a click on its X: " << listTitle(closed);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_message_list_closed.png")));
  CloseByClick();
}
