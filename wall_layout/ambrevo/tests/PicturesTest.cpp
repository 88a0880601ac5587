// The seventeen pictures the painters draw are resources of the library,
// found in its module, of the sizes the painters place them by.
#include <cstring>
#include <memory>

#include "AmbrevoTestSupport.h"
#include "winapi/gdiplus.h"

namespace {

TEST(PicturesTest, TheLibraryCarriesItsSeventeenPicturesAtTheirSizes) {
  HMODULE library = Api().module;
  ASSERT_NE(library, 0u);
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  struct Picture {
    int id;
    unsigned side;
  } pictures[] = {{101, 16}, {103, 24}, {104, 24}, {105, 24}, {106, 24}, {107, 24}, {108, 24}, {109, 24}, {110, 24},
                  {111, 24}, {112, 50}, {113, 40}, {118, 24}, {119, 24}, {120, 25}, {121, 12}, {124, 24}};
  for (const Picture& p : pictures) {
    HRSRC res = FindResourceA(library, MAKEINTRESOURCEA(WORD(p.id)), "PNG");
    ASSERT_NE(res, nullptr) << p.id;
    const DWORD size = SizeofResource(library, res);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), LockResource(LoadResource(library, res)), size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromStream(stream));
    stream->Release();
    ASSERT_EQ(image->GetLastStatus(), Gdiplus::Ok) << p.id;
    EXPECT_EQ(image->GetWidth(), p.side) << p.id;
    EXPECT_EQ(image->GetHeight(), p.side) << p.id;
  }
  // Ids between them are none of the library's: the painters draw nothing there.
  for (int id : {102, 114, 122}) EXPECT_EQ(FindResourceA(library, MAKEINTRESOURCEA(WORD(id)), "PNG"), nullptr) << id;
  EXPECT_EQ(FindResourceA(0, MAKEINTRESOURCEA(101), "PNG"), nullptr) << "not the program's";
  Gdiplus::GdiplusShutdown(token);
}

}  // namespace
