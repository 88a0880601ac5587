// Conversions of a decoded picture: the YV12 layout of the decode callback,
// and BMP and JPEG file images for captures.
#pragma once

extern "C" {
#include <libavutil/frame.h>
}

#include <cstdint>
#include <vector>

namespace picture {

// Y, then V, then U, rows without padding. False when it cannot convert.
bool ToYv12(const AVFrame* frame, std::vector<uint8_t>& out);
// A 24-bit bottom-up BMP file image.
bool ToBmp(const AVFrame* frame, std::vector<uint8_t>& out);
// A JPEG file image.
bool ToJpeg(const AVFrame* frame, std::vector<uint8_t>& out);

}  // namespace picture
