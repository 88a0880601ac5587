#include "ScreenCells.h"

#include <algorithm>

#include "Screenshots.h"
#include "testbed_media/PictureClock.h"

ScreenCells ScreenCells::Read(const std::string& display) {
  ScreenImage image = ReadScreen(display);
  ScreenCells screen;
  screen.width_ = image.width;
  screen.height_ = image.height;
  screen.pixels_ = std::move(image.rgb);
  return screen;
}

ScreenCells ScreenCells::Of(int width, int height, std::vector<uint32_t> rgb) {
  ScreenCells screen;
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return screen;
  screen.width_ = width;
  screen.height_ = height;
  screen.pixels_ = std::move(rgb);
  return screen;
}

bool ScreenCells::YellowColour(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r > 200 && g > 200 && b < 80;
}

// Inside a yellow area, not on a thin yellow line such as the selected
// cell's frame, nor at the corner where two of its lines meet.
bool ScreenCells::Yellow(int x, int y) const {
  constexpr int kSolid = 4;
  return x + kSolid < width_ && y + kSolid < height_ && YellowColour(At(x, y)) && YellowColour(At(x + kSolid, y)) &&
         YellowColour(At(x, y + kSolid)) && YellowColour(At(x + kSolid, y + kSolid));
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

bool ScreenCells::QuartersApart() const {
  const Box box = YellowBox();
  if (box.right < 0) return false;
  const int midX = (box.left + box.right) / 2, midY = (box.top + box.bottom) / 2;
  for (int x = box.left; x <= box.right; ++x) {
    if (Yellow(x, midY)) return false;
  }
  for (int y = box.top; y <= box.bottom; ++y) {
    if (Yellow(midX, y)) return false;
  }
  return true;
}

std::array<ScreenCells::Box, 4> ScreenCells::YellowBars() const {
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
  return bars;
}

std::array<std::pair<int, int>, 4> ScreenCells::VideoTopLeft() const {
  std::array<std::pair<int, int>, 4> corners;
  corners.fill({-1, -1});
  const std::array<Box, 4> bars = YellowBars();
  for (size_t cell = 0; cell < bars.size(); ++cell) {
    const Box& bar = bars[cell];
    // The pattern's white bar, as wide as the yellow one, starts the video.
    if (bar.right >= 0) corners[cell] = {bar.left - (bar.right - bar.left + 1), bar.top};
  }
  return corners;
}

std::array<int, 4> ScreenCells::ChangedPerCell(const ScreenCells& later) const {
  std::array<int, 4> count{};
  if (later.width_ != width_ || later.height_ != height_) return count;
  // Each cell's clock stands over its white and yellow bars, in the top
  // quarter of their height: the yellow bar of the cell, found here, widened
  // by one bar to the left.
  const std::array<Box, 4> bars = YellowBars();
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

// Runs of at least kMinRun indices for which `has` holds, gaps shorter
// than kGap bridged.
template <typename Has>
std::vector<std::pair<int, int>> Runs(int from, int to, Has has) {
  constexpr int kGap = 6, kMinRun = 8;
  std::vector<std::pair<int, int>> runs;
  int start = -1, last = -1;
  for (int i = from; i <= to; ++i) {
    if (!has(i)) continue;
    if (start >= 0 && i - last > kGap) {
      if (last - start + 1 >= kMinRun) runs.emplace_back(start, last);
      start = -1;
    }
    if (start < 0) start = i;
    last = i;
  }
  if (start >= 0 && last - start + 1 >= kMinRun) runs.emplace_back(start, last);
  return runs;
}

// Each yellow bar on the screen by itself, whatever the layout: columns
// with yellow, then within those the rows; in rows, left to right.
std::vector<ScreenCells::Box> ScreenCells::Bars() const {
  std::vector<Box> bars;
  const Box all = YellowBox();
  if (all.right < 0) return bars;
  const auto columns = Runs(all.left, all.right, [&](int x) {
    for (int y = all.top; y <= all.bottom; ++y)
      if (Yellow(x, y)) return true;
    return false;
  });
  for (const auto& [left, right] : columns) {
    const auto rows = Runs(all.top, all.bottom, [&](int y) {
      for (int x = left; x <= right; ++x)
        if (Yellow(x, y)) return true;
      return false;
    });
    for (const auto& [top, bottom] : rows) bars.push_back(Box{left, top, right, bottom});
  }
  // Rows of cells, top to bottom, each left to right. Bars side by side
  // can start a few pixels apart (the coded picture's edge, the text drawn
  // over it), so a row is the bars whose tops lie within half the first
  // one's height, not those whose tops round alike: two cells with tops
  // either side of a rounding edge would swap places between two reads.
  std::sort(bars.begin(), bars.end(), [](const Box& a, const Box& b) { return a.top < b.top; });
  std::vector<Box> ordered;
  for (size_t first = 0; first < bars.size();) {
    const int reach = bars[first].top + (bars[first].bottom - bars[first].top) / 2;
    size_t end = first;
    while (end < bars.size() && bars[end].top <= reach) ++end;
    std::sort(bars.begin() + static_cast<std::ptrdiff_t>(first), bars.begin() + static_cast<std::ptrdiff_t>(end),
              [](const Box& a, const Box& b) { return a.left < b.left; });
    ordered.insert(ordered.end(), bars.begin() + static_cast<std::ptrdiff_t>(first),
                   bars.begin() + static_cast<std::ptrdiff_t>(end));
    first = end;
  }
  return ordered;
}

// The pattern's bars run white, yellow, ..., blue across the picture and
// cover the top two thirds of its height: the white bar left of the yellow
// one and the blue bar at the right end give the picture's sides. The
// edges blur in the scaling, so tops and heights a few pixels around are
// tried.
std::optional<int64_t> ScreenCells::ClockOver(const Box& bar) const {
  const auto channels = [this](int x, int y) {
    const uint32_t rgb = At(x, y);
    return std::array<int, 3>{static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                              static_cast<int>(rgb & 0xFF)};
  };
  const int row = (bar.top + bar.bottom) / 2;
  const auto white = [&](int x) {
    const auto c = channels(x, row);
    return c[0] > 160 && c[1] > 160 && c[2] > 160;
  };
  int left = bar.left;
  for (int edge = 0; edge < 4 && left > 0 && !white(left - 1); ++edge) --left;
  while (left > 0 && white(left - 1)) --left;
  int right = -1;
  for (int x = bar.right; x < width_; ++x) {
    const auto c = channels(x, row);
    const bool blue = c[2] > 160 && c[0] < 96 && c[1] < 96;
    if (blue) right = x;
    if (!blue && right >= 0) break;
  }
  if (right < 0) return std::nullopt;
  const int width = right - left + 1;
  // The solid test of Yellow leaves out the last pixels of the bar.
  const int height = (bar.bottom + 4 - bar.top + 1) * 3 / 2;
  const auto rgbAt = [this](int x, int y) {
    return x >= 0 && y >= 0 && x < width_ && y < height_ ? At(x, y) : 0u;
  };
  for (int dh = 0; dh <= height / 25; dh = dh <= 0 ? 1 - dh : -dh) {
    for (int top = bar.top - 3; top <= bar.top + 3; ++top) {
      const auto shown = testbed::PictureClock::Read(rgbAt, left, top, width, height + dh);
      if (shown) return shown;
    }
  }
  return std::nullopt;
}

std::vector<std::optional<int64_t>> ScreenCells::ClockPerCell() const {
  std::vector<std::optional<int64_t>> clocks;
  for (const Box& bar : Bars()) clocks.push_back(ClockOver(bar));
  return clocks;
}
