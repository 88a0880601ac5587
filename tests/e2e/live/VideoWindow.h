// The cell's video windows of the end-to-end tests: windows of the test
// process that the worker draws into, and what the worker told them.
#pragma once

#include <ctime>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "winapi/windows.h"

// A cell's video window in this process, with what the worker told it.
class VideoWindow {
 public:
  // A window at (x, y): windows that overlap cover each other, as on a desktop.
  VideoWindow(int width, int height, int x = 0, int y = 0);
  ~VideoWindow();
  HWND Wnd() const { return hwnd_; }
  // The last drawing flag (WM_COPYDATA 11), -1 before one came.
  int DrawingFlag() const;
  // The picture size of the last 2034, 0 x 0 before one came.
  std::pair<int, int> PictureSize() const;

 private:
  static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = 0;
  mutable std::mutex lock_;
  int drawing_ = -1;
  std::pair<int, int> size_{0, 0};
  static std::map<HWND, VideoWindow*>& Windows();
};

// The recording time the window shows now, read from the blocks the
// testbed's recorded pattern carries; none when they do not read.
std::optional<int64_t> ShownTime(const VideoWindow& video);

// A time as the recordings server reads it in a play URL.
std::string Utc(time_t t);
// The registry of this test process, for the plug-in's settings.
void SetPluginSetting(const char* name, const std::string& value);
