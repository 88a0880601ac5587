// The cells' clocks as the road tests read them off the screen: in rows
// from the top, each row left to right, however many pixels apart the
// tops of pictures side by side lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ScreenCells.h"
#include "testbed_media/PictureClock.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kPictureWidth = 350, kPictureHeight = 200;

struct Picture {
  int left, top;
  int64_t ms;
};

// The test pattern's bars over the top two thirds, its clock's band of
// blocks near the bottom, as the worker draws a picture of it.
void PaintPicture(std::vector<uint32_t>& screen, const Picture& p) {
  static const uint32_t kBars[7] = {0xEBEBEB, 0xEBEB10, 0x10EBEB, 0x10EB10, 0xEB10EB, 0xEB1010, 0x1010EB};
  std::vector<uint8_t> luma(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
  std::vector<uint8_t> chroma(static_cast<size_t>(kPictureWidth) * kPictureHeight / 4, 0);
  testbed::PictureClock::Paint(p.ms, luma.data(), kPictureWidth, chroma.data(), chroma.data(), kPictureWidth / 2,
                               kPictureWidth, kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const uint8_t l = luma[static_cast<size_t>(y) * kPictureWidth + x];
      uint32_t rgb = y < kPictureHeight * 2 / 3 ? kBars[x * 7 / kPictureWidth] : 0x202020;
      if (l == 235) rgb = 0xEBEBEB;
      if (l == 16) rgb = 0x101010;
      screen[static_cast<size_t>(p.top + y) * kWidth + p.left + x] = rgb;
    }
  }
}

ScreenCells ScreenOf(const std::vector<Picture>& pictures) {
  std::vector<uint32_t> rgb(static_cast<size_t>(kWidth) * kHeight, 0x404850);
  for (const Picture& p : pictures) PaintPicture(rgb, p);
  return ScreenCells::Of(kWidth, kHeight, std::move(rgb));
}

}  // namespace

TEST(ScreenCellsTest, ClocksComeInRowsFromTheTopEachLeftToRight) {
  const int64_t a = 1798419682440, b = 1798419681960, c = 1798419690000, d = 1798419700040;
  struct Case {
    std::string name;
    std::vector<Picture> pictures;
    std::vector<std::optional<int64_t>> clocks;
  };
  const std::vector<Case> cases = {
      {"side by side, tops alike", {{2, 86, a}, {394, 86, b}}, {a, b}},
      // Tops a pixel apart either side of a multiple of 8.
      {"side by side, the right one a pixel higher", {{2, 88, a}, {394, 87, b}}, {a, b}},
      {"side by side, the left one a pixel higher", {{2, 87, a}, {394, 88, b}}, {a, b}},
      {"side by side, tops four apart", {{394, 84, b}, {2, 88, a}}, {a, b}},
      {"two rows of two", {{394, 311, d}, {2, 312, c}, {394, 87, b}, {2, 88, a}}, {a, b, c, d}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(ScreenOf(test.pictures).ClockPerCell(), test.clocks) << test.name;
  }
}
