// What the end-to-end roads of the local platform share: a fresh X server,
// a sandbox with the URL handler installed, the platform as a second
// process, links opened as a browser opens them, clicks where a person
// clicks, the screen's play cells read back, and the processes of the
// sandbox that are still alive.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KavrelSandbox.h"
#include "PlatformProcess.h"
#include "ScreenCells.h"
#include "Screenshots.h"
#include "XdoTool.h"

// The window tests' X server (Xlib comes last).
#include "XServer.h"

// The files of a folder whose names end in `extension` (every file for an
// empty one); none when the folder cannot be read.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder, const std::string& extension);

class RoadFixture : public ::testing::Test {
 protected:
  static constexpr int kLimitMs = 30000;

  // `screen` as Xvfb takes it (width x height x depth).
  explicit RoadFixture(std::string screen = "1024x768x24") : x_(std::move(screen)) {}

  void SetUp() override;
  void TearDown() override;

  // Opens a launch link of the platform with xdg-open.
  pid_t Open(const std::string& link, const std::string& name);
  // Where the mapped window titled `title` stands on the screen.
  bool Origin(const std::string& title, int& x, int& y) const;
  // Moves the pointer to (x, y) of the window titled `title` and clicks.
  bool ClickIn(const std::string& title, int x, int y);
  // Waits until `done` holds for a fresh read of the screen.
  bool WaitScreen(const std::function<bool(const ScreenCells&)>& done, ScreenCells* last = nullptr,
                  int limitMs = kLimitMs);
  std::vector<pid_t> LeftBehind() const { return box_.LeftBehind(); }

  XServer x_;
  KavrelSandbox box_;
  PlatformProcess platform_{box_};
  // Where the platform writes its page of launch links; its own folder when empty.
  std::filesystem::path page_;
};
