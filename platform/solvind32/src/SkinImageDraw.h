// Drawing the images of a skin: one state of a strip, stretched by nine
// slices so that corners and edges keep their size.
#pragma once

#include <string>

#include "CSkinImage.h"
#include "winapi/windows.h"

namespace Gdiplus {
class Image;
}

// The picture of a file, kept once read and read again when the file
// changed on disk; null when the file cannot be read.
Gdiplus::Image* SkinLoadImageFile(const std::string& path);
// Frame `state` of the image into `dest`; false when the image has no
// picture (the caller then draws its colour or its own look).
bool SkinDrawImage(HDC hdc, const CSkinImage* image, int state, const RECT& dest);
// The size of one frame; 0 x 0 without a picture.
SIZE SkinImageFrameSize(const CSkinImage* image);
