// Draws decoded pictures into a window of the window layer, scaled to the
// window's client area.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <vector>

class WindowPainter {
 public:
  WindowPainter() = default;
  ~WindowPainter();
  WindowPainter(const WindowPainter&) = delete;
  WindowPainter& operator=(const WindowPainter&) = delete;

  // False when the window cannot be drawn into now.
  bool Draw(uint32_t window, const AVFrame* frame);

 private:
  SwsContext* m_sws = nullptr;
  std::vector<uint8_t> m_pixels;
};
