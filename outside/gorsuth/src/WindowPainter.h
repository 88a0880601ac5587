// Draws decoded pictures (or a part of each) into a window of the window
// layer, scaled to the window's client area.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <vector>

// A part of a picture in ten-thousandths of its width and height.
struct ShownPart {
  static constexpr int32_t kWhole = 10000;
  int32_t left = 0, top = 0, right = kWhole, bottom = kWhole;
  bool Whole() const { return left == 0 && top == 0 && right == kWhole && bottom == kWhole; }
};

class WindowPainter {
 public:
  WindowPainter() = default;
  ~WindowPainter();
  WindowPainter(const WindowPainter&) = delete;
  WindowPainter& operator=(const WindowPainter&) = delete;

  // False when the window cannot be drawn into now.
  bool Draw(uint32_t window, const AVFrame* frame, const ShownPart& part = ShownPart());

 private:
  SwsContext* m_sws = nullptr;
  std::vector<uint8_t> m_pixels;
};
