/*
 * Takes the window manager's place on an X display and answers its clients from a background
 * thread. Start claims the root window on the calling thread, then gives the connection to Serve,
 * which from then on is its sole user and closes it. What Serve records crosses back through a
 * list under a mutex, which Requests copies and WaitForRequests polls. Stop raises an atomic flag
 * and joins the thread.
 */
#include "WindowManagerStandIn.h"

#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool g_refused = false;
int NoteRefusal(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) g_refused = true;
  return 0;
}

}  // namespace

bool WindowManagerStandIn::Start(const std::string& display) {
  XInitThreads();
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  Window root = DefaultRootWindow(dpy);
  g_refused = false;
  XErrorHandler before = XSetErrorHandler(NoteRefusal);
  // X lets one client at a time select SubstructureRedirectMask on a window and answers a second
  // with BadAccess. Errors arrive asynchronously, so the XSync has to fetch this one while
  // NoteRefusal is installed: Xlib's default handler would end the process.
  XSelectInput(dpy, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(dpy, False);
  XSetErrorHandler(before);
  if (g_refused) {
    XCloseDisplay(dpy);
    return false;
  }
  Atom supported = XInternAtom(dpy, "_NET_SUPPORTED", False);
  Atom moveResize = XInternAtom(dpy, "_NET_WM_MOVERESIZE", False);
  XChangeProperty(dpy, root, supported, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&moveResize),
                  1);
  XSync(dpy, False);
  stop_ = false;
  thread_ = std::thread([this, dpy] { Serve(dpy); });
  return true;
}

void WindowManagerStandIn::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void WindowManagerStandIn::Serve(void* display) {
  auto* dpy = static_cast<Display*>(display);
  const Atom moveResize = XInternAtom(dpy, "_NET_WM_MOVERESIZE", False);
  pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
  while (!stop_) {
    // The timeout bounds how late stop_ is noticed on a quiet display, about 20 ms.
    poll(&pfd, 1, 20);
    while (XPending(dpy) > 0) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == MapRequest) {
        XMapWindow(dpy, ev.xmaprequest.window);
      } else if (ev.type == ConfigureRequest) {
        const XConfigureRequestEvent& r = ev.xconfigurerequest;
        XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
        // The mask goes through as received, so fields the client did not ask for stay unchanged.
        XConfigureWindow(dpy, r.window, static_cast<unsigned>(r.value_mask), &c);
      } else if (ev.type == ClientMessage && ev.xclient.message_type == moveResize) {
        const auto& l = ev.xclient.data.l;
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(MoveResize{ev.xclient.window, l[0], l[1], l[2], l[3], l[4]});
      }
    }
    XFlush(dpy);
  }
  XDeleteProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_SUPPORTED", False));
  XCloseDisplay(dpy);
}

std::vector<WindowManagerStandIn::MoveResize> WindowManagerStandIn::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool WindowManagerStandIn::WaitForRequests(size_t count, std::chrono::milliseconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (Requests().size() < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    usleep(10 * 1000);
  }
  return true;
}
