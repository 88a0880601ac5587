// The client's main window as a desktop's task bar takes it: opened from a
// launch link, its X window carries the program icon (_NET_WM_ICON), every
// pixel of it as the icon file has it, and a click on its close button
// still ends the client. Under a real window manager the task bar lists the
// main window (and not its menu) and the window stands undecorated where it
// stands without one, its menu over it even when the window manager raises
// the window. Minimised from its own button or by the window manager (as a
// task bar asks it to), the main window leaves the screen for the task bar,
// and activated there it comes back drawn.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RoadFixture.h"

// Xlib's atoms come after everything they could clash with.
#include <X11/Xatom.h>

namespace {

constexpr int kCloseX = 997, kCloseY = 28;  // the header's close button in the skin form
const std::string kTitle = "平台播放器";

// The icon file's pixels as 0xAARRGGBB, read by another program than ours.
std::vector<uint32_t> FileArgb(const std::string& path, int width, int height) {
  std::vector<uint32_t> argb;
  const std::string command = "convert '" + path + "' -depth 8 rgba:-";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return argb;
  unsigned char px[4];
  while (argb.size() < size_t(width) * height && fread(px, 1, 4, pipe) == 4) {
    argb.push_back(uint32_t(px[3]) << 24 | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
  }
  pclose(pipe);
  return argb;
}

// The window's _NET_WM_ICON items (width, height, pixels, ...); empty when it has none.
std::vector<uint32_t> IconItems(const std::string& display, const std::string& title) {
  std::vector<uint32_t> items;
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return items;
  const Window win = FindMapped(dpy, title);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  if (win != 0 && XGetWindowProperty(dpy, win, XInternAtom(dpy, "_NET_WM_ICON", False), 0, 1 << 20, False,
                                     XA_CARDINAL, &type, &format, &count, &rest, &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib hands 32-bit items as longs.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) items.push_back(static_cast<uint32_t>(longs[i]));
  }
  if (data != nullptr) XFree(data);
  XCloseDisplay(dpy);
  return items;
}

// The pictures of _NET_WM_ICON against the icon file: one picture (the
// program icon is both the big and the small icon), 32 x 32.
void ExpectProgramIcon(const std::vector<uint32_t>& items) {
  ASSERT_EQ(items.size(), 2u + 32 * 32) << "the main window's _NET_WM_ICON";
  EXPECT_EQ(items[0], 32u);
  EXPECT_EQ(items[1], 32u);
  const std::vector<uint32_t> file = FileArgb(APP_ICON_PNG, 32, 32);
  ASSERT_EQ(file.size(), 32u * 32) << "the icon file could not be read";
  int differing = 0;
  for (size_t i = 0; i < file.size(); ++i) {
    const uint32_t shown = items[2 + i], want = file[i];
    const uint32_t alpha = want >> 24;
    bool same = (shown >> 24) == alpha;
    // A soft edge's colour comes back from premultiplied pixels: as near as its alpha allows.
    const int tolerance = alpha == 0 ? 255 : int(255 / alpha);
    for (int shift : {0, 8, 16}) {
      same = same && std::abs(int((shown >> shift) & 0xFF) - int((want >> shift) & 0xFF)) <= tolerance;
    }
    if (!same && ++differing <= 5) {
      ADD_FAILURE() << "icon pixel " << i % 32 << "," << i / 32 << ": " << std::hex << shown << " for " << want;
    }
  }
  EXPECT_EQ(differing, 0);
  // The tile's blue and the camera's white, as a task bar draws them.
  EXPECT_EQ(items[2 + 6 * 32 + 16], 0xFF2B6CC4u);
  EXPECT_EQ(items[2 + 20 * 32 + 12], 0xFFFFFFFFu);
}

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// Where a window stands on the screen, border included.
Box BoxOf(Display* dpy, Window win) {
  Box b;
  Window root = 0, child = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  int x = 0, y = 0;
  if (!XGetGeometry(dpy, win, &root, &x, &y, &width, &height, &border, &depth)) return b;
  XTranslateCoordinates(dpy, win, root, 0, 0, &b.x, &b.y, &child);
  b.x -= int(border);
  b.y -= int(border);
  b.width = int(width + 2 * border);
  b.height = int(height + 2 * border);
  return b;
}

// The windows on the root window, top first, that show at (x, y).
std::vector<Window> StackAt(Display* dpy, int x, int y) {
  std::vector<Window> stack;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return stack;
  for (unsigned i = n; i-- > 0;) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
    const Box b = BoxOf(dpy, children[i]);
    if (x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height) stack.push_back(children[i]);
  }
  if (children != nullptr) XFree(children);
  return stack;
}

class e2ePlatformTaskBarRoadTest : public RoadFixture {
 protected:
  // The main window's place without a window manager.
  Box PlaceOfMainWindow() {
    const pid_t client = Open("live4", "client");
    Box place;
    EXPECT_TRUE(box_.WaitFor([&] { return Origin(kTitle, place.x, place.y); }, kLimitMs))
        << "the main window was not mapped" << box_.LogOf("client");
    Display* dpy = XOpenDisplay(x_.Name().c_str());
    if (dpy != nullptr) {
      place = BoxOf(dpy, FindMapped(dpy, kTitle));
      XCloseDisplay(dpy);
    }
    EXPECT_TRUE(ClickIn(kTitle, kCloseX, kCloseY));
    EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
    EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
    return place;
  }
};

constexpr int kMenuX = 895, kMenuY = 28;           // the header's menu button
constexpr int kMinimiseX = 929, kMinimiseY = 28;   // the header's minimise button

// The window manager's WM_STATE of a window as xprop reads it: "Normal", "Iconic" or "".
std::string WmStateOf(Window win) {
  const std::string out = RunTool("xprop -id " + std::to_string(win) + " WM_STATE 2>/dev/null");
  const std::string key = "window state: ";
  const size_t at = out.find(key);
  if (at == std::string::npos) return "";
  const size_t end = out.find('\n', at);
  return out.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}
constexpr int kMenuFaceX = 930, kMenuFaceY = 50;   // white on the open menu beside its first item

}  // namespace

TEST_F(e2ePlatformTaskBarRoadTest, TheMainWindowShowsTheDesktopTheProgramIcon) {
  const pid_t client = Open("live4", "client");
  int left = 0, top = 0;
  const bool mapped = box_.WaitFor([&] { return Origin(kTitle, left, top); }, kLimitMs);
  ASSERT_TRUE(mapped) << "the main window was not mapped" << box_.LogOf("client");
  std::vector<uint32_t> items;
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        items = IconItems(x_.Name(), kTitle);
        return !items.empty();
      },
      kLimitMs))
      << "the main window has no _NET_WM_ICON";
  ExpectProgramIcon(items);
  // The window as a person sees it beside its icon: its header drawn.
  EXPECT_TRUE(box_.WaitFor([&] { return ScreenPixel(x_.Name(), left + 200, top + 10) != 0; }, kLimitMs));
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_taskbar.png")));

  ASSERT_TRUE(Xdotool(xdo::ClickAt(left + kCloseX, top + kCloseY)));
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}

TEST_F(e2ePlatformTaskBarRoadTest, UnderAWindowManagerTheTaskBarListsTheMainWindowUndecoratedInItsPlaceAndNotItsMenu) {
  ASSERT_TRUE(WindowManager::Installed()) << "openbox is missing: run scripts/setup.sh";
  // Windows come and go between a read of the window tree and one of their
  // properties (the window manager's frames, the first client's windows).
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const Box asked = PlaceOfMainWindow();
  ASSERT_GT(asked.width, 0);
  WindowManager wm;
  ASSERT_TRUE(wm.Start(x_.Name())) << "the window manager did not take the screen";

  const pid_t client = Open("live4", "client");
  Display* dpy = XOpenDisplay(x_.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  Window main = 0;
  std::vector<Window> listed;
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        main = FindMapped(dpy, kTitle);
        listed = ClientList(dpy);
        return main != 0 && listed == std::vector<Window>{main};
      },
      kLimitMs))
      << "the task bar's list holds " << listed.size() << " windows, the main window " << std::hex << main
      << box_.LogOf("client");
  ASSERT_NE(main, 0u);
  // Framed with nothing, where it stands without a window manager.
  const Window frame = FrameOf(dpy, main);
  Box shown, framed;
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        shown = BoxOf(dpy, main);
        framed = BoxOf(dpy, frame);
        return shown == asked && framed == asked;
      },
      kLimitMs))
      << "asked " << asked.x << "," << asked.y << " " << asked.width << "x" << asked.height << "; the window stands at "
      << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height << " in a frame at " << framed.x << ","
      << framed.y << " " << framed.width << "x" << framed.height;
  std::vector<uint32_t> items;
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        items = IconItems(x_.Name(), kTitle);
        return !items.empty();
      },
      kLimitMs))
      << "the listed window has no _NET_WM_ICON";
  ExpectProgramIcon(items);
  // Its header is drawn at the top of the screen's window: no title bar above it.
  EXPECT_TRUE(box_.WaitFor([&] { return ScreenPixel(x_.Name(), asked.x + 200, asked.y + 10) != 0; }, kLimitMs));

  // The main menu, owned by the main window: shown over it, and not listed.
  ASSERT_TRUE(ClickIn(kTitle, kMenuX, kMenuY));
  const int faceX = asked.x + kMenuFaceX, faceY = asked.y + kMenuFaceY;
  uint32_t face = 0;
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        face = ScreenPixel(x_.Name(), faceX, faceY);
        return face == 0xFFFFFF;
      },
      kLimitMs))
      << "the main menu did not show over the main window: " << std::hex << face;
  std::vector<Window> stack = StackAt(dpy, faceX, faceY);
  ASSERT_EQ(stack.size(), 2u) << "the menu and the main window's frame";
  EXPECT_EQ(stack[1], frame);
  XWindowAttributes menu{};
  ASSERT_TRUE(XGetWindowAttributes(dpy, stack[0], &menu));
  EXPECT_TRUE(menu.override_redirect);
  EXPECT_EQ(ClientList(dpy), std::vector<Window>{main}) << "the menu is listed";

  // Another program's window comes over both; then the window manager
  // raises the main window (as a task bar's button does) and the menu comes
  // back over it.
  const Window other = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), faceX - 100, faceY - 20, 200, 100, 0, 0, 0);
  XStoreName(dpy, other, "another program");
  XSizeHints where{};
  where.flags = USPosition | USSize;
  XSetWMNormalHints(dpy, other, &where);
  XMapWindow(dpy, other);
  XSync(dpy, False);
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        stack = StackAt(dpy, faceX, faceY);
        return stack.size() == 3 && stack[1] == FrameOf(dpy, other);
      },
      kLimitMs))
      << "the other program's window did not come over the main window: " << stack.size() << " windows there";
  ASSERT_TRUE(Xdotool({"windowraise", std::to_string(main)}));
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        stack = StackAt(dpy, faceX, faceY);
        face = ScreenPixel(x_.Name(), faceX, faceY);
        return stack.size() == 3 && stack[1] == frame && stack[2] == FrameOf(dpy, other) && face == 0xFFFFFF;
      },
      kLimitMs))
      << "after the raise the menu shows " << std::hex << face << " with " << std::dec << stack.size()
      << " windows there";
  // A window manager may raise a frame over every window, pop-ups too.
  XRaiseWindow(dpy, frame);
  XSync(dpy, False);
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        stack = StackAt(dpy, faceX, faceY);
        face = ScreenPixel(x_.Name(), faceX, faceY);
        return stack.size() == 3 && stack[1] == frame && face == 0xFFFFFF;
      },
      kLimitMs))
      << "after the frame's raise the menu shows " << std::hex << face << " with " << std::dec << stack.size()
      << " windows there, the frame " << (stack.empty() || stack[0] != frame ? "below" : "over") << " the menu";
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_taskbar_managed.png")));
  XDestroyWindow(dpy, other);
  XCloseDisplay(dpy);

  // A click outside closes the menu; one on the close button ends the client.
  ASSERT_TRUE(ClickIn(kTitle, 500, 400));
  EXPECT_TRUE(box_.WaitFor([&] { return ScreenPixel(x_.Name(), faceX, faceY) != 0xFFFFFF; }, kLimitMs));
  ASSERT_TRUE(ClickIn(kTitle, kCloseX, kCloseY));
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}

TEST_F(e2ePlatformTaskBarRoadTest, UnderAWindowManagerTheMainWindowMinimisesToTheTaskBarAndComesBackDrawn) {
  ASSERT_TRUE(WindowManager::Installed()) << "openbox is missing: run scripts/setup.sh";
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  WindowManager wm;
  ASSERT_TRUE(wm.Start(x_.Name())) << "the window manager did not take the screen";
  const pid_t client = Open("live4", "client");
  Display* dpy = XOpenDisplay(x_.Name().c_str());
  ASSERT_NE(dpy, nullptr);
  Window main = 0;
  EXPECT_TRUE(box_.WaitFor(
      [&] {
        main = FindMapped(dpy, kTitle);
        return main != 0 && WmStateOf(main) == "Normal";
      },
      kLimitMs))
      << "the main window was not shown" << box_.LogOf("client");
  ASSERT_NE(main, 0u);
  int left = 0, top = 0;
  ASSERT_TRUE(Origin(kTitle, left, top));
  // A point of the header beside its buttons, as drawn.
  const int headerX = left + 200, headerY = top + 10;
  uint32_t header = 0;
  EXPECT_TRUE(box_.WaitFor([&] { return (header = ScreenPixel(x_.Name(), headerX, headerY)) != 0; }, kLimitMs));

  const struct Case {
    const char* how;
    XdoArgs minimise;
    const char* shot;
  } cases[] = {
      {"its minimise button", xdo::ClickAt(left + kMinimiseX, top + kMinimiseY), "e2e_platform_minimised_button.png"},
      {"the window manager", {"windowminimize", std::to_string(main)}, "e2e_platform_minimised_by_manager.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(Xdotool(c.minimise));
    std::string state;
    uint32_t shown = 0;
    EXPECT_TRUE(box_.WaitFor(
        [&] {
          state = WmStateOf(main);
          shown = ScreenPixel(x_.Name(), headerX, headerY);
          return state == "Iconic" && shown != header;
        },
        kLimitMs))
        << "minimised: WM_STATE " << state << ", the header's place shows " << std::hex << shown;
    EXPECT_EQ(ClientList(dpy), std::vector<Window>{main}) << "the minimised window left the task bar";
    EXPECT_TRUE(ScreenShot(ArtifactPath(c.shot)));
    // The task bar's button activates it.
    ASSERT_TRUE(Xdotool({"windowactivate", std::to_string(main)}));
    EXPECT_TRUE(box_.WaitFor(
        [&] {
          state = WmStateOf(main);
          shown = ScreenPixel(x_.Name(), headerX, headerY);
          return state == "Normal" && shown == header;
        },
        kLimitMs))
        << "restored: WM_STATE " << state << ", the header's place shows " << std::hex << shown;
  }
  EXPECT_TRUE(ScreenShot(ArtifactPath("e2e_platform_taskbar_restored.png")));
  XCloseDisplay(dpy);
  // Restored, it takes clicks where it stood: its close button ends the client.
  ASSERT_TRUE(ClickIn(kTitle, kCloseX, kCloseY));
  EXPECT_EQ(box_.WaitExit(client, kLimitMs), 0);
  EXPECT_TRUE(box_.WaitFor([&] { return LeftBehind().empty(); }, kLimitMs));
}
