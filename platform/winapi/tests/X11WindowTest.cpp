// A top-level window on a real X server (Xvfb, started here): it is mapped
// where the window stands, shows its canvas, and a click made with the X
// test extension arrives as WM_LBUTTONDOWN/WM_LBUTTONUP at the right client
// coordinates of the child window under it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "MonitorHandles.h"
#include "codepage/codepage.h"
#include "winapi/MonitorSet.h"
#include "winapi/windows.h"

#include "Screenshots.h"
#include "XdoTool.h"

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
  if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  XServer server;
  ASSERT_TRUE(server.Start());
  DisplayNamed display(server.Name());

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
  if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  XServer server;
  ASSERT_TRUE(server.Start());
  DisplayNamed display(server.Name());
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

namespace {

std::string g_typed;
std::vector<std::pair<UINT, int>> g_keys;
std::vector<bool> g_ctrl;

LRESULT TypingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHAR) g_typed += static_cast<char>(wParam);
  if (msg == WM_KEYDOWN || msg == WM_KEYUP) {
    int vk = static_cast<int>(wParam);
    if (vk != VK_SHIFT && vk != VK_CONTROL) {
      g_keys.emplace_back(msg, vk);
      g_ctrl.push_back(GetKeyState(VK_CONTROL) < 0);
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(X11Window, TypedTextAndHotKeysArriveAsCharactersAndKeysWithTheirCtrlState) {
  if (!XServer::Installed() || !XdotoolInstalled()) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  }
  XServer server;
  ASSERT_TRUE(server.Start());
  DisplayNamed display(server.Name());
  WNDCLASSA wc{};
  wc.lpfnWndProc = TypingProc;
  wc.lpszClassName = "X11TypingTest";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND top = CreateWindowExA(0, "X11TypingTest", "typing test", WS_POPUP | WS_VISIBLE, 60, 50, 300, 120, 0, 0, 0,
                             nullptr);
  SetFocus(top);
  XInitThreads();
  Display* dpy = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  static Display* s_dpy;
  s_dpy = dpy;
  PumpFor(10000, [] { return FindMapped(s_dpy, "typing test") != 0; });
  ASSERT_NE(FindMapped(dpy, "typing test"), 0u);
  // Without a window manager the keys go to the window under the pointer.
  ASSERT_TRUE(Xdotool({"mousemove", "150", "100"}));
  BindCharacters(dpy, "录像");

  static std::string s_expected;
  for (const std::string utf8 : {"192.168.1.10", "D:/录像", "a_b-c\\d 12:30"}) {
    g_typed.clear();
    s_expected = codepage::Utf8ToGbk(utf8);
    ASSERT_TRUE(Xdotool({"type", "--delay", "15", utf8}));
    PumpFor(10000, [] { return g_typed.size() >= s_expected.size(); });
    EXPECT_EQ(g_typed, s_expected) << utf8;
  }

  g_keys.clear();
  g_ctrl.clear();
  g_typed.clear();
  ASSERT_TRUE(Xdotool({"key", "ctrl+Tab", "F5", "space", "Up", "ctrl+c"}));
  PumpFor(10000, [] { return g_keys.size() >= 10; });
  std::vector<std::pair<UINT, int>> expected{{WM_KEYDOWN, VK_TAB}, {WM_KEYUP, VK_TAB}, {WM_KEYDOWN, VK_F5},
                                             {WM_KEYUP, VK_F5},     {WM_KEYDOWN, VK_SPACE}, {WM_KEYUP, VK_SPACE},
                                             {WM_KEYDOWN, VK_UP},   {WM_KEYUP, VK_UP},   {WM_KEYDOWN, 'C'},
                                             {WM_KEYUP, 'C'}};
  EXPECT_EQ(g_keys, expected);
  // Ctrl is down while the chords' keys go down (xdotool may let it go first).
  std::vector<bool> ctrlAtDown;
  for (size_t i = 0; i < g_keys.size(); i += 2) ctrlAtDown.push_back(g_ctrl[i]);
  EXPECT_EQ(ctrlAtDown, (std::vector<bool>{true, false, false, false, true}));
  EXPECT_EQ(g_typed, " ");  // Space types; the Ctrl chords and the other keys do not
  XCloseDisplay(dpy);
  DestroyWindow(top);
}

}  // namespace

namespace {

// Xlib writes to its socket with write(): the program must not die of
// SIGPIPE when it paints on after its server ended (the layer carries on
// headless), nor on a later write to any closed pipe.
TEST(X11Window, AProgramPaintingOnAfterItsServerEndedLives) {
  if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Every way out stops the server first: it inherited the pipe the
        // death test reads to its end.
        static XServer server;
        const auto leave = [](int code) {
          server.Stop();
          _exit(code);
        };
        if (!server.Start()) leave(2);
        setenv("DISPLAY", server.Name().c_str(), 1);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "X11GoneTest";
        wc.hbrBackground = CreateSolidBrush(RGB(20, 60, 120));
        RegisterClassA(&wc);
        static HWND s_top;
        s_top = CreateWindowExA(0, "X11GoneTest", "gone", WS_POPUP | WS_VISIBLE, 30, 40, 120, 80, 0, 0, 0, nullptr);
        static Display* s_dpy;
        s_dpy = XOpenDisplay(server.Name().c_str());
        if (s_dpy == nullptr) leave(3);
        PumpFor(60000, [] {
          InvalidateRect(s_top, nullptr, TRUE);
          return FindMapped(s_dpy, "gone") != 0;
        });
        if (FindMapped(s_dpy, "gone") == 0) leave(4);
        XCloseDisplay(s_dpy);
        // The layer asks for its display again when it finds the connection
        // broken: a server another program starts meanwhile could get the
        // ended server's number, and the layer would carry on there instead
        // of headless. The display it asks for next is one no server has.
        setenv("DISPLAY", ":65000", 1);
        server.Stop();
        // Paints and moves go on while the layer finds the connection broken.
        static int s_round;
        for (s_round = 0; s_round < 40; ++s_round) {
          MoveWindow(s_top, 30 + s_round, 40, 120, 80, TRUE);
          PumpFor(10, [] {
            InvalidateRect(s_top, nullptr, TRUE);
            return false;
          });
        }
        int fds[2];
        if (pipe(fds) != 0) leave(5);
        close(fds[0]);
        const char byte = 1;
        const bool refused = write(fds[1], &byte, 1) == -1 && errno == EPIPE;
        leave(refused ? 0 : 6);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(X11Window, TheMonitorIsTheDisplaysScreenUnlessTheProgramChoseItsOwn) {
  if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "X11ScreenTest";
  ASSERT_TRUE(RegisterClassA(&wc));
  static HWND s_top;
  s_top = CreateWindowExA(0, "X11ScreenTest", "screen", WS_POPUP | WS_VISIBLE, 10, 10, 100, 60, 0, 0, 0, nullptr);
  const RECT chosen{0, 0, 1280, 1024};
  const struct {
    const char* screen;
    bool programSet;  // SetMonitorSet before this server
    RECT expect;
  } rounds[] = {{"800x600x24", false, {0, 0, 800, 600}}, {"640x480x24", true, chosen}};
  for (const auto& r : rounds) {
    std::optional<GivenMonitorSet> given;
    if (r.programSet) {
      given.emplace(&chosen, nullptr, 1);
      ASSERT_TRUE(given->Given());
    }
    XServer server(r.screen);
    ASSERT_TRUE(server.Start());
    DisplayNamed display(server.Name());
    static Display* s_dpy;
    s_dpy = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(s_dpy, nullptr);
    PumpFor(15000, [] {
      InvalidateRect(s_top, nullptr, TRUE);
      return FindMapped(s_dpy, "screen") != 0;
    });
    EXPECT_NE(FindMapped(s_dpy, "screen"), 0u) << r.screen;
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(std::vector<LONG>({work.left, work.top, work.right, work.bottom}),
              std::vector<LONG>({r.expect.left, r.expect.top, r.expect.right, r.expect.bottom}))
        << r.screen;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), r.expect.right) << r.screen;
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), r.expect.bottom) << r.screen;
    XCloseDisplay(s_dpy);
    server.Stop();
  }
  DestroyWindow(s_top);
}

TEST(X11Window, WindowsComeBackOnANewServerAfterTheirsWentAway) {
  if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "X11AgainTest";
  HBRUSH back = CreateSolidBrush(RGB(20, 60, 120));
  wc.hbrBackground = back;
  ASSERT_TRUE(RegisterClassA(&wc));
  static Display* s_dpy;
  static HWND s_top;
  XInitThreads();
  HWND top = 0;
  for (int round = 0; round < 2; ++round) {
    XServer server;
    ASSERT_TRUE(server.Start());
    DisplayNamed display(server.Name());
    if (top == 0) {
      top = CreateWindowExA(0, "X11AgainTest", "again", WS_POPUP | WS_VISIBLE, 30, 40, 120, 80, 0, 0, 0, nullptr);
    }
    Display* dpy = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(dpy, nullptr);
    s_dpy = dpy;
    // The program keeps painting (as a client's timers do); a paint after the
    // old server went away reaches the new one.
    s_top = top;
    PumpFor(15000, [] {
      InvalidateRect(s_top, nullptr, TRUE);
      Window w = FindMapped(s_dpy, "again");
      return w != 0 && PixelAt(s_dpy, w, 5, 5) == 0x143C78u;
    });
    Window win = FindMapped(dpy, "again");
    ASSERT_NE(win, 0u) << "round " << round;
    EXPECT_EQ(PixelAt(dpy, win, 5, 5), 0x143C78u) << "round " << round;
    XCloseDisplay(dpy);
    server.Stop();  // the next round's server is another one
  }
  DestroyWindow(top);
  DeleteObject(back);
}

}  // namespace

namespace {

// A frame drawn on a layered window whose background is the colour key.
LRESULT OutlineProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT all;
    GetClientRect(hwnd, &all);
    HBRUSH key = CreateSolidBrush(RGB(111, 111, 111)), red = CreateSolidBrush(RGB(220, 30, 30));
    FillRect(dc, &all, key);
    FrameRect(dc, &all, red);
    DeleteObject(key);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(X11Window, ALayeredWindowsColourKeyLetsTheWindowBelowShow) {
  if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  XServer server;
  ASSERT_TRUE(server.Start());
  DisplayNamed display(server.Name());
  WNDCLASSA below{};
  below.lpfnWndProc = DefWindowProcA;
  below.lpszClassName = "X11BelowTest";
  HBRUSH blue = CreateSolidBrush(RGB(20, 60, 120));
  below.hbrBackground = blue;
  ASSERT_TRUE(RegisterClassA(&below));
  WNDCLASSA outline{};
  outline.lpfnWndProc = OutlineProc;
  outline.lpszClassName = "X11OutlineTest";
  ASSERT_TRUE(RegisterClassA(&outline));
  HWND back = CreateWindowExA(0, "X11BelowTest", "below", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, 0, 0, 0, nullptr);
  HWND top = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOPMOST, "X11OutlineTest", "outline", WS_POPUP, 80, 80, 200, 120,
                             0, 0, 0, nullptr);
  EXPECT_FALSE(SetLayeredWindowAttributes(back, RGB(111, 111, 111), 0, LWA_COLORKEY)) << "not a layered window";
  ASSERT_TRUE(SetLayeredWindowAttributes(top, RGB(111, 111, 111), 0, LWA_COLORKEY));
  COLORREF key = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(top, &key, nullptr, &flags));
  EXPECT_EQ(key, RGB(111, 111, 111));
  EXPECT_EQ(flags, LWA_COLORKEY);
  ShowWindow(top, SW_SHOWNA);
  XInitThreads();
  Display* dpy = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  static Display* s_dpy;
  s_dpy = dpy;
  // What the screen shows: the frame of the outline, and inside it the window below.
  auto screenAt = [](int x, int y) { return PixelAt(s_dpy, DefaultRootWindow(s_dpy), x, y); };
  PumpFor(15000, [] {
    return PixelAt(s_dpy, DefaultRootWindow(s_dpy), 80, 120) == 0xDC1E1Eu &&
           PixelAt(s_dpy, DefaultRootWindow(s_dpy), 180, 140) == 0x143C78u;
  });
  EXPECT_EQ(screenAt(80, 120), 0xDC1E1Eu) << "the outline's frame";
  EXPECT_EQ(screenAt(180, 140), 0x143C78u) << "the window below, through the key colour";
  ScreenShot(ArtifactPath("x11_layered_outline.png"));
  XCloseDisplay(dpy);
  DestroyWindow(top);
  DestroyWindow(back);
  DeleteObject(blue);
}

}  // namespace
