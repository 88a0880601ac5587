/*
 * Loads PNG resources of the library as GDI+ images and keeps them by id. The cache owns the
 * images, so a returned pointer is valid only until Clear. Failures are not stored and are tried
 * again.
 */
#include "PngCache.h"

#include <cstring>

#include "LayoutSettings.h"

std::map<int, std::unique_ptr<Gdiplus::Image>>& PngCache::Images() {
  static std::map<int, std::unique_ptr<Gdiplus::Image>> images;
  return images;
}

Gdiplus::Image* PngCache::GetImage(int id) {
  auto& images = Images();
  if (auto it = images.find(id); it != images.end()) return it->second.get();
  HMODULE module = LayoutSettings::GetModuleInstance();
  HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(static_cast<WORD>(id)), "PNG");
  if (res == nullptr) return nullptr;
  const DWORD size = SizeofResource(module, res);
  const void* data = LockResource(LoadResource(module, res));
  if (size == 0 || data == nullptr) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return nullptr;
  std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, which frees it on its last release; only a failed call
  // leaves it to be freed here.
  if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
    GlobalFree(block);
    return nullptr;
  }
  std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream, FALSE));
  // The image holds its own reference to the stream.
  stream->Release();
  if (image == nullptr || image->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return (images[id] = std::move(image)).get();
}

void PngCache::Clear() { Images().clear(); }
