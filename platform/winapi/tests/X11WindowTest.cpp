// A top-level window on a real X server (Xvfb, started here): it is mapped
// where the window stands, shows its canvas, and a click made with the X
// test extension arrives as WM_LBUTTONDOWN/WM_LBUTTONUP at the right client
// coordinates of the child window under it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "winapi/windows.h"

// Xlib's macros (None, Bool, Status) come after everything they could clash with.
#include <X11/extensions/XTest.h>

#include "XServer.h"

namespace {

struct Click {
  UINT msg;
  HWND hwnd;
  int x, y;
};
std::vector<Click> g_clicks;
int g_sizeW = 0, g_sizeH = 0, g_closes = 0;

LRESULT ClickProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SIZE) {
    g_sizeW = LOWORD(lParam);
    g_sizeH = HIWORD(lParam);
  }
  if (msg == WM_CLOSE) {
    ++g_closes;
    return 0;
  }
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) {
    g_clicks.push_back({msg, hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void PumpFor(int ms, bool (*done)()) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until && !done()) {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    usleep(5000);
  }
}

TEST(X11Window, AClickArrivesAsButtonMessagesAtClientCoordinates) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  XServer server;
  ASSERT_TRUE(server.Start());
  setenv("DISPLAY", server.Name().c_str(), 1);

  WNDCLASSA wc{};
  wc.lpfnWndProc = ClickProc;
  wc.lpszClassName = "X11ClickTest";
  HBRUSH back = CreateSolidBrush(RGB(20, 60, 120));
  wc.hbrBackground = back;
  ASSERT_TRUE(RegisterClassA(&wc));
  std::string title = "平台播放器";
  HWND top = CreateWindowExA(0, "X11ClickTest", codepage::Utf8ToGbk(title).c_str(), WS_POPUP | WS_VISIBLE, 100, 80,
                             300, 200, 0, 0, 0, nullptr);
  HWND child = CreateWindowExA(0, "X11ClickTest", "cell", WS_CHILD | WS_VISIBLE, 50, 40, 120, 90, top, HMENU(1), 0,
                               nullptr);
  ASSERT_NE(child, 0u);

  XInitThreads();  // the layer's own connection is used from two threads
  Display* dpy = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  static Display* s_dpy;
  static std::string s_title;
  s_dpy = dpy;
  s_title = title;
  PumpFor(10000, [] { return FindMapped(s_dpy, s_title) != 0; });
  Window win = FindMapped(dpy, title);
  ASSERT_NE(win, 0u) << "the window was not mapped";
  XWindowAttributes a;
  XGetWindowAttributes(dpy, win, &a);
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(a.y, 80);
  EXPECT_EQ(a.width, 300);
  EXPECT_EQ(a.height, 200);

  // The canvas is on the screen: the class brush's colour inside the window.
  // The layer copies it on the Expose that follows the map, on its own
  // thread, so the window may still show its black background for a moment.
  static Window s_win;
  s_win = win;
  PumpFor(10000, [] { return PixelAt(s_dpy, s_win, 10, 10) == 0x143C78u; });
  EXPECT_EQ(PixelAt(dpy, win, 10, 10), 0x143C78u);

  // Client point (17, 23) of the child: screen 100 + 50 + 17, 80 + 40 + 23.
  XTestFakeMotionEvent(dpy, -1, 167, 143, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
  PumpFor(10000, [] { return g_clicks.size() >= 2; });
  ASSERT_EQ(g_clicks.size(), 2u);
  EXPECT_EQ(g_clicks[0].msg, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(g_clicks[1].msg, UINT(WM_LBUTTONUP));
  for (const Click& c : g_clicks) {
    EXPECT_EQ(c.hwnd, child);
    EXPECT_EQ(c.x, 17);
    EXPECT_EQ(c.y, 23);
  }
  XCloseDisplay(dpy);
  DestroyWindow(top);
  DeleteObject(back);
}

TEST(X11Window, ResizesAndCloseRequestsOfTheDisplayArriveAsMessages) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  XServer server;
  ASSERT_TRUE(server.Start());
  setenv("DISPLAY", server.Name().c_str(), 1);
  WNDCLASSA wc{};
  wc.lpfnWndProc = ClickProc;
  wc.lpszClassName = "X11SizeTest";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND top = CreateWindowExA(0, "X11SizeTest", "size test", WS_POPUP | WS_VISIBLE, 40, 30, 200, 120, 0, 0, 0,
                             nullptr);
  XInitThreads();
  Display* dpy = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  static Display* s_dpy;
  s_dpy = dpy;
  PumpFor(10000, [] { return FindMapped(s_dpy, "size test") != 0; });
  Window win = FindMapped(dpy, "size test");
  ASSERT_NE(win, 0u);

  // Another client (a window manager, a user's drag) resizes the window.
  XResizeWindow(dpy, win, 260, 150);
  XFlush(dpy);
  PumpFor(10000, [] { return g_sizeW == 260; });
  EXPECT_EQ(g_sizeW, 260);
  EXPECT_EQ(g_sizeH, 150);
  RECT client;
  GetClientRect(top, &client);
  EXPECT_EQ(client.right, 260);

  // The close button of a window manager sends WM_DELETE_WINDOW.
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = win;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  XSendEvent(dpy, win, False, NoEventMask, &ev);
  XFlush(dpy);
  PumpFor(10000, [] { return g_closes > 0; });
  EXPECT_EQ(g_closes, 1);
  XCloseDisplay(dpy);
  DestroyWindow(top);
}

}  // namespace
