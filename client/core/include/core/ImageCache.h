// The PNG pictures the client carries among its own resources (type "PNG"),
// loaded as GDI+ images for the windows that draw them themselves.
#pragma once

#include "winapi/gdiplus.h"

class CImageCache {
 public:
  // The resource module: the program itself unless another is given.
  explicit CImageCache(HMODULE module = 0);
  ~CImageCache() = default;
  CImageCache(const CImageCache&) = delete;
  CImageCache& operator=(const CImageCache&) = delete;

  // A new image owned by the caller, or null when the resource is missing,
  // memory runs out or the bytes are no picture.
  Gdiplus::Image* LoadPng(UINT id) const;

 private:
  HMODULE m_hModule;
};
