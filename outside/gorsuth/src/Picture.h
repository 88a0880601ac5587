// Conversions of a decoded picture: the YV12 layout of the decode callback,
// and BMP and JPEG file images for captures.
#pragma once

extern "C" {
#include <libavutil/frame.h>
}

#include <cstdint>
#include <vector>

namespace picture {

// The picture as 4:2:0 planes: itself when it is laid out so, else a copy
// converted into `converted` (freed first, and by the caller at the end);
// null when it cannot convert.
const AVFrame* As420(const AVFrame* frame, AVFrame*& converted);
// Y, then V, then U, rows without padding. False when it cannot convert.
bool ToYv12(const AVFrame* frame, std::vector<uint8_t>& out);
// A 24-bit bottom-up BMP file image.
bool ToBmp(const AVFrame* frame, std::vector<uint8_t>& out);
// A JPEG file image.
bool ToJpeg(const AVFrame* frame, std::vector<uint8_t>& out);

}  // namespace picture
