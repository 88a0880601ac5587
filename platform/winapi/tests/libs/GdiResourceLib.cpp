// A library that carries a picture among its own resources, as the wall
// layout library does.
#include <cstdint>
#include <cstring>
#include <memory>

#include "winapi/gdiplus.h"

namespace {

int32_t PictureWidth(HMODULE module, uint32_t id) {
  HRSRC res = FindResource(module, MAKEINTRESOURCE(id), "PNG");
  if (!res) return -1;
  DWORD size = SizeofResource(module, res);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(mem), LockResource(LoadResource(module, res)), size);
  GlobalUnlock(mem);
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(mem, TRUE, &stream) != S_OK) return -1;
  std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream));
  stream->Release();
  return image->GetLastStatus() == Gdiplus::Ok ? int32_t(image->GetWidth()) : -1;
}

}  // namespace

// The width of PNG resource `id`, or -1: with module 0 (the program's),
extern "C" __attribute__((visibility("default"))) int32_t GdiResourceLib_PictureWidthOfModuleZero(uint32_t id) {
  return PictureWidth(0, id);
}

// and with the module the library finds itself in by an address of its own.
extern "C" __attribute__((visibility("default"))) int32_t GdiResourceLib_PictureWidthOfOwnModule(uint32_t id) {
  HMODULE self = 0;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&GdiResourceLib_PictureWidthOfOwnModule), &self) ||
      self == 0)
    return -1;
  return PictureWidth(self, id);
}
