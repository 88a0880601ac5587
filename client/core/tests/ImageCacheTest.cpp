// The client's PNG resources through the image cache.
#include <gtest/gtest.h>

#include <memory>

#include "core/ImageCache.h"

namespace {

TEST(ImageCache, LoadsThePngResourcesAtTheirSizes) {
  CImageCache cache;
  for (UINT id : {137u, 138u, 139u}) {
    std::unique_ptr<Gdiplus::Image> image(cache.LoadPng(id));
    ASSERT_NE(image, nullptr) << id;
    EXPECT_EQ(image->GetWidth(), 16u);
    EXPECT_EQ(image->GetHeight(), 16u);
  }
  // Each call hands out an image of its own.
  std::unique_ptr<Gdiplus::Image> a(cache.LoadPng(137)), b(cache.LoadPng(137));
  EXPECT_NE(a.get(), b.get());
}

TEST(ImageCache, MissingOrUndecodableResourcesGiveNull) {
  CImageCache cache;
  EXPECT_EQ(cache.LoadPng(129), nullptr);  // not carried
  EXPECT_EQ(cache.LoadPng(140), nullptr);  // carried, but not a picture
  CImageCache elsewhere(0x4242);           // a module without resources
  EXPECT_EQ(elsewhere.LoadPng(137), nullptr);
}

TEST(ImageCache, ImagesOutliveTheCache) {
  Gdiplus::Image* image = nullptr;
  {
    CImageCache cache;
    image = cache.LoadPng(137);
  }
  ASSERT_NE(image, nullptr);
  Gdiplus::Bitmap canvas(16, 16);
  Gdiplus::Graphics g(&canvas);
  EXPECT_EQ(g.DrawImage(image, 0, 0), Gdiplus::Ok);
  delete image;
}

}  // namespace
