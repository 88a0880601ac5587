/*
 * Offers UTF-8 text as the X11 CLIPBOARD selection and reads that selection back. The first
 * OwnX11Clipboard call opens a lasting connection and starts a detached thread, whose Serve loop
 * answers other programs from the text kept in Owner. A read returns that text while the selection
 * is still ours; otherwise it opens a short-lived connection and waits about two seconds for the
 * owner's answer. Owner's mutex guards its fields and the Xlib calls on its connection once the
 * thread runs, and g_lost ends the use of that connection for good.
 */
#include "X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "X11Display.h"

namespace winapi {
namespace {

struct Atoms {
  Atom clipboard, targets, utf8, text, property;
};

Atoms AtomsOf(Display* dpy) {
  return Atoms{XInternAtom(dpy, "CLIPBOARD", False), XInternAtom(dpy, "TARGETS", False),
               XInternAtom(dpy, "UTF8_STRING", False), XInternAtom(dpy, "TEXT", False),
               XInternAtom(dpy, "KAVREL_CLIPBOARD", False)};
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }
int IgnoreIoError(Display*) { return 0; }
std::atomic<bool> g_lost{false};  // the owner's connection broke: no Xlib call on it any more
void OnOwnerLost(Display*, void*) { g_lost = true; }
void OnReaderLost(Display*, void*) {}

// A requestor that went away or a server that ended must not end the process.
Display* Open(void (*onLost)(Display*, void*)) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return nullptr;
  // Must precede the other Xlib calls, as the serving thread and callers share a connection.
  XInitThreads();
  KeepBrokenPipeFromEndingTheProgram();
  Display* dpy = XOpenDisplay(name);
  if (dpy == nullptr) return nullptr;
  // Both handlers are process-wide and replace Xlib's defaults, which end the process. The exit
  // handler below is set per connection, so each side learns of its own loss.
  XSetErrorHandler(IgnoreErrors);
  XSetIOErrorHandler(IgnoreIoError);
  XSetIOErrorExitHandler(dpy, onLost, nullptr);
  return dpy;
}

Window HiddenWindow(Display* dpy) {
  XSetWindowAttributes attrs{};
  // Never mapped: it only serves as the identity of a selection's owner or requestor.
  return XCreateWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attrs);
}

// The owning side: one connection and a thread that serves requests.
struct Owner {
  std::mutex mutex;
  Display* dpy = nullptr;
  Window win = 0;
  Atoms atoms{};
  std::string text;
  bool owned = false;
  // Set when the first connection attempt fails; later calls then give up without trying again.
  bool failed = false;
};

Owner& TheOwner() {
  static auto* owner = new Owner;  // the serving thread may outlive static destructors
  return *owner;
}

void Answer(Owner& o, const XSelectionRequestEvent& req) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = req.display;
  reply.requestor = req.requestor;
  reply.selection = req.selection;
  reply.target = req.target;
  reply.time = req.time;
  // Older requestors may name no property; by convention the target's name is then used.
  Atom property = req.property != 0 ? req.property : req.target;
  // Zero tells the requestor it was refused, and stays unless a branch below has stored data.
  reply.property = 0;
  if (o.owned && req.target == o.atoms.targets) {
    Atom offered[] = {o.atoms.targets, o.atoms.utf8, XA_STRING, o.atoms.text};
    // Xlib takes format 32 data as an array of longs, which is what Atom is, so the array needs no
    // conversion.
    XChangeProperty(o.dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(offered), 4);
    reply.property = property;
  } else if (o.owned && (req.target == o.atoms.utf8 || req.target == XA_STRING || req.target == o.atoms.text)) {
    Atom type = req.target == XA_STRING ? XA_STRING : o.atoms.utf8;
    XChangeProperty(o.dpy, req.requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(o.text.data()), static_cast<int>(o.text.size()));
    reply.property = property;
  }
  XSendEvent(o.dpy, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
  XFlush(o.dpy);
}

void Serve(Owner& o) {
  pollfd p{ConnectionNumber(o.dpy), POLLIN, 0};
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(o.mutex);
      // Drained before polling, because events Xlib has already read no longer make the socket
      // readable.
      while (!g_lost && XPending(o.dpy) > 0) {
        XEvent ev;
        XNextEvent(o.dpy, &ev);
        if (ev.type == SelectionRequest) Answer(o, ev.xselectionrequest);
        if (ev.type == SelectionClear) o.owned = false;
      }
    }
    // Waits without the mutex so callers get in. The 100 ms limit also picks up events that their
    // Xlib calls have queued meanwhile.
    if (g_lost || poll(&p, 1, 100) < 0 || (p.revents & (POLLHUP | POLLERR))) return;
  }
}

}  // namespace

bool OwnX11Clipboard(const std::string& utf8) {
  Owner& o = TheOwner();
  std::lock_guard<std::mutex> lock(o.mutex);
  if (o.dpy == nullptr && !o.failed) {
    o.dpy = Open(OnOwnerLost);
    o.failed = o.dpy == nullptr;
    if (o.dpy != nullptr) {
      o.atoms = AtomsOf(o.dpy);
      o.win = HiddenWindow(o.dpy);
      std::thread([&o] { Serve(o); }).detach();
    }
  }
  if (o.dpy == nullptr || g_lost) return false;
  o.text = utf8;
  XSetSelectionOwner(o.dpy, o.atoms.clipboard, o.win, CurrentTime);
  // XSetSelectionOwner returns no verdict, so the server is asked who holds the selection now.
  o.owned = XGetSelectionOwner(o.dpy, o.atoms.clipboard) == o.win;
  XFlush(o.dpy);
  return o.owned;
}

std::optional<std::string> ReadX11Clipboard() {
  {
    // Asked of the server: another program may have taken the selection
    // before its SelectionClear reached our thread.
    Owner& o = TheOwner();
    std::lock_guard<std::mutex> lock(o.mutex);
    if (o.owned && !g_lost) o.owned = XGetSelectionOwner(o.dpy, o.atoms.clipboard) == o.win;
    if (o.owned) return o.text;
  }
  Display* dpy = Open(OnReaderLost);
  if (dpy == nullptr) return std::nullopt;
  Atoms atoms = AtomsOf(dpy);
  std::optional<std::string> out;
  if (XGetSelectionOwner(dpy, atoms.clipboard) != 0) {
    Window win = HiddenWindow(dpy);
    XConvertSelection(dpy, atoms.clipboard, atoms.utf8, atoms.property, win, CurrentTime);
    XFlush(dpy);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    bool answered = false;
    // The deadline keeps an owner that never answers from blocking the caller for good.
    while (!answered && std::chrono::steady_clock::now() < until) {
      while (!answered && XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        answered = ev.type == SelectionNotify;
        // A zero property means the owner refused the conversion; the wait ends with no text.
        if (answered && ev.xselection.property != 0) {
          Atom type;
          int format;
          unsigned long count, rest;
          unsigned char* data = nullptr;
          // The length counts 32-bit units, so up to 64 MiB are read. Only data of format 8 is
          // taken as text.
          if (XGetWindowProperty(dpy, win, atoms.property, 0, 16 * 1024 * 1024, True, AnyPropertyType, &type, &format,
                                 &count, &rest, &data) == Success && data != nullptr && format == 8) {
            out = std::string(reinterpret_cast<char*>(data), count);
          }
          if (data != nullptr) XFree(data);
        }
      }
      if (!answered) poll(&p, 1, 50);
    }
    XDestroyWindow(dpy, win);
  }
  XCloseDisplay(dpy);
  return out;
}

}  // namespace winapi
