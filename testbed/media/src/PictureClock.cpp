#include "testbed_media/PictureClock.h"

#include <algorithm>
#include <cmath>

namespace testbed {

namespace {

constexpr double kBandLeft = 0.05;
constexpr double kBandWidth = 0.90;
constexpr double kBandBottom = 0.98;
constexpr double kBlockHeight = 0.06;
constexpr int kCheckBits = 12;
constexpr uint8_t kBlack = 16, kWhite = 235, kNeutral = 128;

}  // namespace

PictureClock::Block PictureClock::BlockAt(int row, int column) {
  const double width = kBandWidth / kColumns;
  const double top = kBandBottom - (kRows - row) * kBlockHeight;
  return Block{kBandLeft + column * width, top, kBandLeft + (column + 1) * width, top + kBlockHeight};
}

// A misread block changes the check of the time read, almost surely.
uint64_t PictureClock::Check(uint64_t ms) {
  const uint64_t mixed = (ms ^ (ms >> 17)) * 0x9E3779B97F4A7C15ull;
  // Never all dark or all bright: a black or white area is no clock.
  return ((mixed >> 40) ^ 0x5A3) & ((1u << kCheckBits) - 1);
}

void PictureClock::Paint(int64_t ms, uint8_t* y, int yStride, uint8_t* u, uint8_t* v, int uvStride, int width,
                         int height) {
  const uint64_t time = static_cast<uint64_t>(ms) & ((1ull << kTimeBits) - 1);
  const uint64_t word = time | (Check(time) << kTimeBits);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Block b = BlockAt(row, column);
      // Even edges, so the half-size colour planes cover the same blocks.
      const int x0 = static_cast<int>(std::lround(b.left * width)) & ~1;
      const int x1 = static_cast<int>(std::lround(b.right * width)) & ~1;
      const int y0 = static_cast<int>(std::lround(b.top * height)) & ~1;
      const int y1 = std::min(height, static_cast<int>(std::lround(b.bottom * height)) & ~1);
      const uint8_t luma = Bit(word, row * kColumns + column) ? kWhite : kBlack;
      for (int line = y0; line < y1; ++line) std::fill(y + line * yStride + x0, y + line * yStride + x1, luma);
      for (int line = y0 / 2; line < y1 / 2; ++line) {
        std::fill(u + line * uvStride + x0 / 2, u + line * uvStride + x1 / 2, kNeutral);
        std::fill(v + line * uvStride + x0 / 2, v + line * uvStride + x1 / 2, kNeutral);
      }
    }
  }
}

std::optional<int64_t> PictureClock::Read(const RgbAt& rgbAt, int left, int top, int width, int height) {
  if (width < kColumns * 2 || height < 20) return std::nullopt;
  uint64_t word = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Block b = BlockAt(row, column);
      // The middle half of the block: its edges blur in the encoder and the scaler.
      const double quarterW = (b.right - b.left) / 4, quarterH = (b.bottom - b.top) / 4;
      const int x0 = left + static_cast<int>(std::ceil((b.left + quarterW) * width));
      const int x1 = left + static_cast<int>(std::floor((b.right - quarterW) * width));
      const int y0 = top + static_cast<int>(std::ceil((b.top + quarterH) * height));
      const int y1 = top + static_cast<int>(std::floor((b.bottom - quarterH) * height));
      int bright = 0, dark = 0;
      for (int yy = y0; yy <= y1; ++yy) {
        for (int xx = x0; xx <= x1; ++xx) {
          const uint32_t rgb = rgbAt(xx, yy);
          const int luma = (static_cast<int>((rgb >> 16) & 0xFF) + static_cast<int>((rgb >> 8) & 0xFF) +
                            static_cast<int>(rgb & 0xFF)) / 3;
          if (luma > 160) ++bright;
          if (luma < 96) ++dark;
        }
      }
      // A block is all one or the other; a mixed one is no block of ours.
      const int total = (y1 - y0 + 1) * (x1 - x0 + 1);
      if (bright * 10 >= total * 9) {
        word |= 1ull << (row * kColumns + column);
      } else if (dark * 10 < total * 9) {
        return std::nullopt;
      }
    }
  }
  const uint64_t time = word & ((1ull << kTimeBits) - 1);
  if ((word >> kTimeBits) != Check(time)) return std::nullopt;
  return static_cast<int64_t>(time);
}

}  // namespace testbed
