// A real X server of the test's own for the tests of windows on a display,
// and reading back what it shows.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "winapi/DisplaySession.h"

// Xlib's macros (None, Bool, Status) come after everything they could clash
// with: a test includes this header last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Xvfb on a display number it picks itself (or the one asked for), stopped
// with the fixture.
class XServer {
 public:
  static bool Installed();
  // The screen as Xvfb takes it: width x height x depth.
  explicit XServer(std::string screen = "1024x768x24") : screen_(std::move(screen)) {}
  ~XServer() { Stop(); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // True once the server has told the display number it listens on.
  // `name` (":7"): that display, as a server started again under the name
  // of one that ended; false when it is taken.
  bool Start(const std::string& name = std::string());
  void Stop();
  // The display's name (":N") for DISPLAY or XOpenDisplay.
  const std::string& Name() const { return name_; }

 private:
  std::string screen_;
  pid_t pid_ = -1;
  std::string name_;
};

// A real window manager (Debian's openbox, its own configuration) on the
// display named, stopped with the object: Start is true once it has taken
// the screen (the root window names its check window) and manages windows.
class WindowManager {
 public:
  static bool Installed();
  WindowManager() = default;
  ~WindowManager() { Stop(); }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Waits up to `limitMs` of elapsed time for it to take the screen.
  bool Start(const std::string& display, int limitMs = 20000);
  void Stop();

 private:
  pid_t pid_ = -1;
};

// The window standing on the root window that holds `win`: the frame a
// window manager put it in, or the window itself.
Window FrameOf(Display* dpy, Window win);

// The windows the window manager lists in the root window's
// _NET_CLIENT_LIST, as a task bar reads them.
std::vector<Window> ClientList(Display* dpy);

// DISPLAY names `name` for the scope's life and then what it named before
// (or nothing), so no later test paints towards a server that has ended.
// Declared after its XServer, it ends before the server stops.
// The window layer's session comes from DISPLAY and is fixed at a process's
// first call: the programs a test starts meanwhile are kept in the session
// the test's process has (KAVREL_SESSION), whichever test came first.
class DisplayNamed {
 public:
  explicit DisplayNamed(const std::string& name) {
    const char* before = std::getenv("DISPLAY");
    had_ = before != nullptr;
    if (had_) before_ = before;
    if (std::getenv("KAVREL_SESSION") == nullptr) {
      setenv("KAVREL_SESSION", had_ ? winapi::DisplaySession(before_).c_str() : "headless", 1);
      session_ = true;
    }
    setenv("DISPLAY", name.c_str(), 1);
  }
  ~DisplayNamed() {
    if (had_) {
      setenv("DISPLAY", before_.c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
    if (session_) unsetenv("KAVREL_SESSION");
  }
  DisplayNamed(const DisplayNamed&) = delete;
  DisplayNamed& operator=(const DisplayNamed&) = delete;

 private:
  bool had_ = false;
  bool session_ = false;
  std::string before_;
};

// The mapped X11 window whose _NET_WM_NAME is `title`, or 0: on the root
// window or inside a window manager's frame there.
Window FindMapped(Display* dpy, const std::string& title);

// Where the window titled `title` stands on the root window of the display
// named, as it stands now; false when it is not mapped.
bool WindowOrigin(const std::string& display, const std::string& title, int& x, int& y);

// Where the window titled `title` stands on the root window of the display
// named, waiting up to 20 s for it to be mapped.
bool MappedOrigin(const std::string& display, const std::string& title, int& x, int& y);

// The colour of one pixel of a window as the display shows it (24 bits).
unsigned long PixelAt(Display* dpy, Window win, int x, int y);

// Gives each character of `utf8` that no key makes a spare key of its own,
// as a Chinese keyboard layout would. xdotool then types it with that key;
// otherwise it maps a spare key for a moment around each character, and a
// client on a loaded machine may read the key after the mapping is gone.
void BindCharacters(Display* dpy, const std::string& utf8);
