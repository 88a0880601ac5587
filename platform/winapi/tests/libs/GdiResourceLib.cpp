// A library that carries a picture among its own resources and links the
// window layer into itself, as the wall layout library does.
#include <cstdint>
#include <cstring>
#include <memory>

#include "winapi/gdiplus.h"

// The width of the library's own PNG resource `id`, or -1.
extern "C" __attribute__((visibility("default"))) int32_t GdiResourceLib_OwnPictureWidth(uint32_t id) {
  HRSRC res = FindResource(0, MAKEINTRESOURCE(id), "PNG");
  if (!res) return -1;
  DWORD size = SizeofResource(0, res);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(mem), LockResource(LoadResource(0, res)), size);
  GlobalUnlock(mem);
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(mem, TRUE, &stream) != S_OK) return -1;
  std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream));
  stream->Release();
  return image->GetLastStatus() == Gdiplus::Ok ? int32_t(image->GetWidth()) : -1;
}
