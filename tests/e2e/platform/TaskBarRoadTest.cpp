// The client's main window as a desktop's task bar takes it: opened from a
// launch link, its X window carries the program icon (_NET_WM_ICON), every
// pixel of it as the icon file has it, and a click on its close button
// still ends the client.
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

class e2ePlatformTaskBarRoadTest : public RoadFixture {};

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
