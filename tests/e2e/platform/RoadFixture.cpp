#include "RoadFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

void RoadFixture::SetUp() {
  ASSERT_TRUE(x_.Start());
  setenv("DISPLAY", x_.Name().c_str(), 1);
  // xdg-open on a bare X server: no desktop's own opener.
  unsetenv("XDG_CURRENT_DESKTOP");
  unsetenv("DESKTOP_SESSION");
  box_.AddWorker();
  const pid_t install =
      box_.Spawn("/bin/bash", "install",
                 {KAVREL_SOURCE_DIR "/scripts/install-url-protocol.sh", (box_.ProgramFolder() / "Kavrel").string()});
  ASSERT_EQ(box_.WaitExit(install, 60000), 0);
  ASSERT_TRUE(platform_.Start());
  // The client joins the platform's WebSocket endpoint, not one on the default port.
  setenv("KAVREL_WEBSOCKET_PORT", platform_.Value("websocket_port").c_str(), 1);
  fs::create_directories(KAVREL_ARTIFACTS);
}

void RoadFixture::TearDown() {
  unsetenv("DISPLAY");
  unsetenv("KAVREL_WEBSOCKET_PORT");
}

pid_t RoadFixture::Open(const std::string& link, const std::string& name) {
  return box_.Spawn("/usr/bin/xdg-open", name, {platform_.Value("link." + link)});
}

bool RoadFixture::Origin(const std::string& title, int& x, int& y) const {
  Display* dpy = XOpenDisplay(x_.Name().c_str());
  if (dpy == nullptr) return false;
  const Window win = FindMapped(dpy, title);
  Window child = 0;
  const bool found = win != 0 && XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  XCloseDisplay(dpy);
  return found;
}

bool RoadFixture::ClickIn(const std::string& title, int x, int y) {
  int left = 0, top = 0;
  return Origin(title, left, top) &&
         Xdotool({"mousemove", "--sync", std::to_string(left + x), std::to_string(top + y), "click", "1"});
}

bool RoadFixture::WaitScreen(const std::function<bool(const ScreenCells&)>& done, ScreenCells* last, int limitMs) {
  ScreenCells screen;
  const bool held = box_.WaitFor(
      [&] {
        screen = ScreenCells::Read(x_.Name());
        return done(screen);
      },
      limitMs);
  if (last != nullptr) *last = screen;
  return held;
}

std::vector<pid_t> ProcessesLeftBehind(const KavrelSandbox& box) {
  const std::string mark = box.ProgramFolder().string();
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string file = entry.path().filename().string();
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(file));
    if (KavrelSandbox::CommandLineOf(pid).find(mark) != std::string::npos && KavrelSandbox::IsAlive(pid)) {
      found.push_back(pid);
    }
  }
  return found;
}
