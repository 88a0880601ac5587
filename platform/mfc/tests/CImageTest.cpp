// Pictures from files drawn into DCs at their size and scaled.
#include <gtest/gtest.h>

#include "mfc/CImage.h"
#include "winapi/windows.h"

namespace {

TEST(CImageTest, LoadsAPictureAndDrawsItAtItsSizeAndScaled) {
  CImage missing;
  EXPECT_EQ(missing.Load("skin/MainUI/images/nothing.png"), E_FAIL);
  EXPECT_TRUE(missing.IsNull());
  EXPECT_FALSE(missing.Draw(0, 0, 0));
  EXPECT_EQ(static_cast<HBITMAP>(missing), 0u);
  CImage notPicture;
  EXPECT_EQ(notPicture.Load("skin/MainUI/Kavrel.dui"), E_FAIL);

  CImage logo;
  ASSERT_EQ(logo.Load("skin\\MainUI\\images\\logo.png"), S_OK);
  EXPECT_EQ(logo.GetWidth(), 48);
  EXPECT_EQ(logo.GetHeight(), 48);
  HDC dc = CreateCompatibleDC(0);
  HBITMAP target = CreateCompatibleBitmap(dc, 200, 100);
  HGDIOBJ old = SelectObject(dc, target);
  RECT all{0, 0, 200, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ASSERT_TRUE(logo.Draw(dc, 0, 0));
  ASSERT_TRUE(logo.Draw(dc, RECT{100, 0, 196, 96}));  // twice the size
  // The middle of the logo at its size and at twice its size is the same colour.
  COLORREF small = GetPixel(dc, 24, 6), big = GetPixel(dc, 148, 12);
  EXPECT_NE(small, RGB(255, 255, 255));
  EXPECT_EQ(small, big);
  EXPECT_EQ(GetPixel(dc, 60, 60), RGB(255, 255, 255)) << "nothing drawn beside it";
  HBITMAP bmp = logo;
  EXPECT_NE(bmp, 0u);
  EXPECT_EQ(static_cast<HBITMAP>(logo), bmp) << "one bitmap, owned by the image";
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  logo.Destroy();
  EXPECT_TRUE(logo.IsNull());
}

}  // namespace
