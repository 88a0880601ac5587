// Picture files. Every reader checks each size and offset against the bytes
// it was given: pictures come from resources, files and the network.
#include "ImageCodec.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <atomic>

namespace gdi {
namespace {

// Turns PNG, JPEG and BMP bytes into cairo surfaces and surfaces back into bytes. DecodeImage
// picks a reader by the leading bytes; the reader checks the dimensions before pixels are
// allocated and gives either a finished surface, which the caller then owns, or null. Pixels are
// 32-bit words with alpha in the top byte and colours multiplied by it; the JPEG and BMP readers
// make every pixel opaque. EncodeImage flushes the surface first, because the encoders read its
// memory directly, and WriteFileWhole puts finished bytes on disk.
constexpr int kMaxSide = 16384;
// A few header bytes can claim any size; pictures beyond 4096 x 4096 pixels
// (camera pictures are at most 4K) are refused before anything is allocated.
constexpr int64_t kMaxPixels = int64_t(4096) * 4096;

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Both limits count: 16384 x 1024 is exactly 4096 x 4096 pixels and passes, 16384 x 1025 does not.
// The product is taken in 64 bits so that it cannot overflow.
cairo_surface_t* NewSurface(int w, int h) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Cairo reports failure through an error surface, not a null pointer, and that surface has to be
  // released as well.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  return s;
}

// The stride is in bytes and may be more than width * 4, so the step is made on the byte pointer
// before the cast.
uint32_t* Row(cairo_surface_t* s, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s));
}

// ---- PNG through cairo's reader and writer.
struct ReadCursor {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

cairo_status_t ReadChunk(void* closure, unsigned char* out, unsigned int length) {
  auto* c = static_cast<ReadCursor*>(closure);
  // Comparing with what is left, rather than adding to pos, cannot overflow. A request that runs
  // past the end fails whole; no partial read is given.
  if (length > c->size - c->pos) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, c->data + c->pos, length);
  c->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// libpng allocates a chunk's buffer from its length field before reading it,
// so a few bytes claiming a 2 GB text chunk cost 2 GB: no chunk may be longer
// than the bytes that follow it.
bool PngChunksFitInFile(const uint8_t* data, size_t size) {
  size_t pos = 8;  // after the signature
  // Twelve bytes are a chunk's length, type and checksum. The caller has made sure of at least 24
  // bytes, and the length test below keeps pos within size, so the subtraction never wraps.
  while (size - pos >= 12) {
    const uint32_t length = Be32(data + pos);
    if (length > size - pos - 12) return false;
    if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
    // A header chunk of 13 data bytes moves pos from 8 to 8 + 12 + 13 = 33.
    pos += 12 + size_t(length);
  }
  return true;  // a cut file is libpng's error to report
}

cairo_surface_t* DecodePng(const uint8_t* data, size_t size) {
  // The signature takes 8 bytes, the first chunk's length and type 8 more, then come width and
  // height: 24 bytes in all, so the reads at 16 and 20 stay inside.
  if (size < 24 || !PngChunksFitInFile(data, size)) return nullptr;
  // Refuse huge pictures before cairo allocates them (IHDR width and height).
  const uint32_t w = Be32(data + 16), h = Be32(data + 20);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels) return nullptr;
  ReadCursor c{data, size, 0};
  cairo_surface_t* png = cairo_image_surface_create_from_png_stream(ReadChunk, &c);
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return nullptr;
  }
  if (cairo_image_surface_get_format(png) == CAIRO_FORMAT_ARGB32) return png;
  // Grey or opaque pictures come back in other formats: paint them over.
  cairo_surface_t* s = NewSurface(cairo_image_surface_get_width(png), cairo_image_surface_get_height(png));
  // When no surface could be made, s stays null and is returned after the PNG surface has been
  // released.
  if (s) {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  cairo_surface_destroy(png);
  return s;
}

// ---- JPEG through libjpeg, errors caught with a jump.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// The error_exit hook of libjpeg must not return, so it jumps back to the setjmp of the running
// reader or writer.
void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Replaces the default handler, which would print libjpeg's messages to standard error.
void OnJpegMessage(j_common_ptr) {}

cairo_surface_t* DecodeJpeg(const uint8_t* data, size_t size) {
  jpeg_decompress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.output_message = OnJpegMessage;
  // Set after setjmp and read after a jump; without volatile its value would be indeterminate
  // there and the surface could leak or be freed wrongly.
  cairo_surface_t* volatile s = nullptr;
  std::vector<uint8_t> line;  // made before the jump point, so a jump leaves it intact
  // An error in the libjpeg calls below comes back here with a nonzero value. The struct started
  // zeroed, so destroying it works even if the jump comes early.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    if (s) cairo_surface_destroy(s);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  info.out_color_space = JCS_RGB;
  // Tested before jpeg_start_decompress, which allocates the working buffers; for a progressive
  // picture these grow with the whole image.
  if (info.image_width > kMaxSide || info.image_height > kMaxSide ||
      int64_t(info.image_width) * info.image_height > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  jpeg_start_decompress(&info);
  // The output size is known only after jpeg_start_decompress has filled it in, so the surface
  // cannot be made earlier.
  s = NewSurface(int(info.output_width), int(info.output_height));
  if (!s || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    if (s) cairo_surface_destroy(s);
    return nullptr;
  }
  line.resize(size_t(info.output_width) * 3);
  while (info.output_scanline < info.output_height) {
    // Reading a line advances output_scanline, so the row number is taken beforehand.
    int y = int(info.output_scanline);
    JSAMPROW rows[1] = {line.data()};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    uint32_t* out = Row(s, y);
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      const uint8_t* p = &line[size_t(x) * 3];
      out[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // The rows were written behind cairo's back; this makes it drop anything it had cached for the
  // surface.
  cairo_surface_mark_dirty(s);
  return s;
}

bool EncodeJpeg(cairo_surface_t* s, int quality, std::vector<uint8_t>& out) {
  jpeg_compress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.output_message = OnJpegMessage;
  unsigned char* volatile buffer = nullptr;
  unsigned long length = 0;
  std::vector<uint8_t> line;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    free(buffer);
    return false;
  }
  jpeg_create_compress(&info);
  unsigned char* buf = nullptr;
  jpeg_mem_dest(&info, &buf, &length);
  info.image_width = JDIMENSION(cairo_image_surface_get_width(s));
  info.image_height = JDIMENSION(cairo_image_surface_get_height(s));
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  line.resize(size_t(info.image_width) * 3);
  // In surfaces without alpha the top byte is undefined, so such pixels are taken as opaque.
  bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
  while (info.next_scanline < info.image_height) {
    const uint32_t* in = Row(s, int(info.next_scanline));
    for (JDIMENSION x = 0; x < info.image_width; ++x) {
      uint32_t p = in[x];
      // Transparent parts go over white, as a picture viewer shows them.
      uint32_t a = alpha ? p >> 24 : 255;
      for (int c = 0; c < 3; ++c) {
        uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
        // The colour is already multiplied by alpha, so white adds just 255 - a. Black at alpha
        // 128 becomes 0 + 127 = 127, and since no colour exceeds its alpha the sum fits a byte.
        line[size_t(x) * 3 + size_t(c)] = uint8_t(v + (255 - a));
      }
    }
    JSAMPROW rows[1] = {line.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  buffer = buf;
  // Memory from jpeg_mem_dest comes from malloc and may move as it grows, so buf and length are
  // final only after jpeg_finish_compress. The bytes are copied out before it is freed.
  out.assign(buf, buf + length);
  jpeg_destroy_compress(&info);
  free(buffer);
  return true;
}

// ---- BMP: uncompressed 1, 4, 8, 24 and 32 bits per pixel.
cairo_surface_t* DecodeBmp(const uint8_t* data, size_t size) {
  // The file header has 14 bytes and the smallest accepted info header 40. Longer info headers
  // pass too, and the palette is then looked for behind them.
  if (size < 14 + 40) return nullptr;
  uint32_t pixelOffset = Le32(data + 10);
  const uint8_t* ih = data + 14;
  uint32_t headerSize = Le32(ih);
  if (headerSize < 40 || headerSize > size - 14) return nullptr;
  int32_t width = int32_t(Le32(ih + 4));
  int32_t height = int32_t(Le32(ih + 8));
  uint16_t bits = Le16(ih + 14);
  uint32_t compression = Le32(ih + 16);
  uint32_t colors = Le32(ih + 32);
  bool topDown = height < 0;
  // The most negative height has no positive counterpart, so negating it would overflow.
  if (height == INT32_MIN) return nullptr;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  // BI_RGB, or BI_BITFIELDS with the usual 32-bit masks.
  if (!(compression == 0 || (compression == 3 && bits == 32))) return nullptr;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;
  // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 *
  // 4 = 16 bytes.
  size_t rowBytes = ((size_t(width) * bits + 31) / 32) * 4;
  // The offset is tested first so that size - pixelOffset cannot wrap.
  if (pixelOffset > size || rowBytes * size_t(height) > size - pixelOffset) return nullptr;
  const uint8_t* palette = ih + headerSize;
  size_t paletteCount = 0;
  if (bits <= 8) {
    // A colour count of 0 means the full palette for the depth, for instance 16 entries at 4 bits.
    paletteCount = colors ? colors : (1u << bits);
    if (paletteCount > 256 || size_t(palette - data) + paletteCount * 4 > size) return nullptr;
  }
  cairo_surface_t* s = NewSurface(width, height);
  if (!s) return nullptr;
  for (int y = 0; y < height; ++y) {
    // A positive height means the last row is stored first: with 3 rows, y = 0 reads stored row 2.
    const uint8_t* in = data + pixelOffset + rowBytes * size_t(topDown ? y : height - 1 - y);
    uint32_t* out = Row(s, y);
    for (int x = 0; x < width; ++x) {
      uint32_t px;
      if (bits == 24 || bits == 32) {
        const uint8_t* p = in + size_t(x) * (bits / 8);
        // Bytes are stored blue, green, red. The fourth byte of a 32-bit pixel is ignored.
        px = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      } else {
        size_t bit = size_t(x) * bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shift 8 - 4 - 4 = 0, the low half.
        unsigned index = (in[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // A short palette may not cover every index; entry 0 always exists, because the count is
        // at least 1.
        if (index >= paletteCount) index = 0;
        const uint8_t* p = palette + size_t(index) * 4;
        px = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      }
      out[x] = px;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// Writes the low byte first whatever the host's byte order, as BMP fields require.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

bool EncodeBmp(cairo_surface_t* s, std::vector<uint8_t>& out) {
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  size_t rowBytes = ((size_t(w) * 24 + 31) / 32) * 4;
  size_t image = rowBytes * size_t(h);
  out.clear();
  // The pixels begin after 14 + 40 = 54 header bytes, the same number written below as the pixel
  // offset.
  out.reserve(54 + image);
  out.push_back('B');
  out.push_back('M');
  Put32(out, uint32_t(54 + image));
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, uint32_t(w));
  Put32(out, uint32_t(h));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, uint32_t(image));
  Put32(out, 3780);  // 96 dots per inch
  Put32(out, 3780);
  Put32(out, 0);
  Put32(out, 0);
  bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
  // The height was written as a positive number, so the bottom row has to come first.
  for (int y = h - 1; y >= 0; --y) {
    const uint32_t* in = Row(s, y);
    size_t start = out.size();
    for (int x = 0; x < w; ++x) {
      uint32_t p = in[x];
      uint32_t a = alpha ? p >> 24 : 255;
      out.push_back(uint8_t((p & 0xFF) + (255 - a)));
      out.push_back(uint8_t(((p >> 8) & 0xFF) + (255 - a)));
      out.push_back(uint8_t(((p >> 16) & 0xFF) + (255 - a)));
    }
    // Pads the row with zeros: 5 pixels give 15 bytes, which grow to 16.
    out.resize(start + rowBytes, 0);
  }
  return true;
}

}  // namespace

// Each length test comes before its bytes are read, so a short or empty buffer simply ends as
// Unknown.
ImageFormat SniffFormat(const uint8_t* data, size_t size) {
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::Png;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ImageFormat::Bmp;
  return ImageFormat::Unknown;
}

cairo_surface_t* DecodeImage(const uint8_t* data, size_t size) {
  if (!data) return nullptr;
  switch (SniffFormat(data, size)) {
    case ImageFormat::Png: return DecodePng(data, size);
    case ImageFormat::Jpeg: return DecodeJpeg(data, size);
    case ImageFormat::Bmp: return DecodeBmp(data, size);
    default: return nullptr;
  }
}

// The output is emptied before encoding, so earlier contents are lost even when encoding fails.
// Quality is clamped for JPEG: -1 becomes 0 and 200 becomes 100.
bool EncodeImage(cairo_surface_t* surface, ImageFormat format, int quality, std::vector<uint8_t>& out) {
  if (!surface) return false;
  cairo_surface_flush(surface);
  out.clear();
  switch (format) {
    case ImageFormat::Png:
      return cairo_surface_write_to_png_stream(surface, WriteChunk, &out) == CAIRO_STATUS_SUCCESS;
    case ImageFormat::Jpeg: return EncodeJpeg(surface, quality < 0 ? 0 : quality > 100 ? 100 : quality, out);
    case ImageFormat::Bmp: return EncodeBmp(surface, out);
    default: return false;
  }
}

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  static std::atomic<unsigned> serial{0};
  // The process id separates processes and the counter separates threads. Staying in the target's
  // directory keeps the rename on one file system.
  const std::string tmp = path + ".part" + std::to_string(getpid()) + "_" + std::to_string(serial++);
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first in the expression so that it happens even after a short write; buffered
  // bytes may fail to reach the disk only at this point.
  ok = std::fclose(f) == 0 && ok;
  // On failure the partial file is removed and whatever stood at path before is left alone.
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace gdi
