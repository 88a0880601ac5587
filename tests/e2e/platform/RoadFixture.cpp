/*
 * Runs a road test on its own X server: SetUp starts the server and names it in DISPLAY before
 * starting the platform, and the helpers then look up windows and read pixels on that same
 * display.
 */
#include "RoadFixture.h"

#include <cstdlib>

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder, const std::string& extension) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // A folder that cannot be opened sets `error` and yields the end iterator, so the loop is
  // skipped instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension)) {
      files.push_back(entry.path());
    }
  }
  return files;
}

void RoadFixture::SetUp() {
  ASSERT_TRUE(x_.Start());
  setenv("DISPLAY", x_.Name().c_str(), 1);
  StartPlatformRoad(box_, platform_, page_);
}

void RoadFixture::TearDown() {
  unsetenv("DISPLAY");
  EndPlatformRoad();
}

pid_t RoadFixture::Open(const std::string& link, const std::string& name) {
  return box_.Spawn("/usr/bin/xdg-open", name, {platform_.Value("link." + link)});
}

bool RoadFixture::Origin(const std::string& title, int& x, int& y) const {
  return WindowOrigin(x_.Name(), title, x, y);
}

bool RoadFixture::ClickIn(const std::string& title, int x, int y) {
  int left = 0, top = 0;
  // A window at (10, 20) clicked at (997, 28) gets screen point (1007, 48); without the window
  // nothing is clicked.
  return Origin(title, left, top) && Xdotool(xdo::ClickAt(left + x, top + y));
}

bool RoadFixture::WaitScreen(const std::function<bool(const ScreenCells&)>& done, ScreenCells* last, int limitMs) {
  ScreenCells screen;
  const bool held = box_.WaitFor(
      [&] {
        screen = ScreenCells::Read(x_.Name());
        return done(screen);
      },
      limitMs);
  // Filled on timeout too, so a failed wait can still be inspected.
  if (last != nullptr) *last = screen;
  return held;
}
