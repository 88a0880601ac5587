// GDI+ images and bitmaps: loading, pixels, GDI bitmaps and saving.
#include <cstdio>
#include <cstring>
#include <vector>

#include "GdiObjects.h"
#include "GraphicsAccess.h"
#include "ImageCodec.h"
#include "codepage/codepage.h"

// Gives the GDI+ image classes their behaviour on top of cairo surfaces. Loading gathers a whole
// stream or file in memory and passes it to gdi::DecodeImage; a constructor cannot return an
// error, so the outcome is kept in the object's status. Saving goes the other way: the encoder id
// selects the format, gdi::EncodeImage fills a buffer, and the buffer goes to the stream or file.
// An image whose loading failed has no surface; it reports size 0 and refuses pixel access and
// saving.
const GUID Gdiplus::EncoderQuality = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};

namespace Gdiplus {

using detail::Access;

namespace {

// The encoder class ids of the three formats.
const CLSID kBmpEncoder = {0x557cf400, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const CLSID kJpegEncoder = {0x557cf401, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

const ImageCodecInfo kEncoders[] = {
    {kBmpEncoder, kBmpEncoder, L"Built-in BMP Codec", nullptr, L"BMP", L"*.BMP;*.DIB", L"image/bmp", 0, 1, 0, 0,
     nullptr, nullptr},
    {kJpegEncoder, kJpegEncoder, L"Built-in JPEG Codec", nullptr, L"JPEG", L"*.JPG;*.JPEG;*.JPE;*.JFIF",
     L"image/jpeg", 0, 1, 0, 0, nullptr, nullptr},
    {kPngEncoder, kPngEncoder, L"Built-in PNG Codec", nullptr, L"PNG", L"*.PNG", L"image/png", 0, 1, 0, 0, nullptr,
     nullptr},
};

// A null or foreign id becomes Unknown, which makes both Save methods refuse before encoding.
gdi::ImageFormat FormatOf(const CLSID* id) {
  if (!id) return gdi::ImageFormat::Unknown;
  if (*id == kBmpEncoder) return gdi::ImageFormat::Bmp;
  if (*id == kJpegEncoder) return gdi::ImageFormat::Jpeg;
  if (*id == kPngEncoder) return gdi::ImageFormat::Png;
  return gdi::ImageFormat::Unknown;
}

// Gives 75 when no usable quality entry is present; if there are several, the last one counts. The
// range is not checked here, since EncodeImage clamps it.
int QualityOf(const EncoderParameters* params) {
  int quality = 75;
  if (!params) return quality;
  for (UINT i = 0; i < params->Count; ++i) {
    const EncoderParameter& p = params->Parameter[i];
    if (p.Guid == EncoderQuality && p.NumberOfValues >= 1 && p.Value) quality = int(*static_cast<const ULONG*>(p.Value));
  }
  return quality;
}

bool ReadAll(IStream* stream, std::vector<uint8_t>& out) {
  if (!stream) return false;
  uint8_t chunk[16384];
  for (;;) {
    ULONG got = 0;
    HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
    if (FAILED(hr)) return false;
    out.insert(out.end(), chunk, chunk + got);
    // A read shorter than the buffer is taken as the end. A stream of 20000 bytes gives 16384,
    // then 3616, and stops; one of exactly 16384 needs another read that gives 0.
    if (got < sizeof chunk) return true;
    // Bounds the memory spent on an endless stream: reading gives up once more than 1 GiB has been
    // collected.
    if (out.size() > (size_t(1) << 30)) return false;
  }
}

// A null name becomes an empty path, which the callers report as InvalidParameter.
std::string PathOf(const wchar_t* filename) {
  return filename ? codepage::FromWide(std::wstring_view(filename), codepage::CP_UTF8) : std::string();
}

cairo_surface_t* Load(const std::vector<uint8_t>& bytes, Status& status) {
  cairo_surface_t* s = gdi::DecodeImage(bytes.data(), bytes.size());
  // The two failures are told apart by the signature: bytes of no known format give
  // UnknownImageFormat, while a recognised picture that could not be decoded, such as a cut BMP,
  // gives OutOfMemory.
  status = s ? Ok : (gdi::SniffFormat(bytes.data(), bytes.size()) == gdi::ImageFormat::Unknown ? UnknownImageFormat
                                                                                             : OutOfMemory);
  return s;
}

void LoadStream(Image& image, IStream* stream) {
  std::vector<uint8_t> bytes;
  if (!ReadAll(stream, bytes)) {
    Access::SetStatus(image, InvalidParameter);
    return;
  }
  Status st;
  cairo_surface_t* s = Load(bytes, st);
  Access::SetSurface(image, s);
  Access::SetStatus(image, st);
}

void LoadFile(Image& image, const wchar_t* filename) {
  std::string path = PathOf(filename);
  FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!f) {
    // A missing name and a file that cannot be opened get different statuses; for the second it is
    // FileNotFound whatever the reason.
    Access::SetStatus(image, path.empty() ? InvalidParameter : FileNotFound);
    return;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[16384];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  Status st;
  Access::SetSurface(image, Load(bytes, st));
  Access::SetStatus(image, st);
}

}  // namespace

Status GetImageEncodersSize(UINT* count, UINT* size) {
  if (!count || !size) return InvalidParameter;
  *count = UINT(std::size(kEncoders));
  *size = UINT(sizeof kEncoders);
  return Ok;
}

Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders) {
  // Callers size their buffer with GetImageEncodersSize. The count must match exactly, but the
  // buffer may be larger than needed.
  if (!encoders || count != std::size(kEncoders) || size < sizeof kEncoders) return InvalidParameter;
  // This copies the name pointers, not the texts; they refer to string literals, so the caller
  // must not free them.
  std::memcpy(encoders, kEncoders, sizeof kEncoders);
  return Ok;
}

Image::Image(IStream* stream, BOOL) { LoadStream(*this, stream); }
Image::Image(const wchar_t* filename, BOOL) { LoadFile(*this, filename); }

Image* Image::FromStream(IStream* stream, BOOL) {
  auto* i = new Image(stream);
  return i;
}

Image* Image::FromFile(const wchar_t* filename, BOOL) { return new Image(filename); }

// The image owns its surface and gives up its reference here.
Image::~Image() {
  if (surface_) cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
}

UINT Image::GetWidth() const { return surface_ ? UINT(cairo_image_surface_get_width(Access::Surface(*this))) : 0; }
UINT Image::GetHeight() const {
  return surface_ ? UINT(cairo_image_surface_get_height(Access::Surface(*this))) : 0;
}
PixelFormat Image::GetPixelFormat() const { return format_; }

// Copies the pixels, so later changes to one image do not show in the other. Without a surface,
// the copy takes over just the status.
Image* Image::Clone() const {
  auto* copy = new Image();
  if (!surface_) {
    copy->status_ = status_;
    return copy;
  }
  cairo_surface_t* src = Access::Surface(*this);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(GetWidth()), int(GetHeight()));
  cairo_t* cr = cairo_create(s);
  cairo_set_source_surface(cr, src, 0, 0);
  // SOURCE replaces the target pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  copy->surface_ = s;
  copy->format_ = format_;
  return copy;
}

Status Image::Save(IStream* stream, const CLSID* encoder, const EncoderParameters* params) {
  if (!stream || !surface_) return InvalidParameter;
  gdi::ImageFormat f = FormatOf(encoder);
  if (f == gdi::ImageFormat::Unknown) return InvalidParameter;
  std::vector<uint8_t> bytes;
  if (!gdi::EncodeImage(Access::Surface(*this), f, QualityOf(params), bytes)) return GenericError;
  ULONG written = 0;
  // A stream that accepts only part of the bytes counts as failed too, as the picture would be
  // cut.
  if (FAILED(stream->Write(bytes.data(), ULONG(bytes.size()), &written)) || written != bytes.size()) return Win32Error;
  return Ok;
}

Status Image::Save(const wchar_t* filename, const CLSID* encoder, const EncoderParameters* params) {
  std::string path = PathOf(filename);
  gdi::ImageFormat f = FormatOf(encoder);
  if (path.empty() || !surface_ || f == gdi::ImageFormat::Unknown) return InvalidParameter;
  std::vector<uint8_t> bytes;
  if (!gdi::EncodeImage(Access::Surface(*this), f, QualityOf(params), bytes)) return GenericError;
  // The file is touched only after encoding has succeeded, so a failed encode leaves an existing
  // picture as it was.
  return gdi::WriteFileWhole(path, bytes) ? Ok : Win32Error;
}

// The surface is ARGB32 whatever format is asked for; the requested format is merely remembered
// and decides the starting contents.
Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
  format_ = format;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    status_ = InvalidParameter;
    return;
  }
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB) {
    // Formats without alpha start out opaque black.
    cairo_t* cr = cairo_create(Access::Surface(*this));
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
}

// Takes a copy of the pixels, so the new object does not depend on the GDI bitmap afterwards.
Bitmap::Bitmap(HBITMAP bitmap, HPALETTE) {
  format_ = PixelFormat32bppRGB;
  auto b = gdi::FindAs<gdi::Bitmap>(bitmap, gdi::Kind::Bitmap);
  if (!b || !b->surface) {
    status_ = InvalidParameter;
    return;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b->width, b->height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_surface(cr, b->surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  surface_ = s;
}

Bitmap::Bitmap(IStream* stream, BOOL) { LoadStream(*this, stream); }
Bitmap::Bitmap(const wchar_t* filename, BOOL) { LoadFile(*this, filename); }

Bitmap* Bitmap::FromHBITMAP(HBITMAP bitmap, HPALETTE palette) { return new Bitmap(bitmap, palette); }
Bitmap* Bitmap::FromStream(IStream* stream, BOOL) { return new Bitmap(stream); }

Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
  if (!color || !surface_ || x < 0 || y < 0 || UINT(x) >= GetWidth() || UINT(y) >= GetHeight()) return InvalidParameter;
  cairo_surface_t* s = Access::Surface(*this);
  cairo_surface_flush(s);
  uint32_t p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                 size_t(y) * cairo_image_surface_get_stride(s))[x];
  uint32_t a = p >> 24;
  // Restores the full colour: alpha 64 with stored 32 gives (32 * 255 + 32) / 64 = 128. At alpha 0
  // no colour is left to restore, so 0 is returned.
  auto un = [a](uint32_t v) { return a == 0 ? 0u : (v * 255 + a / 2) / a; };
  *color = Color(BYTE(a), BYTE(un((p >> 16) & 0xFF)), BYTE(un((p >> 8) & 0xFF)), BYTE(un(p & 0xFF)));
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& c) {
  if (!surface_ || x < 0 || y < 0 || UINT(x) >= GetWidth() || UINT(y) >= GetHeight()) return InvalidParameter;
  cairo_surface_t* s = Access::Surface(*this);
  cairo_surface_flush(s);
  uint32_t a = c.GetA();
  // Colours are stored multiplied by alpha, which costs precision: 200 at alpha 128 is stored as
  // 100 and GetPixel gives back 199. At alpha 0 the colour is lost.
  auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
  reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s))[x] =
      a << 24 | pre(c.GetR()) << 16 | pre(c.GetG()) << 8 | pre(c.GetB());
  cairo_surface_mark_dirty(s);
  return Ok;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) const {
  if (!out || !surface_) return InvalidParameter;
  HBITMAP h = CreateCompatibleBitmap(0, INT(GetWidth()), INT(GetHeight()));
  auto b = gdi::FindAs<gdi::Bitmap>(h, gdi::Kind::Bitmap);
  if (!b) return OutOfMemory;
  cairo_t* cr = cairo_create(b->surface);
  // The background goes down first so that the image's transparent parts show it when painted over
  // it; the background's own alpha is ignored.
  cairo_set_source_rgb(cr, background.GetR() / 255.0, background.GetG() / 255.0, background.GetB() / 255.0);
  cairo_paint(cr);
  cairo_set_source_surface(cr, Access::Surface(*this), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  *out = h;
  return Ok;
}

}  // namespace Gdiplus
