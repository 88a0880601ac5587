// A picture loaded from a file (PNG, JPEG, BMP) and drawn into a DC, scaled
// smoothly when the target is of another size: the thumbnails of the
// picture list and the snapshot pop-up.
#pragma once

#include <memory>

#include "winapi/Resource.h"
#include "winapi/gdiplus.h"

class CImage {
 public:
  CImage() = default;
  ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // The path is GBK; S_OK, or E_FAIL when the file is missing or no picture
  // (the image is then empty).
  HRESULT Load(const char* path);
  void Destroy();
  bool IsNull() const { return !picture_; }
  int GetWidth() const;
  int GetHeight() const;
  // At its own size, scaled into the rectangle, or a part of it scaled.
  BOOL Draw(HDC dc, int x, int y) const;
  BOOL Draw(HDC dc, int x, int y, int width, int height) const;
  BOOL Draw(HDC dc, const RECT& dest) const;
  BOOL Draw(HDC dc, const RECT& dest, const RECT& source) const;
  // A GDI bitmap of the picture (over black where it is transparent), made
  // on first use and owned by the image.
  operator HBITMAP() const;  // NOLINT

 private:
  std::unique_ptr<Gdiplus::Bitmap> picture_;
  mutable HBITMAP bitmap_ = 0;
};
