// Move and Size of a window's system menu on a real X server: handed to the
// window manager as _NET_WM_MOVERESIZE where one runs (a stand-in manager,
// a second client of the server, receives it), carried out by the layer
// itself with the arrow keys and the pointer where none runs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "WindowManagerStandIn.h"

#include "Screenshots.h"
#include "XdoTool.h"

// Xlib's macros (None, Bool, Status) come after everything they could clash with.
#include "XServer.h"

namespace {

constexpr RECT kPlace{200, 150, 520, 390};

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
};

bool ServerGeometry(Display* dpy, const std::string& title, Geometry* g) {
  Window win = FindMapped(dpy, title);
  XWindowAttributes a{};
  if (win == 0 || !XGetWindowAttributes(dpy, win, &a)) return false;
  Window child = 0;
  XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &g->x, &g->y, &child);
  g->w = a.width;
  g->h = a.height;
  return true;
}

class X11MoveSize : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Installed() || !XdotoolInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(server_.Start());
    display_ = std::make_unique<DisplayNamed>(server_.Name());
    XInitThreads();
    dpy_ = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(dpy_, nullptr);
  }
  void TearDown() override {
    if (hwnd_ != 0) DestroyWindow(hwnd_);
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
  }
  // A captioned window with a system menu, mapped and with the focus.
  void Open(const std::string& title) {
    title_ = title;
    hwnd_ = MakeWindow(&plain_, title.c_str(), WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, kPlace);
    ASSERT_NE(hwnd_, 0u);
    SetActiveWindow(hwnd_);
    SetFocus(hwnd_);
    ASSERT_TRUE(PumpUntil([&] { return FindMapped(dpy_, title_) != 0; })) << "the window was not mapped";
  }
  bool WaitGeometry(const Geometry& want, Geometry* seen) {
    return PumpUntil([&] {
      return ServerGeometry(dpy_, title_, seen) && seen->x == want.x && seen->y == want.y && seen->w == want.w &&
             seen->h == want.h;
    });
  }

  XServer server_;
  std::unique_ptr<DisplayNamed> display_;
  Display* dpy_ = nullptr;
  // A window of one colour, to be seen where it went.
  Handler plain_ = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
    PaintSolid(hwnd, RGB(40, 110, 70));
    return 0;
  };
  HWND hwnd_ = 0;
  std::string title_;
};

TEST_F(X11MoveSize, WithAWindowManagerMoveAndSizeAreHandedToItAsMoveResizeRequests) {
  WindowManagerStandIn manager;
  ASSERT_TRUE(manager.Start(server_.Name()));
  Open("Handed to the manager");
  const Window win = FindMapped(dpy_, title_);
  struct Case {
    WPARAM command;
    long direction;  // the keyboard move and size of the protocol
  } cases[] = {{SC_MOVE, 10}, {SC_SIZE, 9}};
  size_t n = 0;
  for (const Case& c : cases) {
    PostMessageA(hwnd_, WM_SYSCOMMAND, c.command, 0);
    // Were the layer to run its own move instead, this would end it.
    PostMessageA(hwnd_, WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(PumpUntil([&] { return manager.Requests().size() > n; }))
        << "no request reached the manager for command " << std::hex << c.command;
    const WindowManagerStandIn::MoveResize r = manager.Requests()[n++];
    EXPECT_EQ(r.window, win);
    EXPECT_EQ(r.direction, c.direction);
    EXPECT_EQ(r.button, 0) << "chosen from a menu, no button is held";
    EXPECT_EQ(r.source, 1) << "asked by an application";
  }
  RECT now{};
  GetWindowRect(hwnd_, &now);
  EXPECT_TRUE(EqualRect(&now, &kPlace)) << "the manager moves the window, not the layer";
}

// The step is the layer's: kMoveSizeStep, 8 pixels a key.
TEST_F(X11MoveSize, WithoutAWindowManagerTheKeysAndThePointerMoveAndSizeTheWindow) {
  Open("Moved by the layer");
  const int cx = (kPlace.left + kPlace.right) / 2, cy = (kPlace.top + kPlace.bottom) / 2;
  const int w = kPlace.right - kPlace.left, h = kPlace.bottom - kPlace.top;
  struct Case {
    const char* what;
    WPARAM command;
    std::vector<std::string> keys;  // none: the pointer moves by `by` and clicks
    POINT by;
    Geometry want;  // from where the case begins
  } cases[] = {
      {"two right, one down, Enter", SC_MOVE, {"Right", "Right", "Down", "Return"}, {}, {16, 8, w, h}},
      {"moved, then Esc", SC_MOVE, {"Right", "Down", "Escape"}, {}, {0, 0, w, h}},
      {"the pointer, then a click", SC_MOVE, {}, {30, 20}, {30, 20, w, h}},
      {"wider by one, taller by two", SC_SIZE, {"Right", "Down", "Down", "Return"}, {}, {0, 0, w + 8, h + 16}},
      {"the pointer sizes, a click keeps", SC_SIZE, {}, {40, 10}, {0, 0, w + 40, h + 10}},
  };
  static XdoArgs s_input;
  static pid_t s_tool;
  int index = 0;
  for (const Case& c : cases) {
    SetWindowPos(hwnd_, 0, kPlace.left, kPlace.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    Geometry seen;
    ASSERT_TRUE(WaitGeometry({kPlace.left, kPlace.top, w, h}, &seen)) << c.what << ": not back in place";
    // A point of the window the pointer is not on yet (xdotool waits for the pointer to arrive).
    const int sx = cx - 20 + 7 * index++, sy = cy;
    ASSERT_TRUE(Xdotool(xdo::MoveTo(sx, sy)));
    s_input = c.keys.empty() ? xdo::Then(xdo::MoveTo(sx + c.by.x, sy + c.by.y), xdo::Click()) : xdo::Key(c.keys, 50);
    // The input starts once the move runs: from a timer its loop serves.
    s_tool = -1;
    SetTimer(hwnd_, 1, 10, [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
      KillTimer(hwnd, id);
      s_tool = StartXdotool(s_input);
      // However the input fares, the move ends in time.
      SetTimer(hwnd, 2, 20000, [](HWND window, UINT, UINT_PTR timer, DWORD) {
        KillTimer(window, timer);
        PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 1);
      });
    });
    PostMessageA(hwnd_, WM_SYSCOMMAND, c.command, 0);
    ASSERT_TRUE(PumpUntil([&] { return s_tool > 0 && XdotoolEnded(s_tool); }, 30000)) << c.what;
    KillTimer(hwnd_, 2);
    const Geometry want{kPlace.left + c.want.x, kPlace.top + c.want.y, c.want.w, c.want.h};
    EXPECT_TRUE(WaitGeometry(want, &seen)) << c.what << ": waited for " << want.x << "," << want.y << " " << want.w
                                           << "x" << want.h << ", saw " << seen.x << "," << seen.y << " " << seen.w
                                           << "x" << seen.h;
    RECT now{};
    GetWindowRect(hwnd_, &now);
    EXPECT_EQ(now.left, want.x) << c.what;
    EXPECT_EQ(now.bottom - now.top, want.h) << c.what;
  }
  // Last sized by the pointer: wider and taller than it began, where it began.
  EXPECT_TRUE(ScreenShot(ArtifactPath("layer_moved_window.png")));
}

}  // namespace
