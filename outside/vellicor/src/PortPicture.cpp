/*
 * Has the player library encode a port's last picture into memory, then writes those bytes to a
 * file, so a failed encode leaves an existing file untouched. The caller's width and height are
 * set only on success.
 */
#include "PortPicture.h"

#include <fstream>
#include <vector>

#include "gorsuth/gorsuth.h"

bool SavePortPicture(int32_t port, const std::string& path, bool bmp, int& width, int& height) {
  if (port < 0) return false;
  int32_t w = 0, h = 0;
  if (DB33_Tuvesk_GetPictureSize(port, &w, &h) == 0 || w <= 0 || h <= 0) return false;
  // A 24-bit BMP, or a JPEG (never larger), with room for the headers.
  std::vector<uint8_t> buffer(static_cast<size_t>(w) * h * 3 + 1024);
  uint32_t length = 0;
  const int ok = bmp ? DB33_Tuvesk_GetBMP(port, buffer.data(), static_cast<uint32_t>(buffer.size()), &length)
                     : DB33_Tuvesk_GetJPEG(port, buffer.data(), static_cast<uint32_t>(buffer.size()), &length);
  if (ok == 0 || length == 0) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(buffer.data()), length);
  // Also catches a failed open, which leaves the stream in a failed state.
  if (!file) return false;
  width = w;
  height = h;
  return true;
}
