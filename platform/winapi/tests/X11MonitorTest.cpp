// The monitor set on a real X server (Xvfb, started here): its size, its
// RandR monitors with the primary first, the window manager's work area,
// changes the server reports while the program runs, and the headless set
// when there is no server. Monitors are split and laid out with xrandr.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "MonitorHandles.h"
#include "winapi/MonitorSet.h"
#include "winapi/windows.h"

#include "XdoTool.h"

// Xlib's macros (None, Bool, Status) come after everything they could clash with.
#include <X11/Xatom.h>

#include "XServer.h"

namespace {

struct Seen {
  HMONITOR handle;
  RECT rect, work;
  bool primary;
};

std::vector<Seen> Enumerated() {
  std::vector<Seen> seen;
  for (HMONITOR h : MonitorHandles()) {
    MONITORINFO mi{sizeof(mi), {}, {}, 0};
    EXPECT_TRUE(GetMonitorInfoA(h, &mi));
    seen.push_back({h, mi.rcMonitor, mi.rcWork, (mi.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return seen;
}

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Waits up to 20 s for the layer to report what the server was just told.
bool Eventually(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    usleep(10 * 1000);
  }
  return true;
}

// A server of the size asked, DISPLAY naming it, and a connection of the
// test's own: it plays the window manager, and while it is open the server
// keeps the monitors xrandr sets (Xvfb forgets them when its last client
// leaves).
class X11MonitorTest : public ::testing::Test {
 protected:
  bool Start(const std::string& screen) {
    if (!XServer::Installed()) return false;
    server_ = std::make_unique<XServer>(screen);
    if (!server_->Start()) return false;
    setenv("DISPLAY", server_->Name().c_str(), 1);
    dpy_ = XOpenDisplay(server_->Name().c_str());
    return dpy_ != nullptr;
  }
  void TearDown() override {
    if (dpy_) XCloseDisplay(dpy_);
    server_.reset();
    unsetenv("DISPLAY");
  }
  void SetRootCardinals(const char* name, std::vector<long> values) {
    XChangeProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, name, False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(values.data()), int(values.size()));
    XSync(dpy_, False);
  }
  static bool Xrandr(const std::vector<std::string>& args) { return RunProgram("xrandr", args); }

  std::unique_ptr<XServer> server_;
  Display* dpy_ = nullptr;
};

TEST_F(X11MonitorTest, MetricsAndMonitorsAreTheServersScreenAndHeadlessTheDefault) {
  struct Case {
    const char* screen;
    int width, height;
  };
  const Case cases[] = {{"1024x768x24", 1024, 768}, {"800x600x24", 800, 600}, {"2560x1440x24", 2560, 1440}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    if (!Start(c.screen)) GTEST_SKIP() << "Xvfb did not start";
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.height);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), c.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), c.height);
    const RECT whole{0, 0, c.width, c.height};
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(Text(work), Text(whole)) << "without a window manager the work area is the monitor";
    HMONITOR inside = MonitorFromPoint({c.width - 1, c.height - 1}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(inside, 0u);
    EXPECT_EQ(MonitorFromPoint({c.width, c.height}, MONITOR_DEFAULTTONULL), 0u);
    EXPECT_EQ(MonitorFromPoint({c.width + 500, 10}, MONITOR_DEFAULTTONEAREST), inside);
    MONITORINFO mi{sizeof(mi), {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfoA(inside, &mi));
    EXPECT_EQ(Text(mi.rcMonitor), Text(whole));
    EXPECT_EQ(mi.dwFlags, MONITORINFOF_PRIMARY);
    TearDown();
    dpy_ = nullptr;
    // The server went away: the program carries on with the headless set.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(Text(work), "0,0,1920,1040");
  }
}

TEST_F(X11MonitorTest, TwoMonitorsComePrimaryFirstAndFollowTheServersChanges) {
  if (std::system("command -v xrandr >/dev/null 2>&1") != 0) GTEST_SKIP() << "xrandr is not installed";
  if (!Start("2048x768x24")) GTEST_SKIP() << "Xvfb did not start";
  ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 2048);
  // The right half is the primary monitor, the left one stands at the root's origin.
  ASSERT_TRUE(Xrandr({"--setmonitor", "left", "1024/270x768/200+0+0", "screen"}));
  ASSERT_TRUE(Xrandr({"--setmonitor", "*right", "1024/270x768/200+1024+0", "none"}));
  ASSERT_TRUE(Eventually([] { return GetSystemMetrics(SM_CMONITORS) == 2; }));
  std::vector<Seen> seen = Enumerated();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(Text(seen[0].rect), "1024,0,2048,768");
  EXPECT_TRUE(seen[0].primary);
  EXPECT_EQ(Text(seen[1].rect), "0,0,1024,768");
  EXPECT_FALSE(seen[1].primary);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2048);
  struct Probe {
    POINT pt;
    DWORD flags;
    int expected;  // index into seen, -1 for none
  };
  const Probe probes[] = {{{100, 100}, MONITOR_DEFAULTTONULL, 1},   {{1024, 0}, MONITOR_DEFAULTTONULL, 0},
                          {{3000, 10}, MONITOR_DEFAULTTONULL, -1},  {{3000, 10}, MONITOR_DEFAULTTONEAREST, 0},
                          {{-40, 10}, MONITOR_DEFAULTTONEAREST, 1}, {{-40, 10}, MONITOR_DEFAULTTOPRIMARY, 0}};
  for (const Probe& p : probes) {
    EXPECT_EQ(MonitorFromPoint(p.pt, p.flags), p.expected < 0 ? 0u : seen[size_t(p.expected)].handle)
        << p.pt.x << "," << p.pt.y;
  }
  RECT straddling{900, 100, 1500, 200};  // most of it on the right monitor
  EXPECT_EQ(MonitorFromRect(&straddling, MONITOR_DEFAULTTONULL), seen[0].handle);

  // The window manager's work area, one rectangle over both monitors, for
  // the second of two desktops: each monitor keeps its part.
  SetRootCardinals("_NET_CURRENT_DESKTOP", {1});
  SetRootCardinals("_NET_WORKAREA", {0, 0, 2048, 768, 0, 30, 2048, 698});
  ASSERT_TRUE(Eventually([] {
    RECT work{};
    return SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) && work.top == 30;
  }));
  seen = Enumerated();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(Text(seen[0].work), "1024,30,2048,728");
  EXPECT_EQ(Text(seen[1].work), "0,30,1024,728");

  // The monitors go back to one over the whole screen.
  ASSERT_TRUE(Xrandr({"--delmonitor", "right"}));
  ASSERT_TRUE(Xrandr({"--delmonitor", "left"}));
  ASSERT_TRUE(Eventually([] { return GetSystemMetrics(SM_CMONITORS) == 1; }));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 2048);
}

TEST_F(X11MonitorTest, AGivenSetWinsOverTheServers) {
  if (!Start("1024x768x24")) GTEST_SKIP() << "Xvfb did not start";
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  RECT monitors[] = {{0, 0, 1280, 1024}, {-1600, 0, 0, 900}};
  {
    GivenMonitorSet given(monitors, nullptr, 2);
    ASSERT_TRUE(given.Given());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1600);
    std::vector<Seen> seen = Enumerated();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(Text(seen[1].rect), "-1600,0,0,900");
  }
  // Given back, the server's screen counts again.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  // Still so after the server went away.
  GivenMonitorSet again(monitors, nullptr, 2);
  TearDown();
  dpy_ = nullptr;
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
}

// A server that ended while nobody asked, and another one under the same
// name: the first question after it already gets the new server's screen.
TEST_F(X11MonitorTest, AServerStartedAgainUnderTheSameNameIsReadAtOnce) {
  if (!XServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  // A number of its own, above those that servers picking the lowest free
  // one take, so the name is still free when the second server asks for it.
  std::string name;
  for (int attempt = 0; attempt < 20 && name.empty(); ++attempt) {
    server_ = std::make_unique<XServer>("1024x768x24");
    std::string wanted = ":" + std::to_string(500 + (getpid() + attempt * 37) % 400);
    if (server_->Start(wanted)) name = wanted;
  }
  ASSERT_FALSE(name.empty()) << "no display number was free";
  setenv("DISPLAY", name.c_str(), 1);
  dpy_ = XOpenDisplay(name.c_str());
  ASSERT_NE(dpy_, nullptr);
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  XCloseDisplay(dpy_);
  dpy_ = nullptr;
  server_.reset();
  server_ = std::make_unique<XServer>("800x600x24");
  ASSERT_TRUE(server_->Start(name)) << name << " was taken by another server meanwhile";
  dpy_ = XOpenDisplay(name.c_str());
  ASSERT_NE(dpy_, nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
}

}  // namespace
