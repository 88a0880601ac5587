// The play cells as the X display shows them: the screen read back, the
// cells found by the test pattern's yellow bars (the bounding box of every
// yellow pixel split in four), and what each cell shows compared over time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScreenCells {
 public:
  // Reads the root window of `display`; empty when it cannot.
  static ScreenCells Read(const std::string& display);
  // A screen of `width` x `height` pixels (0xRRGGBB, row by row).
  static ScreenCells Of(int width, int height, std::vector<uint32_t> rgb);

  bool Empty() const { return pixels_.empty(); }
  // Yellow pixels of the test pattern in each quarter of the yellow area
  // (0 top left, 1 top right, 2 bottom left, 3 bottom right).
  std::array<int, 4> YellowPerCell() const;
  // Whether the yellow area's middle lines cross no yellow, so that each
  // quarter holds whole bars of its own cell: a single row or column of
  // playing cells is cut through its bars and reads as halves in four quarters.
  bool QuartersApart() const;
  // The colour (0xRRGGBB) at a point of the screen; 0 outside it.
  uint32_t Pixel(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ ? At(x, y) : 0;
  }
  // Pixels inside the bounding box of the yellow bars (which the test
  // pattern's clock crosses) that differ in `later`.
  int ChangedInPicture(const ScreenCells& later) const;
  // Pixels of each cell's clock area (found on this screen) that differ in `later`.
  std::array<int, 4> ChangedPerCell(const ScreenCells& later) const;
  // Where each cell's video starts on the screen (x, y), found from its
  // yellow bar; (-1, -1) for a cell without one. Only the top row's cells
  // are found when the bottom row shows nothing.
  std::array<std::pair<int, int>, 4> VideoTopLeft() const;
  // The recording time (ms since 1970) that each picture of the test
  // pattern on the screen shows in its band of blocks, in rows from the
  // top, left to right; none for a picture that does not read.
  std::vector<std::optional<int64_t>> ClockPerCell() const;

 private:
  struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
  };
  uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  static bool YellowColour(uint32_t rgb);
  bool Yellow(int x, int y) const;
  Box YellowBox() const;
  // The yellow bar of each quarter's cell.
  std::array<Box, 4> YellowBars() const;
  static int Quarter(const Box& box, int x, int y);
  std::vector<Box> Bars() const;
  // The time of a picture whose second bar (yellow) is `bar`.
  std::optional<int64_t> ClockOver(const Box& bar) const;

  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
};
