// Pictures of what the tests show, and checks of their pixels: a window's
// canvas or the whole X screen written as a PNG file in the build's
// artifacts folder, the pixels of such a file, of a window's canvas and of
// the X screen read back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "winapi/windows.h"

// A file of the build's artifacts folder, which is made on first use.
std::string ArtifactPath(const std::string& name);

// Invalidates and paints the window, then every window inside it, so that
// the children paint over their parent before a picture is taken.
void PaintWithChildren(HWND hwnd);
// Writes the window's canvas as a PNG file. With `pump`, the window and the
// windows inside it first paint what waits for them: the messages are
// handled, everything is redrawn, and the messages of that are handled.
bool SaveWindowShot(HWND hwnd, const std::string& path, const std::function<void()>& pump = {});
// The whole screen of the display of DISPLAY as a PNG file (ImageMagick).
bool ScreenShot(const std::string& path);

// The colour of a pixel of a PNG file; CLR_INVALID when it cannot be read.
COLORREF PngPixel(const std::string& path, int x, int y);
// The raw RGB bytes (8 bits each) of a part of a PNG file; empty when it
// cannot be read.
std::string PngRgb(const std::string& path, int x, int y, int w, int h);
// The colour of a pixel of a window's canvas.
COLORREF WindowPixel(HWND hwnd, int x, int y);

// The screen of an X display as it shows now, 0xRRGGBB a pixel.
struct ScreenImage {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  bool Empty() const { return rgb.empty(); }
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
// The root window of `display` read back; empty when it cannot be.
ScreenImage ReadScreen(const std::string& display);
// One pixel of the screen of `display` (0xRRGGBB); 0 when it cannot be read.
uint32_t ScreenPixel(const std::string& display, int x, int y);
