// The picture the worker shows until it fetches real video: colour bars with
// the camera's name and the time, drawn into a cell's window or saved as a
// snapshot file.
#pragma once

#include <string>

#include "winapi/windows.h"

// Draws into the window's client area; false when the window cannot be drawn
// from this process.
bool DrawTestPicture(HWND wnd, const std::string& caption);
// Writes a 352 x 288 picture: BMP when bmp is set, else JPEG.
bool SaveTestPicture(const std::string& path, bool bmp, const std::string& caption);
