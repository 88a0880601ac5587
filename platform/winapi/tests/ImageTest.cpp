// Pictures: embedded resources through streams, decoding PNG/JPEG/BMP,
// saving BMP/JPEG/PNG files and reading them back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "winapi/gdiplus.h"
#include "winapi/windows.h"  // every header of the layer together

using namespace Gdiplus;

namespace {

// The resource into a movable block and a stream that frees it, as the
// image caches load their pictures.
Image* ImageFromResource(HMODULE module, unsigned id, const char* type) {
  HRSRC res = FindResource(module, MAKEINTRESOURCE(id), type);
  if (!res) return nullptr;
  DWORD size = SizeofResource(module, res);
  const void* data = LockResource(LoadResource(module, res));
  if (!data || size == 0) return nullptr;
  // The stream needs a global block that it can own and free, so the resource bytes are copied
  // into one.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(mem), data, size);
  GlobalUnlock(mem);
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, which frees it on its last release. When creating the
  // stream fails the block is still ours and has to be freed here.
  if (CreateStreamOnHGlobal(mem, TRUE, &stream) != S_OK) {
    GlobalFree(mem);
    return nullptr;
  }
  Image* image = Image::FromStream(stream);
  // Our reference goes at once; the image has to stay usable without it, as callers read its size
  // after this.
  stream->Release();
  // FromStream gives an object even when decoding fails, so the status decides and the failed
  // object is deleted. A picture that is returned belongs to the caller.
  if (image->GetLastStatus() != Ok) {
    delete image;
    return nullptr;
  }
  return image;
}

const CLSID* Encoder(const wchar_t* mime) {
  // Static, because the returned pointer refers into this array and must outlive the call. A later
  // call fills the same array again.
  static ImageCodecInfo codecs[3];
  UINT n = 0, size = 0;
  GetImageEncodersSize(&n, &size);
  // The array has room for exactly three encoders, so a different count is refused before anything
  // is written to it.
  if (n != 3 || GetImageEncoders(n, size, codecs) != Ok) return nullptr;
  for (auto& c : codecs)
    if (std::wcscmp(c.MimeType, mime) == 0) return &c.Clsid;
  return nullptr;
}

std::filesystem::path TempDir() {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("gdi_images_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(Images, EmbeddedPicturesDecodeToTheirSizes) {
  struct Case {
    unsigned id;
    const char* type;
    UINT w, h;
  } cases[] = {{137, "PNG", 16, 16}, {201, "JPEG", 24, 20}, {202, "BMP", 5, 3}};
  for (const Case& c : cases) {
    // Module 0 stands for the program itself.
    Image* image = ImageFromResource(0, c.id, c.type);
    ASSERT_NE(image, nullptr) << c.id;
    EXPECT_EQ(image->GetWidth(), c.w);
    EXPECT_EQ(image->GetHeight(), c.h);
    delete image;
  }
  Image* bmp = ImageFromResource(0, 202, "bmp");  // types compare without case
  ASSERT_NE(bmp, nullptr);
  delete bmp;
}

TEST(Images, ResourceLookupsThatFindNothing) {
  EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(999), "PNG"), nullptr);
  // Number and type must both match: 137 exists, but as a PNG.
  EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(137), "JPEG"), nullptr);
  // A name of # and decimal digits means the same as the number; one letter among the digits makes
  // it unusable.
  EXPECT_NE(FindResource(0, "#137", "PNG"), nullptr);
  EXPECT_EQ(FindResource(0, "#13x", "PNG"), nullptr);
  EXPECT_EQ(FindResource(0x7777, MAKEINTRESOURCE(137), "PNG"), nullptr);
  EXPECT_EQ(SizeofResource(0, nullptr), 0u);
}

TEST(Images, ALibraryFindsItsOwnResources) {
  HMODULE lib = LoadLibraryA("GdiResourceLib.dll");
  ASSERT_NE(lib, 0u);
  using WidthFn = int32_t (*)(uint32_t);
  auto width = reinterpret_cast<WidthFn>(GetProcAddress(lib, "GdiResourceLib_PictureWidthOfModuleZero"));
  ASSERT_NE(width, nullptr);
  // Module 0 is the program, also when the library asks.
  EXPECT_EQ(width(301), -1);
  EXPECT_EQ(width(137), 16);
  EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(301), "PNG"), nullptr);  // the library's picture is not the program's
  // The library's module as it finds itself from an address of its own.
  auto ownModule = reinterpret_cast<WidthFn>(GetProcAddress(lib, "GdiResourceLib_PictureWidthOfOwnModule"));
  ASSERT_NE(ownModule, nullptr);
  EXPECT_EQ(ownModule(301), 16);
  EXPECT_EQ(ownModule(137), -1);
  // The program finds the module of an address the same way.
  HMODULE found = 0;
  // The first flag makes the second argument an address instead of a name. The other one leaves
  // the library's reference count alone, so no FreeLibrary is owed for the lookup.
  const DWORD fromAddress = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  ASSERT_TRUE(GetModuleHandleExA(fromAddress, reinterpret_cast<LPCSTR>(ownModule), &found));
  EXPECT_EQ(found, lib);
  static const char inTheProgram = 0;
  // found still holds the library from the call before, so the 0 expected next shows that the call
  // wrote it.
  ASSERT_TRUE(GetModuleHandleExA(fromAddress, &inTheProgram, &found));
  EXPECT_EQ(found, 0u) << "an address in the program";
  // The 0 that was found works as a module for FindResource, just like the literal 0 for the
  // program.
  EXPECT_NE(FindResource(found, MAKEINTRESOURCE(137), "PNG"), nullptr);
  EXPECT_FALSE(GetModuleHandleExA(0, "GdiResourceLib.dll", &found)) << "only the address form";
  // The library stays loaded, as a deliverable library that is never
  // unloaded does.
}

TEST(Images, PixelsOfDecodedPictures) {
  Bitmap cross(GDI_TEST_DATA L"/cross16.png");
  ASSERT_EQ(cross.GetLastStatus(), Ok);
  Color c;
  cross.GetPixel(0, 0, &c);
  // The corner of the cross is fully transparent and its middle nearly opaque, so decoding has
  // kept the alpha channel.
  EXPECT_EQ(c.GetA(), 0);
  cross.GetPixel(7, 7, &c);
  EXPECT_GT(c.GetA(), 200);
  EXPECT_EQ(c.GetR(), 255);
  Bitmap bmp(GDI_TEST_DATA L"/pic5x3.bmp");
  ASSERT_EQ(bmp.GetLastStatus(), Ok);
  bmp.GetPixel(0, 0, &c);
  // Alpha reads as FF, opaque; (0,0) and (4,2) are opposite corners of the 5 by 3 picture, so
  // flipped rows or columns would show.
  EXPECT_EQ(c.GetValue(), 0xFFFF0000u);
  bmp.GetPixel(4, 2, &c);
  EXPECT_EQ(c.GetValue(), 0xFF102030u);
  Bitmap jpeg(GDI_TEST_DATA L"/photo24x20.jpg");
  ASSERT_EQ(jpeg.GetLastStatus(), Ok);
  jpeg.GetPixel(20, 15, &c);
  // JPEG is lossy, so the blue value is compared with a tolerance.
  EXPECT_NEAR(c.GetB(), 0xF3, 12);
}

TEST(Images, SavedFilesReadBack) {
  // A snapshot-like picture: a drawn GDI bitmap saved in each format.
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bmp = CreateCompatibleBitmap(0, 64, 48);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT left{0, 0, 32, 48}, right{32, 0, 64, 48};
  HBRUSH a = CreateSolidBrush(RGB(200, 30, 40)), b = CreateSolidBrush(RGB(20, 160, 220));
  FillRect(dc, &left, a);
  FillRect(dc, &right, b);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The bitmap and brushes are deleted right after this, yet the picture is saved three times
  // later: it has to hold its own copy of the pixels.
  Bitmap picture(bmp, nullptr);
  DeleteObject(bmp);
  DeleteObject(a);
  DeleteObject(b);

  auto dir = TempDir();
  struct Case {
    const wchar_t* mime;
    const char* name;
    int tolerance;
    const char* magic;
  } cases[] = {{L"image/bmp", "shot.bmp", 0, "BM"}, {L"image/png", "shot.png", 0, "\x89PNG"},
               {L"image/jpeg", "shot.jpg", 10, "\xFF\xD8\xFF"}};
  for (const Case& c : cases) {
    auto path = dir / c.name;
    const std::string narrow = path.string();
    // Widens byte by byte, which is right for a path of ASCII characters.
    std::wstring wpath(narrow.begin(), narrow.end());
    const CLSID* enc = Encoder(c.mime);
    ASSERT_NE(enc, nullptr);
    // The parameters hold a pointer to this value, so it must live until Save returns. The same
    // parameters go to all three encoders, though quality matters to JPEG.
    ULONG quality = 90;
    EncoderParameters params{1, {{EncoderQuality, 1, EncoderParameterValueTypeLong, &quality}}};
    ASSERT_EQ(picture.Save(wpath.c_str(), enc, &params), Ok) << c.name;
    std::ifstream in(path, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    // Compares as many bytes as the format's mark has: two for BMP, four for PNG, three for JPEG.
    // This shows that the encoder chosen decided the format.
    EXPECT_EQ(head.compare(0, std::strlen(c.magic), c.magic), 0) << c.name;
    Bitmap back(wpath.c_str());
    ASSERT_EQ(back.GetLastStatus(), Ok) << c.name;
    EXPECT_EQ(back.GetWidth(), 64u);
    EXPECT_EQ(back.GetHeight(), 48u);
    Color p, q;
    // One probe in each half, well away from the colour edge at column 32, where JPEG would mix
    // the two sides.
    back.GetPixel(10, 10, &p);
    back.GetPixel(50, 40, &q);
    EXPECT_NEAR(p.GetR(), 200, c.tolerance);
    EXPECT_NEAR(p.GetG(), 30, c.tolerance);
    EXPECT_NEAR(q.GetB(), 220, c.tolerance);
    EXPECT_NEAR(q.GetG(), 160, c.tolerance);
  }
  // No partial file may be left beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.png.part"));
  // An encoder that does not exist and a folder that does not exist fail.
  CLSID none{};
  EXPECT_NE(picture.Save(L"/tmp/x.bin", &none), Ok);
  EXPECT_NE(picture.Save(L"/nonexistent-dir/x.png", Encoder(L"image/png")), Ok);
  std::filesystem::remove_all(dir);
}

TEST(Images, BadBytesGiveAnErrorNotAPicture) {
  std::ifstream in(GDI_TEST_DATA "/cross16.png", std::ios::binary);
  std::vector<char> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty input, three that stop within their first bytes and a PNG cut in half.
  std::vector<std::vector<char>> inputs = {
      {}, {'B', 'M'}, {'\xFF', '\xD8', '\xFF', '\xE0', 0, 0}, {'G', 'I', 'F', '8'},
      std::vector<char>(png.begin(), png.begin() + long(png.size() / 2))};
  // A BMP header that claims far more pixels than it carries.
  std::vector<char> bmp(54, 0);
  // A 14-byte file header and a 40-byte info header put the pixels at offset 54. Width and height
  // are both 0x7F7F = 32639, which at 24 bits a pixel would need about 3.2 GB, while the input
  // ends with the header.
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[10] = 54;
  bmp[14] = 40;
  bmp[18] = bmp[19] = '\x7F';
  bmp[22] = bmp[23] = '\x7F';
  bmp[28] = 24;
  inputs.push_back(bmp);
  // A text chunk after the header that claims almost 2 GB: refused before
  // anything is allocated for it.
  std::vector<char> longChunk(png.begin(), png.begin() + 33);
  for (char c : {'\x74', '\0', '\0', '\x25', 't', 'E', 'X', 't', 'd', 'a', 't', 'e'}) longChunk.push_back(c);
  longChunk.insert(longChunk.end(), png.begin() + 33, png.end());
  inputs.push_back(longChunk);
  for (const auto& bytes : inputs) {
    IStream* s = nullptr;
    // Without a block given, the stream allocates its own and frees it on release.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    s->Write(bytes.data(), ULONG(bytes.size()), nullptr);
    // Writing left the position at the end; without going back the decoder would find no bytes and
    // each input would fail for the wrong reason.
    s->Seek(0, STREAM_SEEK_SET, nullptr);
    Image* image = Image::FromStream(s);
    // The object exists even for an empty input, so callers must look at the status; the width of
    // a failed picture is 0.
    EXPECT_NE(image->GetLastStatus(), Ok) << bytes.size();
    EXPECT_EQ(image->GetWidth(), 0u);
    delete image;
    s->Release();
  }
}

TEST(Images, StreamsOverGlobalMemory) {
  HGLOBAL mem = GlobalAlloc(GHND, 4);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GlobalSize(mem), 4u);
  IStream* s = nullptr;
  // FALSE keeps the block with the caller after the stream is released.
  ASSERT_EQ(CreateStreamOnHGlobal(mem, FALSE, &s), S_OK);
  // Six bytes into a block of four: the stream has to grow it, and the handle must stay valid for
  // the size check after the release.
  s->Write("abcdef", 6, nullptr);
  uint64_t pos = 0;
  s->Seek(-2, STREAM_SEEK_END, &pos);
  EXPECT_EQ(pos, 4u);
  char buf[8] = {};
  ULONG got = 0;
  // Two bytes are left after position 4, so asking for eight gives those two and S_FALSE. The
  // zeroed buffer ends the string for the comparison.
  EXPECT_EQ(s->Read(buf, 8, &got), S_FALSE);
  EXPECT_EQ(got, 2u);
  EXPECT_STREQ(buf, "ef");
  STATSTG st{};
  s->Stat(&st, 0);
  EXPECT_EQ(st.cbSize, 6u);
  // A position before the start is refused.
  EXPECT_NE(s->Seek(-1, STREAM_SEEK_SET, nullptr), S_OK);
  s->Release();
  // Not deleted on release: the block is still ours.
  EXPECT_EQ(GlobalSize(mem), 6u);
  // GlobalFree answers null on success and the handle itself on failure, so the second call
  // reports that the block is already gone.
  EXPECT_EQ(GlobalFree(mem), nullptr);
  EXPECT_EQ(GlobalFree(mem), mem);  // already freed
  EXPECT_EQ(CreateStreamOnHGlobal(mem, TRUE, &s), E_INVALIDARG);
}

}  // namespace
