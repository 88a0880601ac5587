// The debug tool program on a private X server, driven only by xdotool: a
// right click beside its buttons opens the system menu, whose Move and Size
// move and size the window with the arrow keys where no window manager
// runs, and hand the move to the manager where one runs; the thumb of its
// message list drags the rows into view.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "KavrelSandbox.h"
#include "Screenshots.h"
#include "WindowManagerStandIn.h"
#include "XdoTool.h"

// The window tests' X server (Xlib comes last).
#include "XServer.h"

namespace {

constexpr int kLimitMs = 20000;

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Geometry&) const = default;
};

bool ToolGeometry(const std::string& display, Geometry* g) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  bool found = false;
  if (Window win = FindMapped(dpy, "Brisquel")) {
    XWindowAttributes a{};
    Window child = 0;
    found = XGetWindowAttributes(dpy, win, &a) &&
            XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &g->x, &g->y, &child);
    g->w = a.width;
    g->h = a.height;
  }
  XCloseDisplay(dpy);
  return found;
}

unsigned long ToolWindow(const std::string& display) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return 0;
  Window win = FindMapped(dpy, "Brisquel");
  XCloseDisplay(dpy);
  return win;
}

class DebugToolRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Installed() || !XdotoolInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(x_.Start());
    setenv("DISPLAY", x_.Name().c_str(), 1);
    // The tool connects once, at its first paint: the server answers first.
    ASSERT_TRUE(box_.WaitFor(
        [&] {
          Display* dpy = XOpenDisplay(x_.Name().c_str());
          if (dpy != nullptr) XCloseDisplay(dpy);
          return dpy != nullptr;
        },
        kLimitMs))
        << "the X server took no connection";
  }
  void TearDown() override { unsetenv("DISPLAY"); }

  void StartTool() {
    const auto tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Brisquel";
    tool_ = box_.Spawn(tool, "Brisquel", {});
    // Mapped, and showing its face: the list's rows are white.
    ASSERT_TRUE(box_.WaitFor([&] { return ToolGeometry(x_.Name(), &start_); }, 2 * kLimitMs))
        << "the debug tool's window was not mapped; the tool " << (KavrelSandbox::IsAlive(tool_) ? "runs" : "ended");
    ASSERT_TRUE(box_.WaitFor([&] { return ScreenPixel(x_.Name(), start_.x + 400, start_.y + 200) == 0xFFFFFF; },
                             kLimitMs))
        << "the debug tool's window showed no list";
  }

  // Opens the system menu with a right click beside the buttons and takes
  // the entry the keys lead to: the menu shows, then closes (with the
  // window, when the entry closes the tool).
  void Choose(std::vector<std::string> keys, bool toolStays = true) {
    // Right of the last button no control lies; each opening a little
    // further along, for xdotool waits for a pointer to arrive.
    const int mx = start_.x + 700 + 7 * (opened_++ % 10), my = start_.y + 12;
    const int px = mx + 40, py = my + 40;  // inside the menu once it shows
    const uint32_t under = ScreenPixel(x_.Name(), px, py);
    // A click the tool did not take (a drag let go just before may still
    // hold the pointer) is made again, as a person clicks again when no
    // menu opens.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
      ASSERT_TRUE(Xdotool(xdo::ClickAt(mx, my, "3")));
      shown = box_.WaitFor([&] { return ScreenPixel(x_.Name(), px, py) != under; }, kLimitMs / 3);
    }
    ASSERT_TRUE(shown) << "the system menu did not show after three clicks";
    keys.push_back("Return");
    ASSERT_TRUE(Xdotool(xdo::Key(keys, 100)));
    if (!toolStays) return;
    const bool closed = box_.WaitFor([&] { return ScreenPixel(x_.Name(), px, py) == under; }, kLimitMs);
    if (!closed) ScreenShot(ArtifactPath("e2e_debug_tool_menu_left_open.png"));
    ASSERT_TRUE(closed) << "the system menu did not close: " << std::hex << ScreenPixel(x_.Name(), px, py)
                        << " where " << under << " was";
  }

  XServer x_;
  KavrelSandbox box_;
  pid_t tool_ = -1;
  Geometry start_;
  int opened_ = 0;
};

// The entries: Restore, Move, Size, Minimise, Maximise, Close, About.
const std::vector<std::string> kMove{"Home", "Down"}, kSize{"Home", "Down", "Down"}, kClose{"End", "Up"};

TEST_F(DebugToolRoad, MoveAndSizeFromTheSystemMenuGoByTheArrowKeysWithoutAWindowManager) {
  ASSERT_NO_FATAL_FAILURE(StartTool());
  struct Case {
    const char* what;
    std::vector<std::string> entry;
    std::vector<std::string> keys;
    Geometry by;  // how the window changes, 8 pixels a key
    const char* shot;
  } cases[] = {
      {"moved three right and one down", kMove, {"Right", "Right", "Right", "Down", "Return"}, {24, 8, 0, 0},
       "e2e_debug_tool_moved.png"},
      {"moved, then put back by Esc", kMove, {"Left", "Up", "Escape"}, {0, 0, 0, 0}, nullptr},
      {"sized two wider and two taller", kSize, {"Right", "Right", "Down", "Down", "Return"}, {0, 0, 16, 16},
       "e2e_debug_tool_sized.png"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ToolGeometry(x_.Name(), &start_));
    Choose(c.entry);
    ASSERT_TRUE(Xdotool(xdo::Key(c.keys, 100)));
    const Geometry want{start_.x + c.by.x, start_.y + c.by.y, start_.w + c.by.w, start_.h + c.by.h};
    Geometry seen;
    EXPECT_TRUE(box_.WaitFor([&] { return ToolGeometry(x_.Name(), &seen) && seen == want; }, kLimitMs))
        << c.what << ": waited for " << want.x << "," << want.y << " " << want.w << "x" << want.h << ", saw "
        << seen.x << "," << seen.y << " " << seen.w << "x" << seen.h;
    if (c.shot) EXPECT_TRUE(ScreenShot(ArtifactPath(c.shot)));
  }
  // The form follows the size: its face reaches the new bottom-right corner.
  Geometry now;
  ASSERT_TRUE(ToolGeometry(x_.Name(), &now));
  EXPECT_NE(ScreenPixel(x_.Name(), now.x + now.w - 3, now.y + now.h - 3), 0u) << "the new corner stayed black";
  // The tool still answers its menu: closing through it ends the program.
  Choose(kClose, false);
  EXPECT_EQ(box_.WaitExit(tool_, kLimitMs), 0);
}

TEST_F(DebugToolRoad, MoveAndSizeFromTheSystemMenuReachAWindowManagerAsMoveResizeRequests) {
  WindowManagerStandIn manager;
  ASSERT_TRUE(manager.Start(x_.Name()));
  ASSERT_NO_FATAL_FAILURE(StartTool());
  const unsigned long win = ToolWindow(x_.Name());
  struct Case {
    std::vector<std::string> entry;
    long direction;  // keyboard move 10, keyboard size 9
  } cases[] = {{kMove, 10}, {kSize, 9}};
  size_t n = 0;
  for (const Case& c : cases) {
    Choose(c.entry);
    ASSERT_TRUE(manager.WaitForRequests(n + 1, std::chrono::milliseconds(kLimitMs)))
        << "no request reached the window manager for direction " << c.direction;
    const WindowManagerStandIn::MoveResize r = manager.Requests()[n++];
    EXPECT_EQ(r.window, win);
    EXPECT_EQ(r.direction, c.direction);
    EXPECT_EQ(r.source, 1);
  }
  // The manager has the move; the layer moved nothing itself.
  Geometry now;
  ASSERT_TRUE(ToolGeometry(x_.Name(), &now));
  EXPECT_TRUE(now == start_);
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_debug_tool_managed.png")));
  Choose(kClose, false);
  EXPECT_EQ(box_.WaitExit(tool_, kLimitMs), 0);
}

// Each press of "开始调试" without a client adds a row; with more rows than
// fit, the list's thumb drags them into view, the pointer held below the
// window included, and stays where it was let go.
TEST_F(DebugToolRoad, TheMessageListsThumbDragsTheRowsIntoView) {
  ASSERT_NO_FATAL_FAILURE(StartTool());
  // The list stands at y 30 of the 800 x 560 window: a 22-pixel header over
  // a 349-pixel track of rows, 17 in view; the thumb, 8 pixels wide at the
  // right edge, is as long as the part of the rows in view.
  const int trackTop = start_.y + 30 + 22, track = 349;
  const int stripX = start_.x + 796;
  constexpr uint32_t kThumb = 0xB4BBC4;
  ASSERT_TRUE(Xdotool(xdo::Then(xdo::MoveTo(start_.x + 37, start_.y + 11), xdo::Click("1", 40, 60))));
  ASSERT_TRUE(box_.WaitFor([&] { return ScreenPixel(x_.Name(), stripX, trackTop + 3) == kThumb; }, kLimitMs))
      << "no thumb at the top of the track after the rows were added";
  int thumbLength = 0;
  {
    const ScreenImage screen = ReadScreen(x_.Name());
    while (thumbLength < track && screen.At(stripX, trackTop + thumbLength) == kThumb) ++thumbLength;
  }
  const int travel = track - thumbLength;
  ASSERT_GT(travel, 20) << "too few rows for the thumb to travel: it is " << thumbLength << " long";
  const auto firstRow = [&] {
    const ScreenImage screen = ReadScreen(x_.Name());
    std::vector<uint32_t> cells;
    for (int y = trackTop; y < trackTop + 20; ++y) {
      for (int x = start_.x; x < start_.x + 300; ++x) cells.push_back(screen.At(x, y));
    }
    return cells;
  };
  const std::vector<uint32_t> newest = firstRow();

  const auto thumbAt = [&](int y) { return ScreenPixel(x_.Name(), stripX, y) == kThumb; };
  // Pressed and moved half way, as a person starts a drag, then held far
  // below and to the side of the window.
  const int grab = trackTop + thumbLength / 2;
  ASSERT_TRUE(Xdotool(xdo::Then(xdo::MoveTo(stripX, grab), xdo::Down(), xdo::MoveTo(stripX, grab + travel / 2))));
  EXPECT_TRUE(box_.WaitFor([&] { return !thumbAt(trackTop + 2); }, kLimitMs)) << "the thumb did not start to move";
  ASSERT_TRUE(Xdotool(xdo::MoveTo(stripX + 100, start_.y + start_.h + 100)));
  EXPECT_TRUE(box_.WaitFor([&] { return thumbAt(trackTop + track - 2) && !thumbAt(trackTop + 2); }, kLimitMs))
      << "the thumb did not follow the pointer below the window (" << thumbLength << " long)";
  ASSERT_TRUE(Xdotool(xdo::Up()));
  EXPECT_TRUE(box_.WaitFor([&] { return firstRow() != newest; }, kLimitMs)) << "the rows in view did not change";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_debug_tool_list_dragged.png")));

  // Dragged back above the window, the newest rows show again.
  const int bottomMiddle = trackTop + travel + thumbLength / 2;
  ASSERT_TRUE(Xdotool(xdo::Then(xdo::MoveTo(stripX, bottomMiddle), xdo::Down(),
                                xdo::MoveTo(stripX, bottomMiddle - travel / 2))));
  EXPECT_TRUE(box_.WaitFor([&] { return !thumbAt(trackTop + track - 2); }, kLimitMs))
      << "the thumb did not start back up";
  ASSERT_TRUE(Xdotool(xdo::Then(xdo::MoveTo(stripX - 200, start_.y + 5), xdo::Up())));
  EXPECT_TRUE(box_.WaitFor([&] { return firstRow() == newest && thumbAt(trackTop + 2); }, kLimitMs))
      << "the newest rows did not come back";
  Choose(kClose, false);
  EXPECT_EQ(box_.WaitExit(tool_, kLimitMs), 0);
}

}  // namespace
