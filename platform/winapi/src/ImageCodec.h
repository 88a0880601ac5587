// Reading and writing picture files: PNG (cairo), JPEG (libjpeg) and BMP.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gdi {

enum class ImageFormat { Unknown, Png, Jpeg, Bmp };

// The format by the file's first bytes.
ImageFormat SniffFormat(const uint8_t* data, size_t size);

// Decodes a picture into a new ARGB32 surface, or null when the bytes are
// not a picture this layer reads (or it is larger than 16384 pixels a side
// or 4096 x 4096 pixels in all).
cairo_surface_t* DecodeImage(const uint8_t* data, size_t size);

// Encodes an image surface; quality (0..100) is for JPEG. False on failure.
bool EncodeImage(cairo_surface_t* surface, ImageFormat format, int quality, std::vector<uint8_t>& out);
// Writes the bytes beside `path` under a name of this writer's own and renames
// them over it, so a reader never sees half a picture and two writers of the
// same picture never share a half-written file.
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace gdi
