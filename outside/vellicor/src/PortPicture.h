// The picture a player port decoded last, written as a file.
#pragma once

#include <cstdint>
#include <string>

// The last decoded picture of `port` at the stream's size, as a JPEG or a
// BMP file at `path`; false when the port has none or the file cannot be
// written.
bool SavePortPicture(int32_t port, const std::string& path, bool bmp, int& width, int& height);
