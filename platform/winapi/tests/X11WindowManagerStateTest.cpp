// The window layer and a real window manager (openbox on Xvfb) agree on a
// top-level window's state: a window the manager minimises (as its task bar
// or xdotool asks it to) is minimised in the layer, with the system menu's
// command and SIZE_MINIMIZED, and restored by the manager it is restored and
// painted again; a window minimised or restored in the layer is so in the
// manager (WM_STATE). Without a manager a minimised window stays on the
// screen. Whether the task bar lists a window follows later changes of its
// owner and of its WS_EX_TOOLWINDOW / WS_EX_APPWINDOW style
// (_NET_WM_STATE_SKIP_TASKBAR, WM_TRANSIENT_FOR); a window made a child
// leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "TestWindow.h"
#include "XdoTool.h"
#include "winapi/windows.h"

// Xlib's macros (None, Bool, Status) come after everything they could clash with.
#include <X11/Xatom.h>

#include "XServer.h"

namespace {

constexpr int kLimitMs = 20000;
constexpr COLORREF kFace = RGB(30, 90, 160);
constexpr unsigned long kFacePixel = 0x1E5AA0;
// WM_SIZE's kinds.
constexpr WPARAM kSizeRestored = 0, kSizeMinimised = 1;

// The window manager's WM_STATE of a window: 1 normal, 3 iconic, 0 none.
long WmState(Display* dpy, Window win) {
  const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  long state = 0;
  if (XGetWindowProperty(dpy, win, wmState, 0, 2, False, wmState, &type, &format, &count, &rest, &data) == Success &&
      data != nullptr && format == 32 && count >= 1) {
    state = reinterpret_cast<const long*>(data)[0];
  }
  if (data != nullptr) XFree(data);
  return state;
}

// The names in a window's _NET_WM_STATE, as the window manager keeps it.
std::vector<std::string> NetWmState(Display* dpy, Window win) {
  std::vector<std::string> names;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, win, XInternAtom(dpy, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type, &format,
                         &count, &rest, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(dpy, atoms[i]);
      if (name != nullptr) names.emplace_back(name);
      if (name != nullptr) XFree(name);
    }
  }
  if (data != nullptr) XFree(data);
  return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
  return text.empty() ? "(none)" : text;
}

Window TransientFor(Display* dpy, Window win) {
  Window owner = 0;
  return XGetTransientForHint(dpy, win, &owner) ? owner : 0;
}

bool Viewable(Display* dpy, Window win) {
  XWindowAttributes a{};
  return XGetWindowAttributes(dpy, win, &a) && a.map_state == IsViewable;
}

bool OverrideRedirect(Display* dpy, Window win) {
  XWindowAttributes a{};
  return XGetWindowAttributes(dpy, win, &a) && a.override_redirect;
}

// What a window heard of its state, in order.
struct Heard {
  UINT msg;
  WPARAM wParam;
  bool operator==(const Heard&) const = default;
};

std::string Text(const std::vector<Heard>& heard) {
  std::string text;
  for (const Heard& h : heard) {
    text += h.msg == WM_SYSCOMMAND ? " WM_SYSCOMMAND " : h.msg == WM_SIZE ? " WM_SIZE " : " WM_PAINT ";
    text += std::to_string(h.wParam);
  }
  return text.empty() ? " nothing" : text;
}

class X11WindowManagerState : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.Start());
    display_.emplace(server_.Name());
    XInitThreads();  // the layer's own connection is used from two threads
    dpy_ = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(dpy_, nullptr);
    // The window manager's frames come and go between reads of the tree.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  void TearDown() override {
    for (HWND hwnd : windows_) DestroyWindow(hwnd);
    Pump();
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
  }
  void StartWindowManager() {
    ASSERT_TRUE(WindowManager::Installed()) << "openbox is missing: run scripts/setup.sh";
    ASSERT_TRUE(wm_.Start(server_.Name())) << "the window manager did not take the screen";
  }
  // A window of one colour that notes the system commands, sizes and paints it hears.
  HWND Make(const char* title, DWORD exStyle, DWORD style, RECT r, HWND owner) {
    handler_ = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (msg == WM_SYSCOMMAND || msg == WM_SIZE) heard_[hwnd].push_back(Heard{msg, wParam});
      if (msg == WM_SYSCOMMAND && refuseMinimise_ && (wParam & 0xFFF0) == SC_MINIMIZE) return 0;
      if (msg == WM_PAINT) {
        heard_[hwnd].push_back(Heard{msg, 0});
        PaintSolid(hwnd, kFace);
        return 0;
      }
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    };
    RegisterTestClass("X11WindowManagerStateTest");
    HWND hwnd = CreateWindowExA(exStyle, "X11WindowManagerStateTest", title, style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, owner, 0, 0, &handler_);
    windows_.push_back(hwnd);
    return hwnd;
  }
  Window Mapped(const char* title) {
    Window win = 0;
    EXPECT_TRUE(PumpUntil([&] { return (win = FindMapped(dpy_, title)) != 0; }, kLimitMs)) << title << " was not mapped";
    return win;
  }
  // The window shown by the manager, in the normal state, its face painted.
  void ExpectShownNormal(HWND hwnd, Window win, const std::string& what) {
    long state = 0;
    unsigned long face = 0;
    EXPECT_TRUE(PumpUntil(
        [&] {
          state = WmState(dpy_, win);
          face = Viewable(dpy_, win) ? PixelAt(dpy_, win, 20, 20) : 0;
          return state == NormalState && face == kFacePixel && !IsIconic(hwnd);
        },
        kLimitMs))
        << what << ": WM_STATE " << state << ", the window shows " << std::hex << face << ", minimised in the layer "
        << std::dec << (IsIconic(hwnd) != FALSE) << ", viewable " << Viewable(dpy_, win) << "; it heard"
        << Text(heard_[hwnd]);
  }
  void ExpectShownIconic(HWND hwnd, Window win, const std::string& what) {
    long state = 0;
    EXPECT_TRUE(PumpUntil(
        [&] {
          state = WmState(dpy_, win);
          return state == IconicState && !Viewable(dpy_, win) && IsIconic(hwnd);
        },
        kLimitMs))
        << what << ": WM_STATE " << state << ", viewable " << Viewable(dpy_, win) << ", minimised in the layer "
        << (IsIconic(hwnd) != FALSE);
  }
  // A window manager's minimise as a task bar asks for it (ICCCM's WM_CHANGE_STATE).
  void AskIconicLikeATaskBar(Window win) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = XInternAtom(dpy_, "WM_CHANGE_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = IconicState;
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(dpy_);
  }

  XServer server_;
  std::optional<DisplayNamed> display_;
  WindowManager wm_;
  Display* dpy_ = nullptr;
  std::vector<HWND> windows_;
  Handler handler_;
  std::unordered_map<HWND, std::vector<Heard>> heard_;
  bool refuseMinimise_ = false;
};

}  // namespace

TEST_F(X11WindowManagerState, AWindowTheManagerMinimisesIsMinimisedInTheLayerAndRestoredPaintedAgain) {
  ASSERT_TRUE(XdotoolInstalled());
  StartWindowManager();
  HWND app = Make("application", 0, WS_POPUP, RECT{120, 80, 420, 300}, 0);
  ShowWindow(app, SW_SHOW);
  const Window win = Mapped("application");
  ASSERT_NE(win, 0u);
  ExpectShownNormal(app, win, "shown");

  const std::string id = std::to_string(win);
  const struct Case {
    const char* how;
    std::function<void()> minimise, restore;
  } cases[] = {
      {"xdotool's minimise, its activation", [&] { EXPECT_TRUE(Xdotool({"windowminimize", id})); },
       [&] { EXPECT_TRUE(Xdotool({"windowactivate", id})); }},
      {"a task bar's WM_CHANGE_STATE, xdotool's map", [&] { AskIconicLikeATaskBar(win); },
       [&] { EXPECT_TRUE(Xdotool({"windowmap", id})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    heard_.clear();
    c.minimise();
    ExpectShownIconic(app, win, "minimised by the window manager");
    const std::vector<Heard> minimised{{WM_SYSCOMMAND, SC_MINIMIZE}, {WM_SIZE, kSizeMinimised}};
    EXPECT_TRUE(PumpUntil([&] { return heard_[app] == minimised; }, kLimitMs))
        << "the window heard" << Text(heard_[app]);

    heard_.clear();
    c.restore();
    ExpectShownNormal(app, win, "restored by the window manager");
    std::vector<Heard> restored;
    EXPECT_TRUE(PumpUntil(
        [&] {
          restored = heard_[app];
          std::erase(restored, Heard{WM_PAINT, 0});
          return restored == std::vector<Heard>{{WM_SYSCOMMAND, SC_RESTORE}, {WM_SIZE, kSizeRestored}} &&
                 heard_[app].back() == Heard{WM_PAINT, 0};
        },
        kLimitMs))
        << "the window heard" << Text(heard_[app]);
  }

  // A window that keeps itself shown when asked to minimise is shown again.
  refuseMinimise_ = true;
  heard_.clear();
  ASSERT_TRUE(Xdotool({"windowminimize", id}));
  EXPECT_TRUE(PumpUntil([&] { return !heard_[app].empty(); }, kLimitMs)) << "the window heard nothing";
  EXPECT_EQ(Text(heard_[app]), Text(std::vector<Heard>{{WM_SYSCOMMAND, SC_MINIMIZE}}));
  ExpectShownNormal(app, win, "a minimise the window refused");
}

TEST_F(X11WindowManagerState, AWindowMinimisedInTheLayerIsMinimisedByTheManagerAndRestoredFromIt) {
  StartWindowManager();
  HWND app = Make("application", 0, WS_POPUP, RECT{120, 80, 420, 300}, 0);
  ShowWindow(app, SW_SHOW);
  const Window win = Mapped("application");
  ASSERT_NE(win, 0u);
  ExpectShownNormal(app, win, "shown");
  const struct Case {
    const char* how;
    std::function<void()> minimise, restore;
  } cases[] = {
      {"ShowWindow", [&] { ShowWindow(app, SW_MINIMIZE); }, [&] { ShowWindow(app, SW_RESTORE); }},
      {"the system menu's commands", [&] { SendMessageA(app, WM_SYSCOMMAND, SC_MINIMIZE, 0); },
       [&] { SendMessageA(app, WM_SYSCOMMAND, SC_RESTORE, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    heard_.clear();
    c.minimise();
    ExpectShownIconic(app, win, "minimised in the layer");
    c.restore();
    ExpectShownNormal(app, win, "restored in the layer");
    // Each state once: the manager's answers are not taken for commands of its own.
    std::vector<Heard> sized = heard_[app];
    std::erase_if(sized, [](const Heard& h) { return h.msg != WM_SIZE; });
    EXPECT_EQ(Text(sized), Text(std::vector<Heard>{{WM_SIZE, kSizeMinimised}, {WM_SIZE, kSizeRestored}}));
  }
  // Hidden while minimised, it leaves the task bar; shown minimised, it comes back there minimised.
  ShowWindow(app, SW_MINIMIZE);
  ExpectShownIconic(app, win, "minimised before it is hidden");
  const auto managed = [&](bool wanted) {
    return PumpUntil(
        [&] {
          const std::vector<Window> listed = ClientList(dpy_);
          return std::count(listed.begin(), listed.end(), win) == (wanted ? 1 : 0);
        },
        kLimitMs);
  };
  ShowWindow(app, SW_HIDE);
  EXPECT_TRUE(managed(false)) << "the hidden window is still listed";
  ShowWindow(app, SW_SHOWMINIMIZED);
  EXPECT_TRUE(managed(true)) << "the window shown again is not listed";
  ExpectShownIconic(app, win, "shown minimised");
  ShowWindow(app, SW_RESTORE);
  ExpectShownNormal(app, win, "restored after it was shown minimised");
}

TEST_F(X11WindowManagerState, WithoutAManagerAMinimisedWindowStaysOnTheScreen) {
  HWND app = Make("application", 0, WS_POPUP, RECT{120, 80, 420, 300}, 0);
  ShowWindow(app, SW_SHOW);
  const Window win = Mapped("application");
  ASSERT_NE(win, 0u);
  ShowWindow(app, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(app));
  // Nothing answers a minimise here: the window is painted on as it stands.
  heard_.clear();
  InvalidateRect(app, nullptr, TRUE);
  EXPECT_TRUE(PumpUntil([&] { return !heard_[app].empty() && heard_[app].back() == Heard{WM_PAINT, 0}; }, kLimitMs));
  unsigned long face = 0;
  EXPECT_TRUE(PumpUntil(
      [&] {
        face = Viewable(dpy_, win) ? PixelAt(dpy_, win, 20, 20) : 0;
        return face == kFacePixel;
      },
      kLimitMs))
      << "the minimised window shows " << std::hex << face;
  EXPECT_TRUE(Viewable(dpy_, win));
  EXPECT_TRUE(IsIconic(app));
  EXPECT_EQ(WmState(dpy_, win), 0);
}

TEST_F(X11WindowManagerState, TheTaskBarFollowsLaterChangesOfOwnerAndStyle) {
  StartWindowManager();
  HWND app = Make("application", 0, WS_POPUP, RECT{100, 80, 500, 380}, 0);
  ShowWindow(app, SW_SHOW);
  const Window appWin = Mapped("application");
  ASSERT_NE(appWin, 0u);
  HWND other = Make("other", 0, WS_POPUP, RECT{200, 150, 360, 260}, 0);
  ShowWindow(other, SW_SHOWNOACTIVATE);
  const Window win = Mapped("other");
  ASSERT_NE(win, 0u);
  // An owned window with a caption is managed and not listed from the start.
  HWND dialog = Make("owned dialog", 0, WS_POPUP | WS_CAPTION, RECT{260, 200, 420, 320}, app);
  ShowWindow(dialog, SW_SHOWNOACTIVATE);
  const Window dialogWin = Mapped("owned dialog");
  ASSERT_NE(dialogWin, 0u);

  // Listed: in the manager's list and not left out of the task bar.
  const auto expectListing = [&](Window x, bool listed, Window owner, const std::string& what) {
    std::vector<std::string> state;
    std::vector<Window> clients;
    Window transient = 0;
    EXPECT_TRUE(PumpUntil(
        [&] {
          state = NetWmState(dpy_, x);
          clients = ClientList(dpy_);
          transient = TransientFor(dpy_, x);
          return std::count(clients.begin(), clients.end(), x) == 1 && Has(state, "_NET_WM_STATE_SKIP_TASKBAR") != listed &&
                 Has(state, "_NET_WM_STATE_SKIP_PAGER") != listed && transient == owner;
        },
        kLimitMs))
        << what << ": managed " << std::count(clients.begin(), clients.end(), x) << ", _NET_WM_STATE "
        << Joined(state) << ", WM_TRANSIENT_FOR " << std::hex << transient;
  };
  expectListing(win, true, 0, "an unowned pop-up");
  expectListing(dialogWin, false, appWin, "an owned dialog");

  const struct Step {
    const char* what;
    std::function<void()> change;
    bool listed, owned;
  } steps[] = {
      {"owned", [&] { SetWindowLongPtrA(other, GWLP_HWNDPARENT, static_cast<LONG_PTR>(app)); }, false, true},
      {"owned and asking for a button", [&] { SetWindowLongA(other, GWL_EXSTYLE, WS_EX_APPWINDOW); }, true, true},
      {"unowned again", [&] {
         SetWindowLongA(other, GWL_EXSTYLE, 0);
         SetWindowLongPtrA(other, GWLP_HWNDPARENT, 0);
       }, true, false},
      {"a tool window", [&] { SetWindowLongA(other, GWL_EXSTYLE, WS_EX_TOOLWINDOW); }, false, false},
      {"a tool window asking for a button", [&] { SetWindowLongA(other, GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_APPWINDOW); },
       true, false},
      {"made a tool window while hidden", [&] {
         ShowWindow(other, SW_HIDE);
         EXPECT_TRUE(PumpUntil([&] { return !Viewable(dpy_, win); }, kLimitMs));
         SetWindowLongA(other, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
         ShowWindow(other, SW_SHOWNOACTIVATE);
       }, false, false},
      {"a plain window again", [&] { SetWindowLongA(other, GWL_EXSTYLE, 0); }, true, false},
  };
  for (const Step& step : steps) {
    step.change();
    expectListing(win, step.listed, step.owned ? appWin : 0, step.what);
  }
  // Made a child of the application window, it leaves the task bar with its X window.
  SetWindowLongA(other, GWL_STYLE, WS_CHILD | WS_VISIBLE);
  SetParent(other, app);
  std::vector<Window> clients;
  EXPECT_TRUE(PumpUntil(
      [&] {
        clients = ClientList(dpy_);
        return std::count(clients.begin(), clients.end(), win) == 0 && FindMapped(dpy_, "other") == 0;
      },
      kLimitMs))
      << "the window made a child is still on the display";
  // A top-level window again, it is listed again.
  SetParent(other, 0);
  SetWindowLongA(other, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  InvalidateRect(other, nullptr, TRUE);
  const Window again = Mapped("other");
  ASSERT_NE(again, 0u);
  expectListing(again, true, 0, "a top-level window again");

  // An owned pop-up stands over the windows the manager manages, unlisted;
  // unowned, the manager takes it and lists it, undecorated where it stood.
  HWND popup = Make("owned pop-up", 0, WS_POPUP, RECT{300, 240, 420, 330}, app);
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  const Window popupWin = Mapped("owned pop-up");
  ASSERT_NE(popupWin, 0u);
  EXPECT_TRUE(OverrideRedirect(dpy_, popupWin));
  SetWindowLongPtrA(popup, GWLP_HWNDPARENT, 0);
  expectListing(popupWin, true, 0, "an owned pop-up made unowned");
  EXPECT_FALSE(OverrideRedirect(dpy_, popupWin));
  EXPECT_NE(FrameOf(dpy_, popupWin), popupWin) << "the manager did not take the window";
  int x = 0, y = 0;
  Window child = 0;
  EXPECT_TRUE(PumpUntil(
      [&] {
        XTranslateCoordinates(dpy_, popupWin, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
        return x == 300 && y == 240 && Viewable(dpy_, popupWin);
      },
      kLimitMs))
      << "the window stands at " << x << "," << y;
  SetWindowLongPtrA(popup, GWLP_HWNDPARENT, static_cast<LONG_PTR>(app));
  expectListing(popupWin, false, appWin, "owned again");
}
