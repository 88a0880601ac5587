// The recording time a test picture shows, in a form a program can read
// back: a band of black and white blocks near the bottom of the picture,
// two rows of 28, holding the time in milliseconds since 1970 (44 bits)
// and a 12-bit check. The blocks are placed by fractions of the picture,
// so a scaled picture (a cell of any size) reads the same.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace testbed {

class PictureClock {
 public:
  static constexpr int kRows = 2;
  static constexpr int kColumns = 28;
  static constexpr int kTimeBits = 44;

  // Paints the blocks of `ms` into a planar 4:2:0 picture.
  static void Paint(int64_t ms, uint8_t* y, int yStride, uint8_t* u, uint8_t* v, int uvStride, int width,
                    int height);

  // Reads the time shown by the picture that covers (left, top, width,
  // height) of an RGB image (rgbAt gives 0xRRGGBB of a pixel); none when
  // the blocks do not read (no picture there, a picture half drawn).
  using RgbAt = std::function<uint32_t(int x, int y)>;
  static std::optional<int64_t> Read(const RgbAt& rgbAt, int left, int top, int width, int height);

 private:
  struct Block {
    double left, top, right, bottom;  // fractions of the picture
  };
  static Block BlockAt(int row, int column);
  static uint64_t Check(uint64_t ms);
  static bool Bit(uint64_t word, int index) { return ((word >> index) & 1u) != 0; }
};

}  // namespace testbed
