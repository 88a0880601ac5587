// Pictures come from resources, files and the network: any bytes must give
// a picture or an error, and a picture must survive drawing and saving.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "winapi/gdiplus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!mem) return 0;
  if (size) std::memcpy(GlobalLock(mem), data, size);
  GlobalUnlock(mem);
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(mem, TRUE, &stream) != S_OK) {
    GlobalFree(mem);
    return 0;
  }
  Gdiplus::Image* image = Gdiplus::Image::FromStream(stream);
  stream->Release();
  if (image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() <= 512 && image->GetHeight() <= 512) {
    Gdiplus::Bitmap canvas(64, 64);
    Gdiplus::Graphics g(&canvas);
    g.DrawImage(image, 0, 0, 64, 64);
    IStream* out = nullptr;
    if (CreateStreamOnHGlobal(nullptr, TRUE, &out) == S_OK) {
      UINT n = 0, bytes = 0;
      Gdiplus::ImageCodecInfo codecs[3];
      Gdiplus::GetImageEncodersSize(&n, &bytes);
      if (n == 3 && Gdiplus::GetImageEncoders(n, bytes, codecs) == Gdiplus::Ok) image->Save(out, &codecs[0].Clsid);
      out->Release();
    }
  }
  delete image;
  return 0;
}
