// The monitor set read from the X server over a connection of its own, so
// that asking for metrics does not wait on the painting side's connection
// and works before any window is shown. The connection stays open and is
// asked, without blocking, whether the server reported a change (RandR
// screen changes, the root window's size, the window manager's
// _NET_WORKAREA); only then is the set read again.
#include "X11Monitors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>

#include "X11Display.h"
#include "winapi/winuser.h"

namespace winapi {
namespace {

// SetMonitorSet takes at most this many.
constexpr size_t kMostMonitors = 16;
// A server that does not answer is asked for again at most once a second.
constexpr auto kRetry = std::chrono::seconds(1);

struct Connection {
  std::mutex mutex;  // guards everything below and every call on the display
  Display* dpy = nullptr;
  std::string name;
  std::atomic<bool> lost{false};
  bool randrMonitors = false;  // the server knows RandR 1.5 monitors
  Atom workArea = 0, currentDesktop = 0;
  bool stale = true;
  std::vector<MonitorArea> monitors;
  std::string failedName;
  std::chrono::steady_clock::time_point failedAt{};
};

Connection& TheConnection() {
  static auto* c = new Connection;  // may be asked from threads outliving static destructors
  return *c;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }
int IgnoreIoError(Display*) { return 0; }
// Instead of ending the process, Xlib returns from the call that failed.
void OnLost(Display*, void* connection) { static_cast<Connection*>(connection)->lost = true; }

bool OpenLocked(Connection& c, const std::string& name) {
  auto now = std::chrono::steady_clock::now();
  if (c.failedName == name && now - c.failedAt < kRetry) return false;
  XInitThreads();
  KeepBrokenPipeFromEndingTheProgram();
  Display* dpy = XOpenDisplay(name.c_str());
  if (dpy == nullptr) {
    c.failedName = name;
    c.failedAt = now;
    return false;
  }
  XSetErrorHandler(IgnoreErrors);
  XSetIOErrorHandler(IgnoreIoError);
  XSetIOErrorExitHandler(dpy, OnLost, &c);
  c.dpy = dpy;
  c.name = name;
  c.lost = false;
  c.stale = true;
  c.failedName.clear();
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  c.randrMonitors = XRRQueryExtension(dpy, &eventBase, &errorBase) && XRRQueryVersion(dpy, &major, &minor) &&
                    (major > 1 || (major == 1 && minor >= 5));
  Window root = DefaultRootWindow(dpy);
  if (c.randrMonitors) XRRSelectInput(dpy, root, RRScreenChangeNotifyMask);
  XSelectInput(dpy, root, StructureNotifyMask | PropertyChangeMask);
  c.workArea = XInternAtom(dpy, "_NET_WORKAREA", False);
  c.currentDesktop = XInternAtom(dpy, "_NET_CURRENT_DESKTOP", False);
  return true;
}

// A broken connection cannot be closed through Xlib and is let go.
void CloseLocked(Connection& c) {
  if (c.dpy != nullptr && !c.lost) XCloseDisplay(c.dpy);
  c.dpy = nullptr;
  c.name.clear();
  c.monitors.clear();
}

// Up to `count` CARDINALs of a root window property; empty when it is not set.
std::vector<long> RootCardinals(Display* dpy, Atom property, long count) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, rest = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), property, 0, count, False, XA_CARDINAL, &type, &format,
                         &items, &rest, &data) == Success && data != nullptr) {
    if (type == XA_CARDINAL && format == 32) {
      const long* longs = reinterpret_cast<const long*>(data);  // format 32 comes as longs
      values.assign(longs, longs + items);
    }
    XFree(data);
  }
  return values;
}

// The work area of the current desktop, when a window manager sets one.
bool WorkAreaOf(Connection& c, RECT& area) {
  std::vector<long> desktop = RootCardinals(c.dpy, c.currentDesktop, 1);
  long index = desktop.empty() ? 0 : desktop[0];
  std::vector<long> areas = RootCardinals(c.dpy, c.workArea, 4 * (index + 1));
  if (areas.size() < size_t(4 * (index + 1))) return false;
  const long* a = &areas[size_t(4 * index)];
  area = RECT{int(a[0]), int(a[1]), int(a[0] + a[2]), int(a[1] + a[3])};
  return a[2] > 0 && a[3] > 0;
}

std::vector<MonitorArea> ReadMonitors(Connection& c) {
  std::vector<MonitorArea> monitors;
  int count = 0;
  XRRMonitorInfo* info = c.randrMonitors ? XRRGetMonitors(c.dpy, DefaultRootWindow(c.dpy), True, &count) : nullptr;
  for (int i = 0; i < count && monitors.size() < kMostMonitors; ++i) {
    RECT r{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
    if (r.right <= r.left || r.bottom <= r.top) continue;
    auto at = info[i].primary ? monitors.begin() : monitors.end();
    monitors.insert(at, MonitorArea{r, r});
  }
  if (info != nullptr) XRRFreeMonitors(info);
  if (monitors.empty()) {
    int screen = DefaultScreen(c.dpy);
    RECT r{0, 0, DisplayWidth(c.dpy, screen), DisplayHeight(c.dpy, screen)};
    monitors.push_back(MonitorArea{r, r});
  }
  // _NET_WORKAREA is one rectangle over all monitors: each monitor keeps its part.
  RECT work;
  if (WorkAreaOf(c, work)) {
    for (MonitorArea& m : monitors) {
      RECT part;
      if (IntersectRect(&part, &m.rect, &work)) m.work = part;
    }
  }
  return monitors;
}

// Takes the events the server sent: RandR's and the root window's size
// change the set, of the root's properties only the work area and the
// current desktop do.
void TakeEventsLocked(Connection& c) {
  while (!c.lost && XEventsQueued(c.dpy, QueuedAfterReading) > 0) {
    XEvent ev;
    XNextEvent(c.dpy, &ev);
    if (ev.type == PropertyNotify) {
      if (ev.xproperty.atom == c.workArea || ev.xproperty.atom == c.currentDesktop) c.stale = true;
      continue;
    }
    if (c.randrMonitors) XRRUpdateConfiguration(&ev);
    c.stale = true;
  }
}

}  // namespace

bool X11CurrentMonitors(std::vector<MonitorArea>& monitors) {
  Connection& c = TheConnection();
  std::lock_guard<std::mutex> lock(c.mutex);
  const char* env = std::getenv("DISPLAY");
  std::string name = env != nullptr ? env : "";
  if (c.dpy != nullptr && (c.lost || c.name != name)) CloseLocked(c);
  if (name.empty()) return false;
  if (c.dpy == nullptr && !OpenLocked(c, name)) return false;
  TakeEventsLocked(c);
  if (c.lost) {
    // The server went away while nobody asked; the name may give another
    // one now (a server started again takes the number that came free).
    CloseLocked(c);
    if (!OpenLocked(c, name)) return false;
    TakeEventsLocked(c);
  }
  if (c.stale && !c.lost) {
    c.monitors = ReadMonitors(c);
    c.stale = false;
  }
  if (c.lost) {
    CloseLocked(c);
    return false;
  }
  monitors = c.monitors;
  return true;
}

}  // namespace winapi
