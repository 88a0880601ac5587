// Top-level windows as X11 windows. One connection per process, opened the
// first time a window is painted while DISPLAY is set. A thread of the layer
// reads the display's events and hands them to the window layer as input
// (winapi/Input.h), moves, sizes, close requests and a window manager's
// minimising and restoring; every 50 ms it also follows the windows'
// visibility, geometry, minimising, task bar listing and destruction. When the
// server goes away the program carries on headless; the next paint asks
// DISPLAY again (at most once a second) and the windows come back on the
// server that answers. A window painted while DISPLAY named a server that
// did not answer is painted again a second later, until one answers: a
// dialog that paints once and then waits would otherwise never show.
#include "X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "CanvasStore.h"
#include "DesktopIcons.h"
#include "X11Keyboard.h"
#include "X11Shape.h"
#include "codepage/codepage.h"
#include "winapi/Input.h"
#include "winapi/menu.h"
#include "winapi/winuser.h"

namespace winapi {
namespace {

struct XWin {
  Window win = 0;
  cairo_surface_t* surface = nullptr;
  RECT rect{};  // screen rectangle last given to the X11 window
  bool mapped = false;
  // The window standing on the root window that holds this one: the frame
  // a window manager put it in, or the window itself.
  Window top = 0;
  // Geometries asked of the server whose ConfigureNotify has not come back:
  // those echoes are ours, not a user's resize, and must not undo a later one.
  std::deque<RECT> requested;
  DesktopIcons icons;  // the icons last handed to the window manager
  // What the window manager was told of the window: whether it manages it
  // at all (not override-redirect), whether its task bar and pager list it,
  // and the window it belongs to (WM_TRANSIENT_FOR).
  bool managed = false;
  bool listed = true;
  Window transientFor = 0;
  // Minimised as the window manager shows it (WM_STATE IconicState), or
  // asked to be; the states asked of it whose WM_STATE has not come back
  // (true: iconic), read until then as stale.
  bool shownIconic = false;
  std::deque<bool> askedIconic;
  // The window manager minimised or restored the window and the window's
  // thread has not yet had as many WM_SYSCOMMANDs: nothing is asked of the
  // manager until it has.
  int following = 0;
  // Minimised in the layer while no window manager ran: shown as it is.
  bool iconicAlone = false;
};

struct X11State {
  std::mutex mutex;  // guards everything below but the display itself
  Display* dpy = nullptr;
  std::string triedName;
  std::unordered_map<HWND, XWin> windows;
  std::unordered_map<Window, HWND> owners;
  Atom wmProtocols = 0, wmDelete = 0, netWmName = 0, utf8String = 0, netWmIcon = 0;
  Atom motifHints = 0, netWmType = 0, netWmTypeNormal = 0, netSupported = 0, netMoveResize = 0;
  Atom wmState = 0, netWmState = 0, netWmStateHidden = 0, netWmSkipTaskbar = 0, netWmSkipPager = 0;
  bool restack = false;  // a window manager moved a frame of ours in the stacking
  std::atomic<bool> lost{false};  // the connection broke: no Xlib call any more
  std::chrono::steady_clock::time_point lastTry{};
  std::vector<HWND> shownBefore;  // windows to show again on the next server
  HCURSOR cursor = 0;              // the shape last shown
  std::unordered_map<unsigned, Cursor> fontCursors;
};

}  // namespace

void KeepBrokenPipeFromEndingTheProgram() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

namespace {

X11State& State() {
  static auto* s = new X11State();  // the event thread may outlive static destructors
  return *s;
}

void EventLoop(Display* dpy);

int OnIoError(Display*) { return 0; }
// A request on a window another client changed meanwhile (a window manager
// framing it between a read of the window tree and a restack) fails
// harmlessly.
int OnError(Display*, XErrorEvent*) { return 0; }
// Instead of ending the process, Xlib returns from the call that failed.
void OnIoExit(Display*, void*) { State().lost = true; }

// A server that is gone is asked for again at most once a second.
constexpr auto kRetry = std::chrono::seconds(1);

// True once the connection is broken. A server that has gone away is seen on
// the socket before any Xlib call is made: once Xlib itself meets the broken
// connection, it leaves the display locked by the thread that met it, and
// cairo waits on such a display for ever for requests it cannot see done.
bool GoneLocked(X11State& s) {
  if (s.lost) return true;
  pollfd p{ConnectionNumber(s.dpy), POLLRDHUP, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL))) s.lost = true;
  return s.lost;
}

Display* ConnectLocked(X11State& s) {
  if (s.dpy) return GoneLocked(s) ? nullptr : s.dpy;
  const char* name = std::getenv("DISPLAY");
  auto now = std::chrono::steady_clock::now();
  if (!name || !*name || (s.triedName == name && now - s.lastTry < kRetry)) return nullptr;
  s.triedName = name;
  s.lastTry = now;
  XInitThreads();
  KeepBrokenPipeFromEndingTheProgram();
  s.dpy = XOpenDisplay(name);
  if (!s.dpy) return nullptr;
  XSetErrorHandler(OnError);
  XSetIOErrorHandler(OnIoError);
  XSetIOErrorExitHandler(s.dpy, OnIoExit, nullptr);
  s.wmProtocols = XInternAtom(s.dpy, "WM_PROTOCOLS", False);
  s.wmDelete = XInternAtom(s.dpy, "WM_DELETE_WINDOW", False);
  s.netWmName = XInternAtom(s.dpy, "_NET_WM_NAME", False);
  s.utf8String = XInternAtom(s.dpy, "UTF8_STRING", False);
  s.netWmIcon = XInternAtom(s.dpy, "_NET_WM_ICON", False);
  s.motifHints = XInternAtom(s.dpy, "_MOTIF_WM_HINTS", False);
  s.netWmType = XInternAtom(s.dpy, "_NET_WM_WINDOW_TYPE", False);
  s.netWmTypeNormal = XInternAtom(s.dpy, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  // A window manager restacking the frames of ours is seen on the root window.
  XSelectInput(s.dpy, DefaultRootWindow(s.dpy), SubstructureNotifyMask);
  s.netSupported = XInternAtom(s.dpy, "_NET_SUPPORTED", False);
  s.netMoveResize = XInternAtom(s.dpy, "_NET_WM_MOVERESIZE", False);
  s.wmState = XInternAtom(s.dpy, "WM_STATE", False);
  s.netWmState = XInternAtom(s.dpy, "_NET_WM_STATE", False);
  s.netWmStateHidden = XInternAtom(s.dpy, "_NET_WM_STATE_HIDDEN", False);
  s.netWmSkipTaskbar = XInternAtom(s.dpy, "_NET_WM_STATE_SKIP_TASKBAR", False);
  s.netWmSkipPager = XInternAtom(s.dpy, "_NET_WM_STATE_SKIP_PAGER", False);
  X11KeyboardOpen(s.dpy);
  std::thread(EventLoop, s.dpy).detach();
  // The windows shown on a server that went away come back on this one.
  for (HWND hwnd : s.shownBefore) InvalidateRect(hwnd, nullptr, TRUE);
  s.shownBefore.clear();
  return s.dpy;
}

// The layer's own timer on a window no server took: its paint asks the
// server again (ShowCanvasOnDisplay) once a retry is due. A timer of the
// window's own thread ends with the window and with the program, as a
// thread of its own would not.
constexpr UINT_PTR kShowAgainTimer = 0x7E11;

void ShowAgain(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// `root` was painted but no connection could be made: unless DISPLAY names
// no server at all, it is painted again when the next try is due.
void ShowWhenConnectedLocked(X11State& s, HWND root) {
  const char* name = std::getenv("DISPLAY");
  if (s.dpy != nullptr || !name || !*name) return;
  SetTimer(root, kShowAgainTimer, static_cast<UINT>(std::chrono::milliseconds(kRetry).count()), ShowAgain);
}

void SetTitle(X11State& s, Window win, HWND hwnd) {
  char gbk[512] = {};
  GetWindowTextA(hwnd, gbk, sizeof gbk);
  std::string title = codepage::GbkToUtf8(gbk);
  Xutf8SetWMProperties(s.dpy, win, title.c_str(), title.c_str(), nullptr, 0, nullptr, nullptr, nullptr);
  XChangeProperty(s.dpy, win, s.netWmName, s.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
}

// The desktop gives a task bar button to an unowned top-level window that
// is no tool window, and to any window asking for one.
bool HasTaskBarButton(HWND root) {
  const LONG exStyle = GetWindowLongA(root, GWL_EXSTYLE);
  if (exStyle & WS_EX_APPWINDOW) return true;
  if (exStyle & WS_EX_TOOLWINDOW) return false;
  return GetWindow(root, GW_OWNER) == 0 && (GetWindowLongA(root, GWL_STYLE) & WS_CHILD) == 0;
}

bool HasCaption(HWND root) { return (GetWindowLongA(root, GWL_STYLE) & WS_CAPTION) != 0; }

// A change of _NET_WM_STATE asked of the window manager for a window it
// manages, as the client message it takes: remove (0) or add (1) up to two
// states, from a normal application (1).
void AskStateLocked(X11State& s, Window win, bool add, Atom first, Atom second) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = win;
  ev.xclient.message_type = s.netWmState;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = add ? 1 : 0;
  ev.xclient.data.l[1] = long(first);
  ev.xclient.data.l[2] = long(second);
  ev.xclient.data.l[3] = 1;
  XSendEvent(s.dpy, DefaultRootWindow(s.dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// A window manager frames a window without a caption of its own with
// nothing (no title bar, no border), as a normal application window, and
// places it where the layer asked.
void AskNoFrameLocked(X11State& s, Window win, const RECT& r) {
  // flags (decorations given), functions, decorations (none), input mode, status
  const long motif[5] = {2, 0, 0, 0, 0};
  XChangeProperty(s.dpy, win, s.motifHints, s.motifHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  const long normal = long(s.netWmTypeNormal);
  XChangeProperty(s.dpy, win, s.netWmType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&normal), 1);
  XSizeHints size{};
  size.flags = USPosition | USSize | PPosition | PSize | PWinGravity;
  size.x = r.left;
  size.y = r.top;
  size.width = r.right - r.left;
  size.height = r.bottom - r.top;
  size.win_gravity = StaticGravity;
  XSetWMNormalHints(s.dpy, win, &size);
}

// Whether a task bar lists the window follows its owner and its
// WS_EX_TOOLWINDOW / WS_EX_APPWINDOW style, also when they change after its
// X window was made. A window with a caption, or one the task bar lists, is
// left to the window manager; pop-ups, menus, tool tips and tool windows go
// exactly where they are asked to, above the windows it manages. A window
// the manager manages and the task bar does not list (an owned window with
// a caption, or one that stopped being listed) stays managed, left out of
// the task bar and the pager, and belongs to its owner's window
// (WM_TRANSIENT_FOR).
void FollowListingLocked(X11State& s, HWND root, XWin& w) {
  const bool caption = HasCaption(root);
  const bool listed = HasTaskBarButton(root);
  if (!w.managed && (caption || listed)) {
    // An override-redirect window reaches the window manager only when it
    // is mapped again without that flag.
    if (w.mapped) XUnmapWindow(s.dpy, w.win);
    w.mapped = false;
    XSetWindowAttributes attrs{};
    attrs.override_redirect = False;
    XChangeWindowAttributes(s.dpy, w.win, CWOverrideRedirect, &attrs);
    if (!caption) AskNoFrameLocked(s, w.win, w.rect);
    w.managed = true;
  }
  if (!w.managed) return;
  if (listed != w.listed) {
    w.listed = listed;
    if (w.mapped) {
      AskStateLocked(s, w.win, !listed, s.netWmSkipTaskbar, s.netWmSkipPager);
    } else if (listed) {
      XDeleteProperty(s.dpy, w.win, s.netWmState);
    } else {
      // Read by the window manager when the window is mapped.
      const long skip[2] = {long(s.netWmSkipTaskbar), long(s.netWmSkipPager)};
      XChangeProperty(s.dpy, w.win, s.netWmState, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(skip), 2);
    }
  }
  Window transientFor = 0;
  if (HWND owner = GetWindow(root, GW_OWNER)) {
    auto it = s.windows.find(owner);
    if (it != s.windows.end() && it->second.managed) transientFor = it->second.win;
  }
  if (transientFor != w.transientFor) {
    w.transientFor = transientFor;
    if (transientFor != 0) {
      XSetTransientForHint(s.dpy, w.win, transientFor);
    } else {
      XDeleteProperty(s.dpy, w.win, XA_WM_TRANSIENT_FOR);
    }
  }
}

XWin* FindOrMakeLocked(X11State& s, HWND root) {
  auto it = s.windows.find(root);
  if (it != s.windows.end()) return &it->second;
  RECT r;
  if (!GetWindowRect(root, &r) || r.right <= r.left || r.bottom <= r.top) return nullptr;
  int screen = DefaultScreen(s.dpy);
  XSetWindowAttributes attrs{};
  attrs.background_pixel = BlackPixel(s.dpy, screen);
  attrs.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                     StructureNotifyMask | ExposureMask | PropertyChangeMask;
  const bool caption = HasCaption(root);
  const bool managed = caption || HasTaskBarButton(root);
  attrs.override_redirect = managed ? False : True;
  Window win = XCreateWindow(s.dpy, RootWindow(s.dpy, screen), r.left, r.top, unsigned(r.right - r.left),
                             unsigned(r.bottom - r.top), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWEventMask | CWOverrideRedirect, &attrs);
  XSetWMProtocols(s.dpy, win, &s.wmDelete, 1);
  SetTitle(s, win, root);
  if (managed && !caption) AskNoFrameLocked(s, win, r);
  if (GetWindowLongA(root, GWL_EXSTYLE) & WS_EX_NOACTIVATE) {
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(s.dpy, win, &hints);
  }
  XWin& w = s.windows[root];
  w.win = win;
  w.top = win;
  w.rect = r;
  w.managed = managed;
  w.requested.push_back(r);
  w.surface = cairo_xlib_surface_create(s.dpy, win, DefaultVisual(s.dpy, screen), r.right - r.left, r.bottom - r.top);
  s.owners[win] = root;
  X11KeyboardAttach(s.dpy, win, attrs.event_mask);
  FollowListingLocked(s, root, w);
  return &w;
}

// The layer's top-level windows, top first.
std::vector<HWND> LayerZOrder() {
  std::vector<HWND> order;
  EnumWindows(
      [](HWND hwnd, LPARAM out) {
        reinterpret_cast<std::vector<HWND>*>(out)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&order));
  return order;
}

// Restacks our X11 windows as the layer orders their windows. Without a
// window manager each window found above the one that should be right above
// it goes right below that one; windows already in order and other clients'
// windows stay. The frames a window manager put windows of ours in are its
// own to stack: the windows standing on the root window themselves (pop-ups,
// menus, tool tips) follow them instead, each found below the one that should
// be right below it going right above that one.
void RestackLocked(X11State& s) {
  Window rootWin = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(s.dpy, DefaultRootWindow(s.dpy), &rootWin, &parent, &children, &n)) return;
  std::unordered_map<Window, const XWin*> byTop;
  for (const auto& [hwnd, w] : s.windows) byTop[w.top] = &w;
  std::vector<const XWin*> now;  // ours on the root window or framed there, top first
  for (unsigned i = n; i-- > 0;) {
    auto it = byTop.find(children[i]);
    if (it != byTop.end()) now.push_back(it->second);
  }
  if (children) XFree(children);
  std::vector<const XWin*> wanted;
  for (HWND hwnd : LayerZOrder()) {
    auto it = s.windows.find(hwnd);
    if (it != s.windows.end() && std::find(now.begin(), now.end(), &it->second) != now.end()) {
      wanted.push_back(&it->second);
    }
  }
  std::erase_if(now, [&](const XWin* w) { return std::find(wanted.begin(), wanted.end(), w) == wanted.end(); });
  if (now == wanted) return;
  const auto at = [&now](const XWin* w) { return std::find(now.begin(), now.end(), w); };
  const bool framed = std::any_of(now.begin(), now.end(), [](const XWin* w) { return w->top != w->win; });
  XWindowChanges change{};
  if (!framed) {
    for (size_t i = 1; i < wanted.size(); ++i) {
      if (at(wanted[i]) > at(wanted[i - 1])) continue;
      change.sibling = wanted[i - 1]->win;
      change.stack_mode = Below;
      XConfigureWindow(s.dpy, wanted[i]->win, CWSibling | CWStackMode, &change);
      now.erase(at(wanted[i]));
      now.insert(at(wanted[i - 1]) + 1, wanted[i]);
    }
  } else {
    for (size_t i = wanted.size() - 1; i-- > 0;) {
      const XWin* self = wanted[i];
      if (at(self) < at(wanted[i + 1]) || self->top != self->win) continue;
      change.sibling = wanted[i + 1]->top;
      change.stack_mode = Above;
      XConfigureWindow(s.dpy, self->win, CWSibling | CWStackMode, &change);
      now.erase(at(self));
      now.insert(at(wanted[i + 1]), self);
    }
  }
  // Another client reading the stacking next sees it done.
  XSync(s.dpy, False);
}

// The window of the root window's that holds `win`.
Window TopOfLocked(X11State& s, Window win) {
  for (;;) {
    Window rootWin = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(s.dpy, win, &rootWin, &parent, &children, &n)) return win;
    if (children) XFree(children);
    if (parent == 0 || parent == rootWin) return win;
    win = parent;
  }
}

// The window's icons as the window manager takes them: for each picture its
// width, its height and its pixels row by row, each 0xAARRGGBB in a CARDINAL
// (a long on the client's side, whatever its size); the big icon first.
void FollowIconsLocked(X11State& s, HWND root, XWin& w) {
  const DesktopIcons icons = DesktopIconsOf(root);
  if (icons == w.icons) return;
  w.icons = icons;
  std::vector<long> cardinals;
  std::vector<uint32_t> argb;
  // One icon set as both kinds is one picture.
  const HICON small = icons.small != icons.big ? icons.small : 0;
  for (HICON icon : {icons.big, small}) {
    int width = 0, height = 0;
    if (icon == 0 || !IconPixels(icon, width, height, argb)) continue;
    cardinals.push_back(width);
    cardinals.push_back(height);
    cardinals.insert(cardinals.end(), argb.begin(), argb.end());
  }
  if (cardinals.empty()) {
    XDeleteProperty(s.dpy, w.win, s.netWmIcon);
    return;
  }
  XChangeProperty(s.dpy, w.win, s.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(cardinals.data()), int(cardinals.size()));
}

// A window manager runs when a client redirects the root window's children.
bool WindowManagerRunsLocked(X11State& s) {
  XWindowAttributes a{};
  return XGetWindowAttributes(s.dpy, DefaultRootWindow(s.dpy), &a) && (a.all_event_masks & SubstructureRedirectMask);
}

// The state a window manager mapping `w` gives it: minimised when the
// layer's window is (ShowWindow(SW_SHOWMINIMIZED) before it was ever shown).
void AskInitialStateLocked(X11State& s, HWND root, XWin& w) {
  const bool iconic = IsIconic(root) != FALSE && WindowManagerRunsLocked(s);
  XWMHints hints{};
  if (XWMHints* now = XGetWMHints(s.dpy, w.win)) {
    hints = *now;
    XFree(now);
  }
  hints.flags |= StateHint;
  hints.initial_state = iconic ? IconicState : NormalState;
  XSetWMHints(s.dpy, w.win, &hints);
  w.shownIconic = iconic;
  w.askedIconic.clear();
  if (iconic) w.askedIconic.push_back(true);
}

// A managed window minimised or restored in the layer (ShowWindow,
// WM_SYSCOMMAND) is minimised or restored by the window manager: it then
// shows it in its task bar only. Without a window manager a minimised
// window stays on the screen as the layer paints it.
void FollowIconicLocked(X11State& s, HWND root, XWin& w) {
  if (!w.managed || !w.mapped || w.following > 0) return;
  const bool iconic = IsIconic(root) != FALSE;
  if (!iconic) w.iconicAlone = false;
  if (iconic == w.shownIconic || (iconic && w.iconicAlone)) return;
  if (iconic && !WindowManagerRunsLocked(s)) {
    w.iconicAlone = true;
    return;
  }
  if (iconic) {
    XIconifyWindow(s.dpy, w.win, DefaultScreen(s.dpy));
  } else {
    XMapWindow(s.dpy, w.win);  // back to the normal state
  }
  w.shownIconic = iconic;
  w.askedIconic.push_back(iconic);
  if (w.askedIconic.size() > 8) w.askedIconic.pop_front();
}

// Follows the window's visibility, geometry, icons, listing and minimising.
void SyncLocked(X11State& s, HWND root, XWin& w) {
  FollowIconsLocked(s, root, w);
  FollowListingLocked(s, root, w);
  bool visible = IsWindowVisible(root) != FALSE;
  RECT r;
  if (GetWindowRect(root, &r) && (r.left != w.rect.left || r.top != w.rect.top || r.right != w.rect.right ||
                                  r.bottom != w.rect.bottom) && r.right > r.left && r.bottom > r.top) {
    XMoveResizeWindow(s.dpy, w.win, r.left, r.top, unsigned(r.right - r.left), unsigned(r.bottom - r.top));
    cairo_xlib_surface_set_size(w.surface, r.right - r.left, r.bottom - r.top);
    w.rect = r;
    w.requested.push_back(r);
    if (w.requested.size() > 32) w.requested.pop_front();
  }
  if (visible && !w.mapped) {
    // Above other clients' windows, as it always came, but among ours in
    // its place in the layer's z-order rather than over all of them.
    XRaiseWindow(s.dpy, w.win);
    RestackLocked(s);
    if (w.managed) AskInitialStateLocked(s, root, w);
    XMapWindow(s.dpy, w.win);
    // A window manager drops _NET_WM_STATE when it lets go of a window it
    // saw unmapped, and may do so after the layer wrote the property for
    // the next map: an unlisted window asks again once it is mapped (the
    // manager takes the request after the map, in the order they came).
    if (w.managed && !w.listed) AskStateLocked(s, w.win, true, s.netWmSkipTaskbar, s.netWmSkipPager);
  }
  if (!visible && w.mapped) {
    // A minimised window is withdrawn from the window manager, which no
    // longer shows it (an unmapped window's unmap it would not see).
    if (w.shownIconic) {
      XWithdrawWindow(s.dpy, w.win, DefaultScreen(s.dpy));
    } else {
      XUnmapWindow(s.dpy, w.win);
    }
    w.shownIconic = false;
    w.askedIconic.clear();
  }
  w.mapped = visible;
  FollowIconicLocked(s, root, w);
}

void CopyCanvas(HWND root, XWin& w, const RECT& area) {
  cairo_surface_t* canvas = AcquireCanvas(root);
  if (!canvas) return;
  cairo_t* cr = cairo_create(w.surface);
  cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
  cairo_clip(cr);
  cairo_set_source_surface(cr, canvas, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(w.surface);
  cairo_surface_destroy(canvas);
}

// An exposed area travels in a posted message's word: four 16-bit numbers.
WPARAM PackArea(const XExposeEvent& e) {
  const auto part = [](int v) { return static_cast<WPARAM>(std::clamp(v, 0, 0xFFFF)); };
  return part(e.x) | part(e.y) << 16 | part(e.width) << 32 | part(e.height) << 48;
}

// Runs on the thread of the window whose X window was exposed (a posted
// timer message with a procedure runs it there).
void ShowExposedArea(HWND root, UINT, UINT_PTR packed, DWORD) {
  const auto part = [packed](int at) { return static_cast<LONG>((packed >> at) & 0xFFFF); };
  const RECT area{part(0), part(16), part(0) + part(32), part(16) + part(48)};
  ShowCanvasOnDisplay(root, area);
}

// The cursor font's shape for a cursor of the layer (IDC_ numbers).
unsigned FontCursorOf(HCURSOR cursor) {
  switch (cursor) {
    case 32513: return XC_xterm;
    case 32514: return XC_watch;
    case 32515: return XC_crosshair;
    case 32642: return XC_bottom_right_corner;
    case 32643: return XC_bottom_left_corner;
    case 32644: return XC_sb_h_double_arrow;
    case 32645: return XC_sb_v_double_arrow;
    case 32646: return XC_fleur;
    case 32648: return XC_X_cursor;
    case 32649: return XC_hand2;
    default: return XC_left_ptr;
  }
}

// The shape SetCursor chose last, on every window of the program.
void FollowCursorLocked(X11State& s) {
  HCURSOR cursor = GetCursor();
  if (cursor == s.cursor) return;
  s.cursor = cursor;
  unsigned shape = FontCursorOf(cursor);
  auto it = s.fontCursors.find(shape);
  if (it == s.fontCursors.end()) it = s.fontCursors.emplace(shape, XCreateFontCursor(s.dpy, shape)).first;
  for (auto& [hwnd, w] : s.windows) XDefineCursor(s.dpy, w.win, it->second);
}

void SyncAll(X11State& s) {
  std::lock_guard<std::mutex> lock(s.mutex);
  if (GoneLocked(s)) return;
  FollowCursorLocked(s);
  if (s.restack) {
    s.restack = false;
    RestackLocked(s);
  }
  for (auto it = s.windows.begin(); it != s.windows.end() && !s.lost;) {
    // A top-level window made a child of another of ours (SetParent) is
    // drawn in that window's canvas from then on: its own X window goes, and
    // with it its task bar button.
    if (!IsWindow(it->first) || GetAncestor(it->first, GA_ROOT) != it->first) {
      cairo_surface_destroy(it->second.surface);
      X11KeyboardDetach(it->second.win);
      XDestroyWindow(s.dpy, it->second.win);
      s.owners.erase(it->second.win);
      it = s.windows.erase(it);
      continue;
    }
    SyncLocked(s, it->first, it->second);
    ++it;
  }
  if (!s.lost) XFlush(s.dpy);
  DropDeadCanvases();
}

void OnButton(HWND root, const XButtonEvent& e, bool press) {
  POINT pt{e.x, e.y};
  ClientToScreen(root, &pt);
  if (e.button == Button4 || e.button == Button5) {
    if (!press) return;
    HWND target = WindowFromPoint(pt);
    short delta = e.button == Button4 ? 120 : -120;
    if (target) PostMessageA(target, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(pt.x, pt.y));
    return;
  }
  static const UINT down[] = {0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
  static const UINT up[] = {0, WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
  if (e.button < 1 || e.button > 3) return;
  InjectMouseInput(press ? down[e.button] : up[e.button], pt.x, pt.y);
}

void OnConfigure(Display* dpy, HWND root, const XConfigureEvent& e) {
  RECT r;
  if (!GetWindowRect(root, &r)) return;
  int x = 0, y = 0;
  {
    X11State& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.lost) return;
    Window child;
    XTranslateCoordinates(dpy, e.window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    const bool sized = e.width != r.right - r.left || e.height != r.bottom - r.top;
    const bool moved = x != r.left || y != r.top;
    auto it = s.windows.find(root);
    if (it != s.windows.end()) {
      RECT now{x, y, x + e.width, y + e.height};
      auto& asked = it->second.requested;
      for (auto a = asked.begin(); a != asked.end(); ++a) {
        if (EqualRect(&*a, &now)) {
          asked.erase(asked.begin(), a + 1);
          return;  // the echo of a change of ours
        }
      }
      if (!sized && !moved) return;
      it->second.rect = RECT{x, y, x + e.width, y + e.height};
      cairo_xlib_surface_set_size(it->second.surface, e.width, e.height);
    }
  }
  SetWindowPos(root, 0, x, y, e.width, e.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window manager's state of a window: NormalState, IconicState, or
// WithdrawnState when it has given none. A manager that keeps no WM_STATE
// is read from _NET_WM_STATE (hidden: minimised).
long ManagerStateLocked(X11State& s, Window win) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long state = WithdrawnState;
  if (XGetWindowProperty(s.dpy, win, s.wmState, 0, 2, False, s.wmState, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    if (format == 32 && count >= 1) state = reinterpret_cast<const long*>(data)[0];
    XFree(data);
    return state;
  }
  if (data != nullptr) XFree(data);
  data = nullptr;
  if (XGetWindowProperty(s.dpy, win, s.netWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    if (format == 32) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      state = std::find(atoms, atoms + count, s.netWmStateHidden) != atoms + count ? IconicState : NormalState;
    }
    XFree(data);
  }
  return state;
}

// Runs on the thread of a window the window manager minimised or restored:
// the window hears it as the system menu's command (what the layer does for
// SC_MINIMIZE and SC_RESTORE); restored, it is painted again.
void TakeManagerState(HWND root, UINT, UINT_PTR command, DWORD) {
  SendMessageA(root, WM_SYSCOMMAND, command, 0);
  if (command == SC_RESTORE) InvalidateRect(root, nullptr, TRUE);
  X11State& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(root);
  if (it != s.windows.end() && it->second.following > 0) --it->second.following;
}

// A change of WM_STATE or _NET_WM_STATE, or a map or unmap of the window:
// a minimise or restore by the window manager (its task bar, a pager) that
// the layer did not ask for goes to the window's thread.
void FollowManagerState(HWND root, const XEvent& ev) {
  X11State& s = State();
  UINT_PTR command = 0;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.lost) return;
    if (ev.type == PropertyNotify && ev.xproperty.atom != s.wmState && ev.xproperty.atom != s.netWmState) return;
    auto it = s.windows.find(root);
    if (it == s.windows.end()) return;
    XWin& w = it->second;
    if (!w.managed || !w.mapped) return;
    const long state = ManagerStateLocked(s, w.win);
    if (state != NormalState && state != IconicState) return;
    const bool iconic = state == IconicState;
    // The manager's answer to a state the layer asked of it.
    auto asked = std::find(w.askedIconic.begin(), w.askedIconic.end(), iconic);
    if (asked != w.askedIconic.end()) {
      w.askedIconic.erase(w.askedIconic.begin(), asked + 1);
      return;
    }
    // A state from before what was asked, or the one already followed.
    if (!w.askedIconic.empty() || iconic == w.shownIconic) return;
    w.shownIconic = iconic;
    ++w.following;
    command = iconic ? SC_MINIMIZE : SC_RESTORE;
  }
  PostMessageA(root, WM_TIMER, command, reinterpret_cast<LPARAM>(&TakeManagerState));
}

void Handle(Display* dpy, XEvent ev) {
  // Another client (xdotool, a layout switch) changed the keyboard's keys.
  X11State& s = State();
  if (ev.type == MappingNotify) {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.lost) XRefreshKeyboardMapping(&ev.xmapping);
    return;
  }
  HWND root = 0;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.lost) return;
    if (ev.xany.window == DefaultRootWindow(dpy)) {
      // A window manager raised or mapped the frame of a window of ours:
      // the windows of ours standing above it go on standing there.
      const Window moved = ev.type == ConfigureNotify ? ev.xconfigure.window
                           : ev.type == MapNotify     ? ev.xmap.window
                                                      : 0;
      for (const auto& [hwnd, w] : s.windows) {
        if (moved != 0 && w.top == moved && w.top != w.win) s.restack = true;
      }
      return;
    }
    auto it = s.owners.find(ev.xany.window);
    if (it == s.owners.end()) return;
    root = it->second;
    if (ev.type == ReparentNotify) {
      auto framed = s.windows.find(root);
      if (framed != s.windows.end()) framed->second.top = TopOfLocked(s, framed->second.win);
      s.restack = true;
      return;
    }
  }
  switch (ev.type) {
    case ButtonPress: OnButton(root, ev.xbutton, true); break;
    case ButtonRelease: OnButton(root, ev.xbutton, false); break;
    case MotionNotify: {
      POINT pt{ev.xmotion.x, ev.xmotion.y};
      ClientToScreen(root, &pt);
      InjectMouseInput(WM_MOUSEMOVE, pt.x, pt.y);
      break;
    }
    case KeyPress:
    case KeyRelease: {
      XKeyEvent key = ev.xkey;
      std::lock_guard<std::mutex> lock(s.mutex);
      if (!s.lost) X11KeyboardDeliver(key);
      break;
    }
    case ConfigureNotify: OnConfigure(dpy, root, ev.xconfigure); break;
    case Expose:
      // The canvas is read on the window's own thread, which paints it: this
      // thread would read pixels while they are being drawn.
      PostMessageA(root, WM_TIMER, PackArea(ev.xexpose), reinterpret_cast<LPARAM>(&ShowExposedArea));
      break;
    case ClientMessage:
      if (Atom(ev.xclient.data.l[0]) == s.wmDelete) PostMessageA(root, WM_CLOSE, 0, 0);
      break;
    case PropertyNotify:
    case MapNotify:
    case UnmapNotify: FollowManagerState(root, ev); break;
    default: break;
  }
}

// Reads the display's events until the connection breaks.
void ReadEvents(Display* dpy) {
  pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
  while (!State().lost) {
    poll(&pfd, 1, 50);
    // Only this thread reads events; the painting threads only send requests.
    // Every Xlib call on the connection is made under the state's lock: when
    // the server goes away, Xlib's own locking is left unbalanced by the
    // I/O error, and a second thread inside Xlib at that moment would wait
    // for ever. Under the lock, the first call to fail marks the connection
    // lost before any other call is made.
    std::vector<XEvent> events;
    {
      std::lock_guard<std::mutex> lock(State().mutex);
      while (!State().lost && XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        // The input method takes the keys it composes with.
        if (XFilterEvent(&ev, 0)) continue;
        events.push_back(ev);
      }
    }
    for (const XEvent& ev : events) {
      if (State().lost) return;
      Handle(dpy, ev);
    }
    SyncAll(State());
  }
}

// The server went away: its windows, surfaces and input contexts cannot be
// freed through a broken connection and are let go; the windows are shown
// again when a server can be reached.
void ForgetDisplayLocked(X11State& s) {
  for (auto& [hwnd, w] : s.windows) s.shownBefore.push_back(hwnd);
  s.windows.clear();
  s.owners.clear();
  s.fontCursors.clear();
  s.cursor = 0;
  X11KeyboardForgetAll();
  s.dpy = nullptr;
  s.triedName.clear();
  s.lost = false;
}

// Reads the display until the connection breaks, then lets it go; the
// next paint of any window connects again (ConnectLocked).
void EventLoop(Display* dpy) {
  ReadEvents(dpy);
  X11State& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  ForgetDisplayLocked(s);
}

// A window manager moves and sizes on request when it says so in the root
// window's _NET_SUPPORTED list.
bool WindowManagerMovesLocked(X11State& s) {
  Window root = DefaultRootWindow(s.dpy);
  if (!WindowManagerRunsLocked(s)) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(s.dpy, root, s.netSupported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                         &data) != Success || data == nullptr) {
    return false;
  }
  bool moves = false;
  if (type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    moves = std::find(atoms, atoms + count, s.netMoveResize) != atoms + count;
  }
  XFree(data);
  return moves;
}

bool PointerLocked(X11State& s, POINT* pt) {
  Window rootWin = 0, child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned buttons = 0;
  if (!XQueryPointer(s.dpy, DefaultRootWindow(s.dpy), &rootWin, &child, &x, &y, &wx, &wy, &buttons)) return false;
  *pt = POINT{x, y};
  return true;
}

}  // namespace

bool MoveSizeByWindowManager(HWND root, bool size) {
  X11State& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.dpy == nullptr || s.lost) return false;
  auto it = s.windows.find(root);
  if (it == s.windows.end() || !it->second.mapped) return false;
  // A window without a frame of its own is not the manager's to move.
  XWindowAttributes a{};
  if (!XGetWindowAttributes(s.dpy, it->second.win, &a) || a.override_redirect) return false;
  if (!WindowManagerMovesLocked(s)) return false;
  POINT pointer{};
  PointerLocked(s, &pointer);
  constexpr long kSizeKeyboard = 9, kMoveKeyboard = 10, kFromApplication = 1;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = it->second.win;
  ev.xclient.message_type = s.netMoveResize;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = pointer.x;
  ev.xclient.data.l[1] = pointer.y;
  ev.xclient.data.l[2] = size ? kSizeKeyboard : kMoveKeyboard;
  ev.xclient.data.l[3] = 0;  // chosen from a menu: no button is held
  ev.xclient.data.l[4] = kFromApplication;
  XSendEvent(s.dpy, DefaultRootWindow(s.dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(s.dpy);
  return true;
}

bool PointerOnDisplay(POINT* pt) {
  X11State& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.dpy != nullptr && !s.lost && PointerLocked(s, pt);
}

void FollowStackingOnDisplay() {
  X11State& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.dpy == nullptr || GoneLocked(s)) return;
  RestackLocked(s);
}

void ShowCanvasOnDisplay(HWND root, const RECT& area) {
  X11State& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!ConnectLocked(s)) {
    ShowWhenConnectedLocked(s, root);
    return;
  }
  XWin* w = FindOrMakeLocked(s, root);
  if (!w || s.lost) return;
  SyncLocked(s, root, *w);
  if (GoneLocked(s)) return;
  CopyCanvas(root, *w, area);
  if (GoneLocked(s)) return;
  X11ShowLayeredLook(s.dpy, w->win, root);
  if (!s.lost) XFlush(s.dpy);
}

}  // namespace winapi
