#include "ScreenCells.h"

#include <algorithm>

// Xlib comes last (its macros).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

ScreenCells ScreenCells::Read(const std::string& display) {
  ScreenCells screen;
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return screen;
  const Window root = DefaultRootWindow(dpy);
  XWindowAttributes attributes;
  XGetWindowAttributes(dpy, root, &attributes);
  XImage* image = XGetImage(dpy, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image != nullptr) {
    screen.width_ = attributes.width;
    screen.height_ = attributes.height;
    screen.pixels_.resize(static_cast<size_t>(screen.width_) * screen.height_);
    for (int y = 0; y < screen.height_; ++y) {
      for (int x = 0; x < screen.width_; ++x) {
        screen.pixels_[static_cast<size_t>(y) * screen.width_ + x] =
            static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(dpy);
  return screen;
}

bool ScreenCells::YellowColour(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r > 200 && g > 200 && b < 80;
}

// Inside a yellow area, not on a thin yellow line such as the selected
// cell's frame.
bool ScreenCells::Yellow(int x, int y) const {
  constexpr int kSolid = 4;
  return x + kSolid < width_ && y + kSolid < height_ && YellowColour(At(x, y)) && YellowColour(At(x + kSolid, y)) &&
         YellowColour(At(x, y + kSolid));
}

ScreenCells::Box ScreenCells::YellowBox() const {
  Box box{width_, height_, -1, -1};
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (!Yellow(x, y)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

int ScreenCells::Quarter(const Box& box, int x, int y) {
  if (x < box.left || x > box.right || y < box.top || y > box.bottom) return -1;
  const int midX = (box.left + box.right) / 2, midY = (box.top + box.bottom) / 2;
  return (y > midY ? 2 : 0) + (x > midX ? 1 : 0);
}

std::array<int, 4> ScreenCells::YellowPerCell() const {
  std::array<int, 4> count{};
  const Box box = YellowBox();
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) {
      if (Yellow(x, y)) ++count[static_cast<size_t>(Quarter(box, x, y))];
    }
  }
  return count;
}

std::array<int, 4> ScreenCells::ChangedPerCell(const ScreenCells& later) const {
  std::array<int, 4> count{};
  if (later.width_ != width_ || later.height_ != height_) return count;
  // Each cell's clock stands over its white and yellow bars, in the top
  // quarter of their height: the yellow bar of the cell, found here, widened
  // by one bar to the left.
  const Box all = YellowBox();
  std::array<Box, 4> bars;
  bars.fill(Box{width_, height_, -1, -1});
  for (int y = all.top; y <= all.bottom; ++y) {
    for (int x = all.left; x <= all.right; ++x) {
      if (!Yellow(x, y)) continue;
      Box& bar = bars[static_cast<size_t>(Quarter(all, x, y))];
      bar = Box{std::min(bar.left, x), std::min(bar.top, y), std::max(bar.right, x), std::max(bar.bottom, y)};
    }
  }
  for (size_t cell = 0; cell < bars.size(); ++cell) {
    const Box& bar = bars[cell];
    if (bar.right < 0) continue;
    const int left = std::max(0, bar.left - (bar.right - bar.left));
    for (int y = bar.top; y <= bar.top + (bar.bottom - bar.top) / 4; ++y) {
      for (int x = left; x <= bar.right; ++x) {
        if (At(x, y) != later.At(x, y)) ++count[cell];
      }
    }
  }
  return count;
}

int ScreenCells::ChangedInPicture(const ScreenCells& later) const {
  if (later.width_ != width_ || later.height_ != height_) return 0;
  const Box box = YellowBox();
  int count = 0;
  for (int y = box.top; y <= box.bottom; ++y) {
    for (int x = box.left; x <= box.right; ++x) {
      if (At(x, y) != later.At(x, y)) ++count;
    }
  }
  return count;
}
