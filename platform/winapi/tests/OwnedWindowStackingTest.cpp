// Owned windows in the z-order of top-level windows: an owned window stays
// above its owner whatever moves, raising or activating the owner brings its
// owned windows up with it, and on a real X server (Xvfb) the stacking the
// server reports is the layer's after every call, so a click lands on the
// window a person sees there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestWindow.h"

// Xlib's macros (None, Bool, Status) come after everything they could clash with.
#include "XdoTool.h"
#include "XServer.h"

namespace {

using Stack = std::vector<std::string>;

std::string Title(HWND hwnd) {
  char text[64] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// The titles of `ours` in the layer's z-order, top first; `visibleOnly`
// leaves out the hidden ones.
Stack LayerStack(const std::vector<HWND>& ours, bool visibleOnly) {
  std::vector<HWND> all;
  EnumWindows(
      [](HWND hwnd, LPARAM out) {
        reinterpret_cast<std::vector<HWND>*>(out)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  Stack out;
  for (HWND h : all) {
    if (std::find(ours.begin(), ours.end(), h) == ours.end() || (visibleOnly && !IsWindowVisible(h))) continue;
    out.push_back(Title(h));
  }
  return out;
}

std::string Join(const Stack& stack) {
  std::string out;
  for (const std::string& s : stack) out += (out.empty() ? "" : ", ") + s;
  return "[" + out + "]";
}

constexpr DWORD kPopup = WS_POPUP;

// Three windows as a program makes them at start-up: the main window, a
// pop-up it owns (made hidden, shown later) and a window of its own.
struct Desk {
  Handler proc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); };
  HWND owner = MakeWindow(&proc, "owner", kPopup | WS_VISIBLE, 0, RECT{0, 0, 400, 300});
  HWND owned = MakeWindow(&proc, "owned", kPopup | WS_VISIBLE, owner, RECT{100, 100, 250, 200});
  HWND other = MakeWindow(&proc, "other", kPopup | WS_VISIBLE, 0, RECT{50, 50, 350, 250});
  ~Desk() {
    DestroyWindow(other);
    DestroyWindow(owner);
  }
  Stack Order() const { return LayerStack({owner, owned, other}, false); }
};

TEST(OwnedWindowStacking, AnOwnedWindowStaysAboveItsOwnerWhateverMoves) {
  Desk d;
  ASSERT_EQ(d.Order(), (Stack{"other", "owned", "owner"}));
  const struct {
    const char* call;
    std::function<void(Desk&)> run;
    Stack expect;
  } steps[] = {
      {"BringWindowToTop(owner)", [](Desk& d) { BringWindowToTop(d.owner); }, {"owned", "owner", "other"}},
      {"BringWindowToTop(other)", [](Desk& d) { BringWindowToTop(d.other); }, {"other", "owned", "owner"}},
      {"SetForegroundWindow(owner)", [](Desk& d) { SetForegroundWindow(d.owner); }, {"owned", "owner", "other"}},
      {"SetWindowPos(other, HWND_TOP)",
       [](Desk& d) { SetWindowPos(d.other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       {"other", "owned", "owner"}},
      {"SetWindowPos(owner, HWND_TOP)",
       [](Desk& d) { SetWindowPos(d.owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       {"owned", "owner", "other"}},
      {"SetWindowPos(owned, HWND_BOTTOM)",
       [](Desk& d) { SetWindowPos(d.owned, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       {"owned", "owner", "other"}},
      {"SetWindowPos(owner, other)",
       [](Desk& d) { SetWindowPos(d.owner, d.other, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       {"other", "owned", "owner"}},
      {"SetWindowPos(owner, HWND_TOPMOST)",
       [](Desk& d) { SetWindowPos(d.owner, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       {"owned", "owner", "other"}},
      {"SetWindowPos(other, HWND_TOP) under topmost ones",
       [](Desk& d) { SetWindowPos(d.other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       {"owned", "owner", "other"}},
  };
  for (const auto& step : steps) {
    step.run(d);
    EXPECT_EQ(Join(d.Order()), Join(step.expect)) << "after " << step.call;
  }
  // The owner made topmost took its owned window along.
  EXPECT_TRUE(GetWindowLongA(d.owned, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Where the owned window lies over its owner, the point is the owned window's.
  EXPECT_EQ(WindowFromPoint(POINT{150, 150}), d.owned);
}

TEST(OwnedWindowStacking, OwnedWindowsOfATopmostOwnerAreTopmostAndTopmostOnesStayOverTheirOrdinaryOwner) {
  Handler proc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); };
  HWND owner = MakeWindow(&proc, "owner", kPopup | WS_VISIBLE, 0, RECT{0, 0, 400, 300});
  HWND other = MakeWindow(&proc, "other", kPopup | WS_VISIBLE, 0, RECT{0, 0, 400, 300});
  // A tooltip of the owner: topmost, over everything, wherever its owner goes.
  RegisterTestClass("TestWnd");
  HWND tip = CreateWindowExA(WS_EX_TOPMOST | WS_EX_NOACTIVATE, "TestWnd", "tip", kPopup | WS_VISIBLE, 10, 10, 40, 20,
                             owner, 0, 0, &proc);
  const std::vector<HWND> ours{owner, other, tip};
  EXPECT_EQ(Join(LayerStack(ours, false)), Join({"tip", "other", "owner"}));
  BringWindowToTop(owner);
  EXPECT_EQ(Join(LayerStack(ours, false)), Join({"tip", "owner", "other"}));
  BringWindowToTop(other);
  EXPECT_EQ(Join(LayerStack(ours, false)), Join({"tip", "other", "owner"}));

  // A window made later for a topmost owner is topmost and above it.
  SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  HWND late = MakeWindow(&proc, "late", kPopup | WS_VISIBLE, other, RECT{0, 0, 50, 50});
  const std::vector<HWND> all{owner, other, tip, late};
  EXPECT_TRUE(GetWindowLongA(late, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(Join(LayerStack(all, false)), Join({"late", "other", "tip", "owner"}));
  DestroyWindow(other);
  DestroyWindow(owner);
}

// ---- on a real X server

// The title the layer gave an X11 window, or "".
std::string NetWmName(Display* dpy, Window win) {
  Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False), utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, rest;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(dpy, win, netName, 0, 256, False, utf8, &type, &format, &count, &rest, &data) == Success &&
      data) {
    name = reinterpret_cast<char*>(data);
    XFree(data);
  }
  return name;
}

// The mapped windows of the root window titled as one of `titles`, top
// first: the stacking the server reports (XQueryTree lists bottom first).
Stack XStack(Display* dpy, const Stack& titles) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Stack out;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return out;
  for (unsigned i = n; i-- > 0;) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
    std::string name = NetWmName(dpy, children[i]);
    if (std::find(titles.begin(), titles.end(), name) != titles.end()) out.push_back(name);
  }
  if (children) XFree(children);
  return out;
}

bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(OwnedWindowStacking, TheDisplaysStackingIsTheLayersAfterEveryCallAndClicksLandOnWhatItShows) {
  if (!XServer::Installed() || !Installed("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  XServer server;
  ASSERT_TRUE(server.Start());
  DisplayNamed display(server.Name());
  Display* dpy = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(dpy, nullptr);

  std::map<HWND, int> presses;
  Handler proc = [&presses](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_LBUTTONDOWN) ++presses[h];
    return DefWindowProcA(h, m, w, l);
  };
  // As a program starts: its main window, a dialog it owns made hidden for
  // later, a panel it owns shown, and a window of its own that it does not.
  HWND owner = MakeWindow(&proc, "owner", kPopup | WS_VISIBLE, 0, RECT{60, 60, 520, 420});
  HWND settings = MakeWindow(&proc, "settings", kPopup, owner, RECT{160, 160, 360, 310});
  HWND panel = MakeWindow(&proc, "panel", kPopup | WS_VISIBLE, owner, RECT{300, 100, 450, 220});
  HWND other = MakeWindow(&proc, "other", kPopup | WS_VISIBLE, 0, RECT{380, 300, 580, 450});
  HWND late = 0;
  std::vector<HWND> ours{owner, settings, panel, other};
  const Stack titles{"owner", "settings", "panel", "other", "late"};

  const auto click = [&](HWND expected, int x, int y) {
    const int before = presses[expected];
    EXPECT_TRUE(Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}));
    EXPECT_TRUE(PumpUntil([&] { return presses[expected] > before; }))
        << "no click reached " << Title(expected) << " at (" << x << ", " << y << "); the display shows "
        << Join(XStack(dpy, titles)) << ", the layer " << Join(LayerStack(ours, true));
  };
  const struct {
    const char* call;
    std::function<void()> run;
    Stack expect;  // visible windows, top first
  } steps[] = {
      {"creating them", [] {}, {"other", "panel", "owner"}},
      // What the program's "bring the main window forward" message does.
      {"SetForegroundWindow(owner)", [&] { SetForegroundWindow(owner); }, {"panel", "owner", "other"}},
      {"ShowWindow(settings)", [&] { ShowWindow(settings, SW_SHOW); }, {"panel", "settings", "owner", "other"}},
      {"a click on settings over its owner", [&] { click(settings, 200, 250); },
       {"settings", "panel", "owner", "other"}},
      {"BringWindowToTop(other)", [&] { BringWindowToTop(other); }, {"other", "settings", "panel", "owner"}},
      {"SetWindowPos(owner, HWND_TOP)",
       [&] { SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       {"settings", "panel", "owner", "other"}},
      {"SetWindowPos(settings, HWND_BOTTOM)",
       [&] { SetWindowPos(settings, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       {"panel", "settings", "owner", "other"}},
      {"a click on other", [&] { click(other, 550, 430); }, {"other", "panel", "settings", "owner"}},
      {"BringWindowToTop(owner)", [&] { BringWindowToTop(owner); }, {"panel", "settings", "owner", "other"}},
      {"SetWindowPos(other, HWND_TOP)",
       [&] { SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       {"other", "panel", "settings", "owner"}},
      {"a click on owner", [&] { click(owner, 80, 400); }, {"panel", "settings", "owner", "other"}},
      {"a click on panel over its owner", [&] { click(panel, 420, 200); },
       {"panel", "settings", "owner", "other"}},
      {"creating another owned window",
       [&] {
         late = MakeWindow(&proc, "late", kPopup | WS_VISIBLE, owner, RECT{100, 300, 250, 400});
         ours.push_back(late);
       },
       {"late", "panel", "settings", "owner", "other"}},
      {"a click on settings, below late", [&] { click(settings, 180, 250); },
       {"settings", "late", "panel", "owner", "other"}},
  };
  for (const auto& step : steps) {
    step.run();
    // Only a window shown for the first time waits for its first paint.
    EXPECT_TRUE(PumpUntil([&] { return XStack(dpy, titles).size() == step.expect.size(); }))
        << "after " << step.call << " the display maps " << Join(XStack(dpy, titles));
    EXPECT_EQ(Join(LayerStack(ours, true)), Join(step.expect)) << "the layer after " << step.call;
    EXPECT_EQ(Join(XStack(dpy, titles)), Join(step.expect)) << "the display after " << step.call;
  }
  XCloseDisplay(dpy);
  DestroyWindow(other);
  DestroyWindow(owner);
}

}  // namespace
