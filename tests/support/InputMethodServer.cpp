#include "InputMethodServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;

extern char** environ;

namespace {

// The server's own settings, read after the machine's: the first
// candidates drawn with the machine's fonts (Xvfb has no bitmap fonts for
// Chinese, without which the server gives up on drawing them), and one key
// that switches pinyin on and off.
constexpr const char* kSettings =
    "(define uim-xim-use-xft-font? #t)\n"
    "(define-key generic-on-key? \"<Control> \")\n"
    "(define-key generic-off-key? \"<Control> \")\n";

// The definitions of the machine's C.UTF-8 locale, which every Debian
// system has.
const fs::path kUtf8Locale = "/usr/lib/locale/C.utf8";

// The server offers a program only the locales its own process can take,
// by their names. A machine may have no locale set up but C.UTF-8, which
// Xlib names en_US.UTF-8 to the server: the server's process finds C.UTF-8's
// definitions under that name (and pinyin's zh_CN.UTF-8) in a locale folder
// of its own.
void MakeLocales(const fs::path& folder) {
  fs::create_directories(folder);
  std::error_code ec;
  if (!fs::exists(kUtf8Locale, ec)) return;
  for (const char* name : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
    if (!fs::exists(folder / name, ec)) fs::create_directory_symlink(kUtf8Locale, folder / name, ec);
  }
}

bool HasText(const unsigned char* data, unsigned long size, const char* text) {
  return data != nullptr && std::string(reinterpret_cast<const char*>(data), size).find(text) != std::string::npos;
}

// True once the server has put its name among the display's input methods
// and answers, as Xlib asks before it connects, which locales it serves.
bool Answers(Display* dpy, Window asker, std::chrono::steady_clock::time_point until) {
  const Atom servers = XInternAtom(dpy, "XIM_SERVERS", False);
  const Atom name = XInternAtom(dpy, "@server=uim", False);
  const Atom locales = XInternAtom(dpy, "LOCALES", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  bool listed = false;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), servers, 0, 1024, False, XA_ATOM, &type, &format, &count,
                         &rest, &data) == Success &&
      data != nullptr) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) listed = listed || atoms[i] == name;
  }
  if (data != nullptr) XFree(data);
  if (!listed || XGetSelectionOwner(dpy, name) == 0) return false;
  // The server answers only a request whose property is named LOCALES.
  XConvertSelection(dpy, name, locales, locales, asker, CurrentTime);
  XFlush(dpy);
  pollfd p{ConnectionNumber(dpy), POLLIN, 0};
  while (std::chrono::steady_clock::now() < until) {
    XEvent ev;
    if (XCheckTypedWindowEvent(dpy, asker, SelectionNotify, &ev)) {
      if (ev.xselection.property == 0) return false;
      data = nullptr;
      const bool served = XGetWindowProperty(dpy, asker, locales, 0, 4096, True, AnyPropertyType, &type, &format,
                                             &count, &rest, &data) == Success &&
                          HasText(data, count, "en_US");
      if (data != nullptr) XFree(data);
      return served;
    }
    poll(&p, 1, 100);
  }
  return false;
}

}  // namespace

bool InputMethodServer::Installed() {
  return std::system("command -v uim-xim >/dev/null 2>&1") == 0 && fs::exists("/usr/share/uim/py.scm");
}

bool InputMethodServer::Start(const std::string& display) {
  Stop();
  fs::create_directories(folder_);
  MakeLocales(folder_ / "locales");
  std::ofstream(folder_ / "settings.scm") << kSettings;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    // The server takes none of the test's own locale or input-method choices.
    if (key == "LANG" || key == "LANGUAGE" || key.rfind("LC_", 0) == 0 || key == "XMODIFIERS" || key == "DISPLAY" ||
        key == "LOCPATH" || key.rfind("LIBUIM_", 0) == 0) {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("LOCPATH=" + (folder_ / "locales").string());
  env.push_back("LIBUIM_USER_SCM_FILE=" + (folder_ / "settings.scm").string());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string log = (folder_ / "uim-xim.log").string();
  pid_ = fork();
  if (pid_ == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    const int none = open("/dev/null", O_RDONLY);
    if (none >= 0) dup2(none, 0);
    char program[] = "uim-xim";
    char engine[] = "--engine=py";
    char* argv[] = {program, engine, nullptr};
    execvpe(program, argv, envp.data());
    _exit(127);
  }
  if (pid_ < 0) return false;
  display_ = display;
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  const Window asker = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  // 20 s of elapsed time, however slowly a busy machine starts the server.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool ready = false;
  while (!ready && std::chrono::steady_clock::now() < until) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    ready = Answers(dpy, asker, until);
    if (!ready) usleep(50 * 1000);
  }
  XDestroyWindow(dpy, asker);
  XCloseDisplay(dpy);
  return ready;
}

void InputMethodServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  // The X server may still serve the ended process's windows for a moment:
  // wait until its name has no owner, so that every client sees the method
  // gone before any key that comes later.
  Display* dpy = XOpenDisplay(display_.c_str());
  if (dpy == nullptr) return;
  const Atom name = XInternAtom(dpy, "@server=uim", False);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (XGetSelectionOwner(dpy, name) != 0 && std::chrono::steady_clock::now() < until) usleep(20 * 1000);
  XCloseDisplay(dpy);
}

std::string InputMethodServer::Output() const {
  std::ifstream in(folder_ / "uim-xim.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

InputMethodNamed::InputMethodNamed(const std::string& modifiers) {
  const char* before = std::getenv("XMODIFIERS");
  had_ = before != nullptr;
  if (had_) before_ = before;
  setenv("XMODIFIERS", modifiers.c_str(), 1);
}

InputMethodNamed::~InputMethodNamed() {
  if (had_) {
    setenv("XMODIFIERS", before_.c_str(), 1);
  } else {
    unsetenv("XMODIFIERS");
  }
}
