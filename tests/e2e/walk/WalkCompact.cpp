// The operator's walk over the compact player: the platform's compact link
// opens it as a process of its own, playing its camera live; its toolbar's
// pause, full screen and Esc, its menu's switch to the playback half, and
// its edge resized by a drag and the player moved by a drag of its picture.
#include <string>

#include "WalkSupport.h"

using namespace walk;

namespace {

constexpr size_t npos = std::string::npos;
// The player's window shows no title on the screen (500 x 375).
constexpr char kPlayer[] = "";
constexpr int kWidth = 500, kHeight = 375;
// Its toolbar along the bottom: play/pause at the left, then at the right
// end the aspect check, full screen and the menu.
constexpr Place kPause{14, 360}, kFullScreen{452, 360}, kMenu{484, 360}, kMenuSwitch{420, 340};
// The playback time's dialog's 确定, over the player.
constexpr Place kTimeOk{265, 253};
// The toolbar's colour.
constexpr uint32_t kToolBar = 0x2A2F36;

// The player's window on the screen: it has no frame, and the screen
// around it is black.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
};
Box PlayerBox(const ScreenCells& s) {
  constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
  Box b;
  const int midY = kScreenHeight / 2, midX = kScreenWidth / 2;
  while (b.left < midX && s.Pixel(b.left, midY) == 0) ++b.left;
  b.right = kScreenWidth;
  while (b.right > midX && s.Pixel(b.right - 1, midY) == 0) --b.right;
  while (b.top < midY && s.Pixel(b.left + 10, b.top) == 0) ++b.top;
  b.bottom = kScreenHeight;
  while (b.bottom > midY && s.Pixel(b.left + 10, b.bottom - 1) == 0) --b.bottom;
  return b;
}
// How far from the cell bar's right edge its rightmost button is drawn:
// the bar's ground ends there.
int RightButtonGap(const ScreenCells& s, const Box& b) {
  for (int x = b.right - 1; x > b.left; --x) {
    for (int y = b.top + 6; y < b.top + 28 - 6; ++y) {
      if (!Near(s.Pixel(x, y), kToolBar, 6)) return b.right - 1 - x;
    }
  }
  return b.Width();
}

class WalkCompact : public WalkCase {
 protected:
  static void SetUpTestSuite() { Walk::Begin({"compact", "1920x1080x24", kPlayer}); }
  void SetUp() override {
    WalkCase::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(w().WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= kBarPixels; }, &screen_))
        << "the compact player does not play: " << Sum(screen_.YellowPerCell()) << " pattern pixels";
  }
  bool Moves(int limitMs) {
    const ScreenCells first = w().Screen();
    return w().WaitScreen([&](const ScreenCells& s) { return first.ChangedInPicture(s) >= 20; }, nullptr, limitMs);
  }
  ScreenCells screen_;
};

}  // namespace

// The player plays its camera live: the picture moves.
TEST_F(WalkCompact, ThePlayerPlaysItsCameraLive) {
  EXPECT_TRUE(Moves(kLimitMs)) << "the live picture does not move";
  w().Shot("compact_live");
}

// The toolbar's full screen: the picture covers the screen; Esc brings the
// player back at its size.
TEST_F(WalkCompact, FullScreenAndEsc) {
  const int window = Sum(screen_.YellowPerCell());
  ASSERT_TRUE(w().Click(kFullScreen));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return Sum(s.YellowPerCell()) > window * 3; }, &screen_))
      << "the picture did not grow over the screen: " << Sum(screen_.YellowPerCell()) << ", " << window
      << " in the window";
  w().Shot("compact_full_screen");
  ASSERT_TRUE(w().Key({"Escape"}));
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return Sum(s.YellowPerCell()) < window * 3 / 2; }))
      << "Esc did not bring the player back";
  // Its toolbar as before: the full screen check unlit, the menu button drawn.
  const auto lit = [&](const ScreenCells& s) {
    return w().Count(s, {kFullScreen.x - 12, kFullScreen.y - 12, kFullScreen.x + 12, kFullScreen.y + 12},
                     [](uint32_t rgb) { return (rgb & 0xFF) > 0xC0 && (rgb >> 16) < 0x60; });
  };
  const auto menu = [&](const ScreenCells& s) {
    return w().Count(s, {kMenu.x - 12, kMenu.y - 12, kMenu.x + 12, kMenu.y + 12},
                     [](uint32_t rgb) { return Near(rgb, 0xFFFFFF, 0x40); });
  };
  EXPECT_TRUE(w().WaitScreen([&](const ScreenCells& s) { return lit(s) == 0 && menu(s) > 20; }, &screen_))
      << "after Esc the full screen check has " << lit(screen_) << " lit pixels and the menu button " << menu(screen_)
      << " drawn";
  w().Shot("compact_after_full_screen");
}

// The toolbar's left button stops the picture; again, it moves on.
TEST_F(WalkCompact, ThePauseHoldsThePictureAndPlaysOn) {
  ASSERT_TRUE(w().Click(kPause));
  w().Pause(1000);
  // Held: the picture's area (above the toolbar) shows the same a while later.
  int left = 0, top = 0;
  ASSERT_TRUE(w().Origin(left, top)) << "the player's window is not on the screen";
  const auto changed = [&](const ScreenCells& a, const ScreenCells& b) {
    int count = 0;
    for (int y = top + 30; y < top + kHeight - 30; ++y)
      for (int x = left; x < left + kWidth; ++x) count += a.Pixel(x, y) != b.Pixel(x, y);
    return count;
  };
  const ScreenCells held = w().Screen();
  w().Pause(1500);
  EXPECT_LT(changed(held, w().Screen()), 20) << "the picture moves after the pause";
  w().Shot("compact_paused");
  const size_t worker = w().WorkerMark();
  ASSERT_TRUE(w().Click(kPause));
  // The picture comes back first; only a shown picture can be seen moving.
  ScreenCells back;
  ASSERT_TRUE(w().WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= kBarPixels; }, &back))
      << "no picture after the button again: " << Sum(back.YellowPerCell()) << " pattern pixels\n"
      << w().WorkerSince(worker);
  EXPECT_TRUE(Moves(kLimitMs)) << "the live picture does not move on after the button again\n"
                               << w().WorkerSince(worker);
  w().Shot("compact_played_on");
}

// An edge dragged wider: the cell bar's buttons follow the new right edge,
// the toolbar spans the new width, and the picture is drawn again over it.
TEST_F(WalkCompact, TheBarsFollowAResizedEdge) {
  const int wider = 120;
  const Box before = PlayerBox(w().Screen());
  ASSERT_EQ(before.Width(), kWidth) << "the player is not at its size";
  ASSERT_LT(RightButtonGap(w().Screen(), before), 60) << "the bar's buttons stand off its right edge";
  // (A press that lands while the window still settles moves nothing: a
  // person drags again.)
  const auto wide = [&](const ScreenCells& now) { return PlayerBox(now).Width() == kWidth + wider; };
  ScreenCells s;
  for (int tries = 0; tries < 4; ++tries) {
    ASSERT_TRUE(w().Drag({kWidth - 1, kHeight / 2 + 10 * tries}, {kWidth - 1 + wider, kHeight / 2 + 10 * tries}));
    if (w().WaitScreen(wide, &s, 5000)) break;
  }
  ASSERT_TRUE(w().WaitScreen(wide, &s))
      << "the player is " << PlayerBox(s).Width() << " wide after a drag to " << kWidth + wider;
  const Box after = PlayerBox(s);
  EXPECT_TRUE(w().WaitScreen(
      [&](const ScreenCells& now) {
        return RightButtonGap(now, after) < 60 && Near(now.Pixel(after.right - 2, after.bottom - 15), kToolBar, 6) &&
               Yellow(now.Pixel(after.left + after.Width() * 9 / 40, after.top + 100));
      },
      &s))
      << "after the resize the bar's rightmost button is " << RightButtonGap(s, after)
      << " pixels off its right edge, the toolbar's end is " << std::hex
      << s.Pixel(after.right - 2, after.bottom - 15) << ", the stretched picture's yellow bar "
      << s.Pixel(after.left + after.Width() * 9 / 40, after.top + 100);
  w().Shot("compact_resized");
  // The edge back where it was, for the cases after.
  const auto back = [&](const ScreenCells& now) { return PlayerBox(now).Width() == kWidth; };
  for (int tries = 0; tries < 4; ++tries) {
    ASSERT_TRUE(w().Drag({kWidth - 1 + wider, kHeight / 2 + 10 * tries}, {kWidth - 1, kHeight / 2 + 10 * tries}));
    if (w().WaitScreen(back, &s, 5000)) break;
  }
  EXPECT_TRUE(w().WaitScreen(back, &s)) << "the player is " << PlayerBox(s).Width() << " wide after the drag back";
}

// The picture dragged carries the player with it, by as far as the
// pointer went from where the button went down; dragged back, it stands
// where it stood.
TEST_F(WalkCompact, ADragOfThePictureMovesThePlayer) {
  const Box before = PlayerBox(w().Screen());
  ASSERT_EQ(before.Width(), kWidth) << "the player is not at its size";
  constexpr int kRight = 200, kDown = 120;
  constexpr Place kGrip{kWidth / 2, kHeight / 2};
  const auto standsAt = [](const Box& b, int left, int top) {
    return b.left == left && b.top == top && b.Width() == kWidth;
  };
  // A drag by (dx, dy) from the picture's middle; a press that lands while
  // the window still settles moves nothing, and a person drags again.
  const auto dragBy = [&](const Box& from, int dx, int dy, ScreenCells& s) {
    for (int tries = 0; tries < 4; ++tries) {
      if (!w().Drag(kGrip, {kGrip.x + dx, kGrip.y + dy})) return false;
      if (w().WaitScreen([&](const ScreenCells& now) { return standsAt(PlayerBox(now), from.left + dx, from.top + dy); },
                         &s, 5000))
        return true;
      if (!standsAt(PlayerBox(s), from.left, from.top)) return false;
    }
    return false;
  };
  ScreenCells s;
  EXPECT_TRUE(dragBy(before, kRight, kDown, s))
      << "the player stands at " << PlayerBox(s).left << "," << PlayerBox(s).top << " after a drag of its picture from "
      << before.left << "," << before.top << " by " << kRight << "," << kDown;
  w().Shot("compact_moved");
  const Box moved = PlayerBox(s);
  EXPECT_TRUE(Yellow(s.Pixel(moved.left + kWidth * 9 / 40, moved.top + 100))) << "no picture in the moved player";
  EXPECT_TRUE(dragBy(moved, before.left - moved.left, before.top - moved.top, s))
      << "the player stands at " << PlayerBox(s).left << "," << PlayerBox(s).top << " after the drag back to "
      << before.left << "," << before.top;
}

// The menu's 预览/回放切换 brings the playback half: its time dialog's 确定
// asks the platform for the camera's recording, which plays. (Last: the
// player stays on its playback half.)
TEST_F(WalkCompact, TheMenusSwitchBringsThePlaybackHalf) {
  const size_t mark = w().JournalMark();
  const Box box = PlayerBox(w().Screen());
  ASSERT_EQ(box.Width(), kWidth) << "the player is not at its size";
  ASSERT_TRUE(w().Click(kMenu));
  // The menu opens at the button: white rows over the dark screen.
  const bool opened = w().WaitScreen([&](const ScreenCells& s) {
    return w().Count(s, {kMenu.x - 120, kMenu.y - 80, kMenu.x + 20, kMenu.y}, [](uint32_t rgb) { return rgb == 0xFFFFFF; }) >
           1500;
  });
  w().Shot("compact_menu");
  ASSERT_TRUE(opened) << "the menu button opens no menu (after full screen and Esc)";
  // The menu opens above its button; its second row is the switch.
  ASSERT_TRUE(w().Click(kMenuSwitch));
  // The playback time's dialog over the player: its 确定.
  w().Pause(1000);
  w().Shot("compact_playback_time");
  ASSERT_TRUE(w().Click(kTimeOk));
  const bool played = w().WaitFor([&] { return w().JournalSince(mark).find("recording PLAY ") != npos; });
  // (The shot shows the recorded picture once it came.)
  const bool shown =
      played && w().WaitScreen([](const ScreenCells& s) { return Sum(s.YellowPerCell()) >= kBarPixels; });
  w().Shot("compact_playback_half");
  ASSERT_TRUE(played) << "the recording was not asked for:\n" << w().JournalSince(mark);
  EXPECT_TRUE(shown) << "no recorded picture in the playback half";
}
