#include "core/ImageCache.h"

#include <cstring>

#include "winapi/Resource.h"

CImageCache::CImageCache(HMODULE module) : m_hModule(module) {}

Gdiplus::Image* CImageCache::LoadPng(UINT id) const {
  HRSRC res = FindResource(m_hModule, MAKEINTRESOURCE(id), "PNG");
  if (res == nullptr) return nullptr;
  DWORD size = SizeofResource(m_hModule, res);
  const void* data = LockResource(LoadResource(m_hModule, res));
  if (data == nullptr || size == 0) return nullptr;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
  if (mem == nullptr) return nullptr;
  void* dst = GlobalLock(mem);
  if (dst == nullptr) {
    GlobalFree(mem);
    return nullptr;
  }
  std::memcpy(dst, data, size);
  GlobalUnlock(mem);
  // The stream frees the memory when it goes, and the image holds the
  // stream's data for as long as it lives.
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(mem, TRUE, &stream) != S_OK) {
    GlobalFree(mem);
    return nullptr;
  }
  Gdiplus::Image* image = Gdiplus::Image::FromStream(stream);
  stream->Release();
  if (image != nullptr && image->GetLastStatus() != Gdiplus::Ok) {
    delete image;
    image = nullptr;
  }
  return image;
}
