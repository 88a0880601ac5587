// The debug tool program on a private X server, driven only by xdotool: a
// right click beside its buttons opens the system menu, whose Move and Size
// move and size the window with the arrow keys where no window manager
// runs, and hand the move to the manager where one runs.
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
  }
  void TearDown() override { unsetenv("DISPLAY"); }

  void StartTool() {
    const auto tool = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Brisquel";
    tool_ = box_.Spawn(tool, "Brisquel", {});
    ASSERT_TRUE(box_.WaitFor([&] { return ToolGeometry(x_.Name(), &start_); }, kLimitMs))
        << "the debug tool's window was not mapped";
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
    ASSERT_TRUE(Xdotool(xdo::ClickAt(mx, my, "3")));
    ASSERT_TRUE(box_.WaitFor([&] { return ScreenPixel(x_.Name(), px, py) != under; }, kLimitMs))
        << "the system menu did not show";
    keys.push_back("Return");
    ASSERT_TRUE(Xdotool(xdo::Key(keys, 100)));
    if (!toolStays) return;
    ASSERT_TRUE(box_.WaitFor([&] { return ScreenPixel(x_.Name(), px, py) == under; }, kLimitMs))
        << "the system menu did not close";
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
  StartTool();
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
  StartTool();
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

}  // namespace
