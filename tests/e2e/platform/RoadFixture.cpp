#include "RoadFixture.h"

#include "RoadSetUp.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

void RoadFixture::SetUp() { StartRoad(x_, box_, platform_); }

void RoadFixture::TearDown() { EndRoad(); }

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
    if (KavrelSandbox::CommandLine(pid).find(mark) != std::string::npos && KavrelSandbox::IsAlive(pid)) {
      found.push_back(pid);
    }
  }
  return found;
}
