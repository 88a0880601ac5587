// The least of a window manager, as a second client of a test's X server:
// it redirects the root window's children (maps and configures them as
// asked), says on the root window that it takes _NET_WM_MOVERESIZE, and
// keeps every such request it receives.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class WindowManagerStandIn {
 public:
  struct MoveResize {
    unsigned long window;
    long x, y, direction, button, source;
  };

  WindowManagerStandIn() = default;
  ~WindowManagerStandIn() { Stop(); }
  WindowManagerStandIn(const WindowManagerStandIn&) = delete;
  WindowManagerStandIn& operator=(const WindowManagerStandIn&) = delete;

  // True once it redirects the root window of the display named; false when
  // another manager runs there or the display cannot be reached.
  bool Start(const std::string& display);
  void Stop();

  std::vector<MoveResize> Requests() const;
  // Waits up to `limit` for `count` requests; false with none more.
  bool WaitForRequests(size_t count, std::chrono::milliseconds limit) const;

 private:
  void Serve(void* dpy);

  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<MoveResize> requests_;
};
