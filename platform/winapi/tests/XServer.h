// A real X server for the tests of windows on a display, and reading back
// what it shows.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status) come after everything they could clash with.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Xvfb on a display number it picks itself (or the one asked for), stopped
// with the fixture.
class XServer {
 public:
  static bool Installed() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }
  // The screen as Xvfb takes it: width x height x depth.
  explicit XServer(std::string screen = "1024x768x24") : screen_(std::move(screen)) {}

  // `name` (":7"): that display, as a server started again under the name
  // of one that ended; false when it is taken.
  bool Start(const std::string& name = std::string()) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      if (!name.empty()) {
        execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen_.c_str(), "-nolisten",
               "tcp", static_cast<char*>(nullptr));
      } else {
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen_.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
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
  ~XServer() { Stop(); }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  const std::string& Name() const { return name_; }

 private:
  std::string screen_;
  pid_t pid_ = -1;
  std::string name_;
};

// DISPLAY names `name` for the scope's life and then what it named before
// (or nothing), so no later test paints towards a server that has ended.
// Declared after its XServer, it ends before the server stops.
class DisplayNamed {
 public:
  explicit DisplayNamed(const std::string& name) {
    const char* before = std::getenv("DISPLAY");
    had_ = before != nullptr;
    if (had_) before_ = before;
    setenv("DISPLAY", name.c_str(), 1);
  }
  ~DisplayNamed() {
    if (had_) {
      setenv("DISPLAY", before_.c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  DisplayNamed(const DisplayNamed&) = delete;
  DisplayNamed& operator=(const DisplayNamed&) = delete;

 private:
  bool had_ = false;
  std::string before_;
};

// The mapped X11 window whose _NET_WM_NAME is `title`, or 0.
inline Window FindMapped(Display* dpy, const std::string& title) {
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

// Where the window titled `title` stands on the root window of the display
// named, waiting up to 20 s for it to be mapped.
inline bool MappedOrigin(const std::string& display, const std::string& title, int& x, int& y) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  bool found = false;
  for (int attempt = 0; attempt < 400 && !found; ++attempt) {
    const Window win = FindMapped(dpy, title);
    Window child = 0;
    found = win != 0 && XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    if (!found) usleep(50 * 1000);
  }
  XCloseDisplay(dpy);
  return found;
}

// The colour of one pixel of a window as the display shows it (24 bits).
inline unsigned long PixelAt(Display* dpy, Window win, int x, int y) {
  XImage* img = XGetImage(dpy, win, x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return ~0ul;
  unsigned long px = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return px & 0xFFFFFF;
}

// Runs a program with the arguments on the display of DISPLAY; true when
// it succeeded. No shell is involved, so the texts go through unchanged.
inline bool RunProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> copy = args;
  std::string name = program;
  std::vector<char*> argv{name.data()};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execvp(name.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// xdotool drives the display as a person would: typing, clicking, moving.
inline bool Xdotool(const std::vector<std::string>& args) { return RunProgram("xdotool", args); }

// The whole screen as the display shows it, written as a PNG file.
inline bool ScreenShot(const std::string& path) { return RunProgram("import", {"-window", "root", path}); }

// Gives each character of `utf8` that no key makes a spare key of its own,
// as a Chinese keyboard layout would. xdotool then types it with that key;
// otherwise it maps a spare key for a moment around each character, and a
// client on a loaded machine may read the key after the mapping is gone.
inline void BindCharacters(Display* dpy, const std::string& utf8) {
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
