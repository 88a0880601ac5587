// A top-level window's icons reach the X server's window manager: the
// window's own (WM_SETICON) or its class's, as _NET_WM_ICON pictures of
// not premultiplied ARGB, read back from a real X server (Xvfb, started here).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "winapi/Resource.h"
#include "winapi/windows.h"

// Xlib's macros (None, Bool, Status) come after everything they could clash with.
#include <X11/Xatom.h>

#include "XServer.h"

namespace {

constexpr int kTile = 138;   // 32 x 24: the top half opaque, the bottom half at alpha 0x33
constexpr int kCross = 137;  // 16 x 16: a white cross with soft edges on nothing

struct Picture {
  long width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

// The window's _NET_WM_ICON as its pictures; nothing when it has none.
std::optional<std::vector<Picture>> IconsOf(Display* dpy, Window win) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  const Atom icon = XInternAtom(dpy, "_NET_WM_ICON", False);
  if (XGetWindowProperty(dpy, win, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &rest, &data) !=
          Success ||
      data == nullptr || type != XA_CARDINAL) {
    if (data != nullptr) XFree(data);
    return std::nullopt;
  }
  // Xlib hands a property of 32-bit items as longs.
  const auto* items = reinterpret_cast<const unsigned long*>(data);
  std::vector<Picture> pictures;
  for (unsigned long at = 0; format == 32 && at + 2 <= count;) {
    Picture p;
    p.width = long(items[at]);
    p.height = long(items[at + 1]);
    at += 2;
    const auto n = static_cast<unsigned long>(p.width * p.height);
    if (p.width <= 0 || p.height <= 0 || at + n > count) break;
    for (unsigned long i = 0; i < n; ++i) p.argb.push_back(static_cast<uint32_t>(items[at + i]));
    at += n;
    pictures.push_back(std::move(p));
  }
  XFree(data);
  return pictures;
}

// Handles this thread's messages until `done` holds or `ms` have passed.
bool PumpUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(5000);
  }
}

// The pixels each test picture is known by.
void ExpectPicture(const Picture& p, int id, const std::string& where) {
  if (id == kTile) {
    ASSERT_EQ(p.width, 32) << where;
    ASSERT_EQ(p.height, 24) << where;
    EXPECT_EQ(p.At(5, 5), 0xFF2080C0u) << where;
    EXPECT_EQ(p.At(5, 20), 0x33C83264u) << where;  // the colour whole, not multiplied by its alpha
  } else {
    ASSERT_EQ(p.width, 16) << where;
    ASSERT_EQ(p.height, 16) << where;
    EXPECT_EQ(p.At(0, 0), 0x00000000u) << where;
    EXPECT_EQ(p.At(3, 2), 0x8FFFFFFFu) << where;
    EXPECT_EQ(p.At(3, 3), 0xFFFFFFFFu) << where;
  }
}

void ExpectPictures(const std::optional<std::vector<Picture>>& icons, const std::vector<int>& ids,
                    const std::string& where) {
  if (ids.empty()) {
    EXPECT_FALSE(icons.has_value()) << where << ": a window without icons has no _NET_WM_ICON";
    return;
  }
  ASSERT_TRUE(icons.has_value()) << where << ": no _NET_WM_ICON";
  ASSERT_EQ(icons->size(), ids.size()) << where;
  for (size_t i = 0; i < ids.size(); ++i) ExpectPicture((*icons)[i], ids[i], where + " picture " + std::to_string(i));
}

}  // namespace

TEST(X11Icon, TheWindowManagerGetsTheBigAndSmallIconOfTheWindowOrItsClassAndFollowsAChange) {
  if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  XServer server;
  ASSERT_TRUE(server.Start());
  DisplayNamed display(server.Name());
  const HICON tile = LoadIconA(0, MAKEINTRESOURCEA(kTile));
  const HICON cross = LoadIconA(0, MAKEINTRESOURCEA(kCross));
  ASSERT_NE(tile, 0u);
  ASSERT_NE(cross, 0u);

  WNDCLASSA plain{};
  plain.lpfnWndProc = DefWindowProcA;
  plain.lpszClassName = "X11IconPlain";
  ASSERT_TRUE(RegisterClassA(&plain));
  WNDCLASSEXA iconic{};
  iconic.cbSize = sizeof iconic;
  iconic.lpfnWndProc = DefWindowProcA;
  iconic.lpszClassName = "X11IconClass";
  iconic.hIcon = tile;
  iconic.hIconSm = cross;
  ASSERT_TRUE(RegisterClassExA(&iconic));
  WNDCLASSA info{};
  ASSERT_TRUE(GetClassInfoA(0, "X11IconClass", &info));
  EXPECT_EQ(info.hIcon, tile);

  const struct Case {
    const char* title;
    const char* cls;
    HICON big, small;  // given with WM_SETICON
    std::vector<int> pictures;
  } cases[] = {
      {"own icons", "X11IconPlain", tile, cross, {kTile, kCross}},
      {"class icons", "X11IconClass", 0, 0, {kTile, kCross}},
      {"own small over the class's", "X11IconClass", 0, tile, {kTile}},
      {"one icon as both", "X11IconPlain", cross, cross, {kCross}},
      {"no icon", "X11IconPlain", 0, 0, {}},
  };
  XInitThreads();  // the layer's own connection is used from two threads
  Display* dpy = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  std::vector<HWND> windows;
  for (const Case& c : cases) {
    HWND hwnd = CreateWindowExA(0, c.cls, c.title, WS_POPUP, 20 + 60 * int(windows.size()), 30, 50, 40, 0, 0, 0,
                                nullptr);
    ASSERT_NE(hwnd, 0u) << c.title;
    if (c.big != 0) SendMessageA(hwnd, WM_SETICON, ICON_BIG, static_cast<LPARAM>(c.big));
    if (c.small != 0) SendMessageA(hwnd, WM_SETICON, ICON_SMALL, static_cast<LPARAM>(c.small));
    ShowWindow(hwnd, SW_SHOW);
    windows.push_back(hwnd);
  }
  for (const Case& c : cases) {
    // The icons go to the X window before it is mapped.
    ASSERT_TRUE(PumpUntil([&] { return FindMapped(dpy, c.title) != 0; }, 20000)) << c.title << " was not mapped";
    ExpectPictures(IconsOf(dpy, FindMapped(dpy, c.title)), c.pictures, c.title);
  }

  // Icons changed on a shown window reach the window manager too.
  const Window own = FindMapped(dpy, "own icons");
  SendMessageA(windows[0], WM_SETICON, ICON_BIG, 0);
  auto only = [&](long width) {
    const auto icons = IconsOf(dpy, own);
    return icons && icons->size() == 1 && (*icons)[0].width == width;
  };
  EXPECT_TRUE(PumpUntil([&] { return only(16); }, 10000)) << "the big icon taken away: only the small one";
  ExpectPictures(IconsOf(dpy, own), {kCross}, "after the big icon went");
  SendMessageA(windows[0], WM_SETICON, ICON_SMALL, static_cast<LPARAM>(tile));
  EXPECT_TRUE(PumpUntil([&] { return only(32); }, 10000)) << "a new small icon";
  ExpectPictures(IconsOf(dpy, own), {kTile}, "after the new small icon");
  SendMessageA(windows[0], WM_SETICON, ICON_SMALL, 0);
  EXPECT_TRUE(PumpUntil([&] { return !IconsOf(dpy, own).has_value(); }, 10000)) << "every icon taken away";

  for (HWND hwnd : windows) DestroyWindow(hwnd);
  XCloseDisplay(dpy);
  UnregisterClassA("X11IconPlain", 0);
  UnregisterClassA("X11IconClass", 0);
}
