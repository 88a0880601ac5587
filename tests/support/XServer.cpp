#include "XServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

bool XServer::Installed() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

bool XServer::Start(const std::string& name) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  // Without -noreset the server starts over whenever its last client
  // leaves, and a client connecting meanwhile is turned away: a test's
  // probe closing its connection would refuse the program started next.
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    if (!name.empty()) {
      execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen_.c_str(), "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
    } else {
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen_.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 200) <= 0) continue;
    char c[16];
    ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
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

Window FindMapped(Display* dpy, const std::string& title) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return 0;
  Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False), utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  for (unsigned i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, children[i], netName, 0, 256, False, utf8, &type, &format, &count, &rest, &data) ==
            Success && data) {
      if (title == reinterpret_cast<char*>(data)) found = children[i];
      XFree(data);
    }
  }
  if (children) XFree(children);
  return found;
}

bool WindowOrigin(const std::string& display, const std::string& title, int& x, int& y) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  const Window win = FindMapped(dpy, title);
  Window child = 0;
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
  if (img == nullptr) return ~0ul;
  unsigned long px = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return px & 0xFFFFFF;
}

void BindCharacters(Display* dpy, const std::string& utf8) {
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(dpy, &minCode, &maxCode);
  int perCode = 0;
  KeySym* map = XGetKeyboardMapping(dpy, KeyCode(minCode), maxCode - minCode + 1, &perCode);
  int spare = maxCode;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned long cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (int k = 1; k < len && i + size_t(k) < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + size_t(k)] & 0x3F);
    i += size_t(len);
    if (cp < 0x80) continue;
    KeySym sym = 0x01000000ul | cp;
    if (XKeysymToKeycode(dpy, sym) != 0) continue;
    // The highest keycode without a keysym.
    while (spare >= minCode && map[(spare - minCode) * perCode] != NoSymbol) --spare;
    if (spare < minCode) break;
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(dpy, spare, 2, syms, 1);
    map[(spare - minCode) * perCode] = sym;
  }
  XFree(map);
  XSync(dpy, False);
}
