/*
 * Starts Xvfb and openbox as child processes and looks at their windows through Xlib. Each Start
 * forks, then waits for evidence that the program works: a display number on a pipe, or a probe
 * window put in a frame. Stop ends the child and reaps it. The remaining functions walk the window
 * tree, read properties and pixels, or change the keyboard map, on a connection the caller passes
 * or one opened for the call.
 */
#include "XServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include <X11/Xatom.h>

bool XServer::Installed() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

bool XServer::Start(const std::string& name) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  // Without -noreset the server starts over whenever its last client
  // leaves, and a client connecting meanwhile is turned away: a test's
  // probe closing its connection would refuse the program started next.
  pid_ = fork();
  if (pid_ == 0) {
    // The write end stays open across exec, since pipe sets no close-on-exec flag, and its number
    // goes to Xvfb as the -displayfd argument.
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    if (!name.empty()) {
      execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen_.c_str(), "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
    } else {
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen_.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
    }
    // Reached only if exec failed. Leaving closes the child's write end, so the parent reads the
    // end of the pipe and fails at once instead of after 20 s.
    _exit(127);
  }
  // With the parent's copy open, the read below could not see that the child has gone.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 200) <= 0) continue;
    char c[16];
    ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
    // The number may come in pieces, so reading goes on until the newline: "1" and then "2\n" give
    // the name ":12".
    number.append(c, size_t(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return false;
  name_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

void XServer::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

bool WindowManager::Installed() { return std::system("command -v openbox >/dev/null 2>&1") == 0; }

bool WindowManager::Start(const std::string& display, int limitMs) {
  pid_ = fork();
  if (pid_ == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) return false;
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  bool ready = false;
  // With WNOHANG, waitpid returns 0 while the child runs, so an openbox that ends early also ends
  // the wait.
  while (!ready && std::chrono::steady_clock::now() < end && waitpid(pid_, nullptr, WNOHANG) == 0) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    ready = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &rest, &data) == Success &&
            count == 1;
    if (data != nullptr) XFree(data);
    if (!ready) usleep(50 * 1000);
  }
  // Ready once it manages a window: a probe put in a frame of its own
  // (shown again now and then, should it have been mapped while the window
  // manager was still starting).
  const Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  bool managed = false;
  // The clock's zero point lies well back, so the first pass shows the probe without waiting 500
  // ms.
  auto shown = std::chrono::steady_clock::time_point{};
  while (ready && !managed && std::chrono::steady_clock::now() < end) {
    if (std::chrono::steady_clock::now() - shown > std::chrono::milliseconds(500)) {
      // Mapping a window that is mapped already makes no new request, so it is unmapped first to
      // give the window manager another one to act on.
      XUnmapWindow(dpy, probe);
      XMapWindow(dpy, probe);
      XSync(dpy, False);
      shown = std::chrono::steady_clock::now();
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    // The probe was created directly on the root window; another parent means the window manager
    // has framed it.
    managed = XQueryTree(dpy, probe, &root, &parent, &children, &n) && parent != root;
    if (children != nullptr) XFree(children);
    if (!managed) usleep(20 * 1000);
  }
  XDestroyWindow(dpy, probe);
  XCloseDisplay(dpy);
  return ready && managed;
}

void WindowManager::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

// Climbs until the parent is the root. With window 30 inside 20 and 20 on the root, the first pass
// moves to 20 and the second returns it. The root itself has parent 0 and comes back unchanged; if
// a query fails, the window reached so far is returned.
Window FrameOf(Display* dpy, Window win) {
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, win, &root, &parent, &children, &n)) return win;
    if (children != nullptr) XFree(children);
    if (parent == 0 || parent == root) return win;
    win = parent;
  }
}

std::vector<Window> ClientList(Display* dpy) {
  std::vector<Window> windows;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so up to 4096 windows are read. A missing property
  // leaves the result empty.
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_CLIENT_LIST", False), 0, 4096, False,
                         XA_WINDOW, &type, &format, &count, &rest, &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib hands 32-bit items as longs.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    windows.assign(longs, longs + count);
  }
  if (data != nullptr) XFree(data);
  return windows;
}

namespace {

// The viewable window titled `title` among the children of `parent` and,
// when `depth` allows, inside them (a window manager's frames).
Window FindMappedUnder(Display* dpy, Window parent, const std::string& title, int depth) {
  Window root, up, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (!XQueryTree(dpy, parent, &root, &up, &children, &n)) return 0;
  Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False), utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  for (unsigned i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    // A viewable window has all its ancestors mapped, so skipping one that is not viewable loses
    // no match inside it.
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char* data = nullptr;
    // 256 units are 1024 bytes, so a longer title is cut and does not match. Xlib adds a zero byte
    // after the data, which lets it be compared as a C string.
    if (XGetWindowProperty(dpy, children[i], netName, 0, 256, False, utf8, &type, &format, &count, &rest, &data) ==
            Success && data) {
      if (title == reinterpret_cast<char*>(data)) found = children[i];
      XFree(data);
    }
    if (!found && depth > 0) found = FindMappedUnder(dpy, children[i], title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

Window FindMapped(Display* dpy, const std::string& title) {
  // Another client's window may go between the listing and the look at it
  // (an input method's windows come and go): its BadWindow ends nothing.
  XSync(dpy, False);
  XErrorHandler before = XSetErrorHandler(IgnoreErrors);
  // Depth 2 covers three levels: the root's children, theirs, and one more.
  const Window found = FindMappedUnder(dpy, DefaultRootWindow(dpy), title, 2);
  // The handler is global to the process. The XSync before installing it gives earlier errors to
  // the previous handler; this one collects the search's own errors before that handler returns.
  XSync(dpy, False);
  XSetErrorHandler(before);
  return found;
}

bool WindowOrigin(const std::string& display, const std::string& title, int& x, int& y) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  const Window win = FindMapped(dpy, title);
  Window child = 0;
  // The window's corner (0, 0) is translated to root coordinates, which counts in the offset of
  // any frame around it. With no window found, x and y are left as they were.
  const bool found = win != 0 && XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  XCloseDisplay(dpy);
  return found;
}

bool MappedOrigin(const std::string& display, const std::string& title, int& x, int& y) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  bool found = false;
  // 20 s of elapsed time, however slowly a busy machine runs the loop.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    // Looked up anew in each pass, since the program may replace its window meanwhile. The
    // deadline is tested after the look, so there is at least one.
    const Window win = FindMapped(dpy, title);
    Window child = 0;
    found = win != 0 && XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    if (found || std::chrono::steady_clock::now() >= end) break;
    usleep(50 * 1000);
  }
  XCloseDisplay(dpy);
  return found;
}

unsigned long PixelAt(Display* dpy, Window win, int x, int y) {
  XImage* img = XGetImage(dpy, win, x, y, 1, 1, AllPlanes, ZPixmap);
  // All bits set cannot be mistaken for a colour, since a real result is cut to 24 bits.
  if (img == nullptr) return ~0ul;
  unsigned long px = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return px & 0xFFFFFF;
}

void BindCharacters(Display* dpy, const std::string& utf8) {
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(dpy, &minCode, &maxCode);
  int perCode = 0;
  // The map holds perCode keysyms for each keycode, so the row of a code starts at (code -
  // minCode) * perCode.
  KeySym* map = XGetKeyboardMapping(dpy, KeyCode(minCode), maxCode - minCode + 1, &perCode);
  int spare = maxCode;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The lead byte's length bits are masked off and each later byte adds six. E4 B8 AD has length
    // 3: E4 leaves 4, B8 makes 0x138, AD makes 0x4E2D, and the keysym is 0x01004E2D.
    unsigned long cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (int k = 1; k < len && i + size_t(k) < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + size_t(k)] & 0x3F);
    i += size_t(len);
    if (cp < 0x80) continue;
    KeySym sym = 0x01000000ul | cp;
    if (XKeysymToKeycode(dpy, sym) != 0) continue;
    // The highest keycode without a keysym.
    while (spare >= minCode && map[(spare - minCode) * perCode] != NoSymbol) --spare;
    // With no free keycode left, the remaining characters stay unbound.
    if (spare < minCode) break;
    // The same keysym with and without Shift, so the character comes out either way.
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(dpy, spare, 2, syms, 1);
    // Marks the row as taken in the local copy too, or the next character would be given the same
    // keycode.
    map[(spare - minCode) * perCode] = sym;
  }
  XFree(map);
  // Waits until the server has taken the changes, so keys sent after the return find them in
  // place.
  XSync(dpy, False);
}
