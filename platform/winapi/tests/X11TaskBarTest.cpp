// Which top-level windows a desktop's task bar lists, on a real X server
// (Xvfb) under a real window manager (openbox): an unowned window that is
// no tool window, or one asking for a button, is managed; one without a
// caption stands undecorated exactly where the layer puts it. Owned pop-ups
// and tool windows stay override-redirect, above the windows they belong
// to, also when a window manager raises a frame over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "TestWindow.h"
#include "winapi/windows.h"

// Xlib's macros (None, Bool, Status) come after everything they could clash with.
#include <X11/Xatom.h>

#include "XServer.h"

namespace {

// Where a window stands on the screen, border included.
RECT BoxOf(Display* dpy, Window win) {
  Window root = 0, child = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  int x = 0, y = 0;
  if (!XGetGeometry(dpy, win, &root, &x, &y, &width, &height, &border, &depth)) return RECT{};
  XTranslateCoordinates(dpy, win, root, 0, 0, &x, &y, &child);
  const int b = int(border);
  return RECT{x - b, y - b, x + int(width) + b, y + int(height) + b};
}

// Where `win` stands among the root window's children, top first; -1 when it is not one.
int DepthOf(Display* dpy, Window win) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  int depth = -1;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return depth;
  for (unsigned i = n; i-- > 0;) {
    if (children[i] == win) depth = int(n - 1 - i);
  }
  if (children != nullptr) XFree(children);
  return depth;
}

bool OverrideRedirect(Display* dpy, Window win) {
  XWindowAttributes a{};
  return XGetWindowAttributes(dpy, win, &a) && a.override_redirect;
}

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

class X11TaskBar : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.Start());
    display_.emplace(server_.Name());
    XInitThreads();  // the layer's own connection is used from two threads
    dpy_ = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(dpy_, nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "X11TaskBarTest";
    wc.hbrBackground = CreateSolidBrush(RGB(30, 90, 160));
    RegisterClassA(&wc);
  }
  void TearDown() override {
    for (HWND hwnd : windows_) DestroyWindow(hwnd);
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
    UnregisterClassA("X11TaskBarTest", 0);
  }
  HWND Make(const char* title, DWORD exStyle, DWORD style, RECT r, HWND owner) {
    HWND hwnd = CreateWindowExA(exStyle, "X11TaskBarTest", title, style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, owner, 0, 0, nullptr);
    windows_.push_back(hwnd);
    return hwnd;
  }
  Window Mapped(const char* title) {
    Window win = 0;
    EXPECT_TRUE(PumpUntil([&] { return (win = FindMapped(dpy_, title)) != 0; }, 20000)) << title << " was not mapped";
    return win;
  }

  XServer server_;
  std::optional<DisplayNamed> display_;
  Display* dpy_ = nullptr;
  std::vector<HWND> windows_;
};

}  // namespace

TEST_F(X11TaskBar, UnderAWindowManagerTheTaskBarListsApplicationWindowsAndNotTheirPopups) {
  ASSERT_TRUE(WindowManager::Installed()) << "openbox is missing: run scripts/setup.sh";
  WindowManager wm;
  ASSERT_TRUE(wm.Start(server_.Name())) << "the window manager did not take the screen";

  const RECT appPlace{140, 90, 540, 390};
  HWND app = Make("application", 0, WS_POPUP, appPlace, 0);
  const struct Case {
    const char* title;
    DWORD exStyle, style;
    bool owned, listed;
  } cases[] = {
      {"owned pop-up", 0, WS_POPUP, true, false},
      {"tool window", WS_EX_TOOLWINDOW, WS_POPUP, false, false},
      {"owned tool tip", WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, WS_POPUP, true, false},
      {"owned asking for a button", WS_EX_APPWINDOW, WS_POPUP, true, true},
      {"captioned", 0, WS_OVERLAPPEDWINDOW, false, true},
  };
  ShowWindow(app, SW_SHOW);
  const Window appWin = Mapped("application");
  ASSERT_NE(appWin, 0u);
  int at = 0;
  for (const Case& c : cases) {
    const RECT r{200 + 40 * at, 150 + 30 * at, 360 + 40 * at, 260 + 30 * at};
    ++at;
    ShowWindow(Make(c.title, c.exStyle, c.style, r, c.owned ? app : 0), SW_SHOWNOACTIVATE);
  }
  std::vector<Window> listed;
  for (const Case& c : cases) {
    const Window win = Mapped(c.title);
    ASSERT_NE(win, 0u);
    EXPECT_EQ(OverrideRedirect(dpy_, win), !c.listed) << c.title;
    if (c.listed) {
      EXPECT_TRUE(PumpUntil(
          [&] {
            listed = ClientList(dpy_);
            return std::count(listed.begin(), listed.end(), win) == 1;
          },
          20000))
          << c.title << " is not listed";
    }
  }
  // Override-redirect windows never reach the window manager: no later look is needed.
  listed = ClientList(dpy_);
  for (const Case& c : cases) {
    EXPECT_EQ(std::count(listed.begin(), listed.end(), FindMapped(dpy_, c.title)), c.listed ? 1 : 0) << c.title;
  }
  EXPECT_EQ(std::count(listed.begin(), listed.end(), appWin), 1) << "the application window is not listed";
  EXPECT_FALSE(OverrideRedirect(dpy_, appWin));

  // Undecorated, where the layer put it, and where it puts it next.
  const Window frame = FrameOf(dpy_, appWin);
  EXPECT_NE(frame, appWin) << "the window manager did not frame the application window";
  RECT shown{}, framed{};
  EXPECT_TRUE(PumpUntil(
      [&] {
        shown = BoxOf(dpy_, appWin);
        framed = BoxOf(dpy_, frame);
        return EqualRect(&shown, &appPlace) && EqualRect(&framed, &appPlace);
      },
      20000))
      << "the window stands at " << Text(shown) << " in a frame at " << Text(framed);
  SetWindowPos(app, 0, 60, 40, 420, 320, SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT moved{60, 40, 480, 360};
  EXPECT_TRUE(PumpUntil(
      [&] {
        shown = BoxOf(dpy_, appWin);
        framed = BoxOf(dpy_, FrameOf(dpy_, appWin));
        return EqualRect(&shown, &moved) && EqualRect(&framed, &moved);
      },
      20000))
      << "moved, the window stands at " << Text(shown) << " in a frame at " << Text(framed);
  RECT layer{};
  GetWindowRect(app, &layer);
  EXPECT_TRUE(EqualRect(&layer, &moved)) << "the layer's window went to " << Text(layer);

  // The owned pop-up over the application window's frame.
  const Window popup = FindMapped(dpy_, "owned pop-up");
  EXPECT_TRUE(PumpUntil(
      [&] {
        const int p = DepthOf(dpy_, popup), f = DepthOf(dpy_, FrameOf(dpy_, appWin));
        return p >= 0 && f >= 0 && p < f;
      },
      20000))
      << "the owned pop-up is below the application window";
}

// A window manager that raises its frame over every window: the test acts
// as one, putting the application window in a frame of its own and raising
// the frame over the pop-up; the pop-up comes back over it.
TEST_F(X11TaskBar, APopupComesBackOverAFrameRaisedOverIt) {
  HWND app = Make("application", 0, WS_POPUP, RECT{100, 100, 400, 300}, 0);
  ShowWindow(app, SW_SHOW);
  const Window appWin = Mapped("application");
  ASSERT_NE(appWin, 0u);
  ShowWindow(Make("owned pop-up", 0, WS_POPUP, RECT{150, 150, 250, 250}, app), SW_SHOWNOACTIVATE);
  const Window popup = Mapped("owned pop-up");
  ASSERT_NE(popup, 0u);
  EXPECT_TRUE(OverrideRedirect(dpy_, popup));
  EXPECT_FALSE(OverrideRedirect(dpy_, appWin));

  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  const Window frame = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 100, 100, 300, 200, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWOverrideRedirect, &attrs);
  XReparentWindow(dpy_, appWin, frame, 0, 0);
  XMapWindow(dpy_, frame);
  XRaiseWindow(dpy_, frame);
  XSync(dpy_, False);
  EXPECT_TRUE(PumpUntil(
      [&] {
        const int p = DepthOf(dpy_, popup), f = DepthOf(dpy_, frame);
        return p >= 0 && f >= 0 && p < f;
      },
      20000))
      << "the pop-up stayed below the frame: " << DepthOf(dpy_, popup) << " under " << DepthOf(dpy_, frame);
  // Raised again, the frame is left where it is; the pop-up follows it.
  XRaiseWindow(dpy_, frame);
  XSync(dpy_, False);
  EXPECT_TRUE(PumpUntil([&] { return DepthOf(dpy_, popup) == 0 && DepthOf(dpy_, frame) == 1; }, 20000))
      << "after a second raise: the pop-up at " << DepthOf(dpy_, popup) << ", the frame at " << DepthOf(dpy_, frame);
  XReparentWindow(dpy_, appWin, DefaultRootWindow(dpy_), 100, 100);
  XDestroyWindow(dpy_, frame);
  XSync(dpy_, False);
}
