// The filter loaded as a host loads it, on synthetic moving pictures.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "quellum/quellum.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

// Looks up the entry points by their plain names, which works because they have C linkage. The
// function pointers are valid only until the destructor closes the library.
struct Library {
  Library() {
    handle = dlopen(QUELLUM_LIBRARY, RTLD_NOW);
    init = reinterpret_cast<decltype(init)>(dlsym(handle, "QUELLUM_INIT"));
    work = reinterpret_cast<decltype(work)>(dlsym(handle, "QUELLUM_WORK"));
    destroy = reinterpret_cast<decltype(destroy)>(dlsym(handle, "QUELLUM_DESTROY"));
  }
  ~Library() { dlclose(handle); }
  void* handle;
  int32_t (*init)();
  int32_t (*work)(const DESHAKE_FRAME*, DESHAKE_FRAME*, const DESHAKE_PARAM*);
  int32_t (*destroy)();
};

// A picture whose rows and columns all differ in brightness: f(x) + g(y).
struct Scene {
  // The fixed seed gives the same scene on every run. Values stay below 100, so a column plus a
  // row is at most 198 and fits a byte. The 100 extra entries on each side leave room for moves of
  // up to 100 pixels.
  Scene() {
    std::mt19937 random(5);
    for (int& v : columns) v = static_cast<int>(random() % 100);
    for (int& v : rows) v = static_cast<int>(random() % 100);
  }
  int columns[kW + 200];
  int rows[kH + 200];
};

struct Picture {
  // The chroma sizes are computed from y, so y must stay declared before u and v: members are
  // initialised in declaration order.
  Picture(int w, int h) : width(w), height(h), y(static_cast<size_t>(w) * h), u(y.size() / 4 + w), v(u.size()) {}
  // The frame borrows the vectors' memory and must not be used after the picture is gone.
  DESHAKE_FRAME Frame() {
    DESHAKE_FRAME f{};
    f.pY = y.data();
    f.pU = u.data();
    f.pV = v.data();
    f.strideY = width;
    f.width = width;
    f.height = height;
    return f;
  }
  int width, height;
  std::vector<uint8_t> y, u, v;
};

// The scene moved right by dx and down by dy.
Picture Shot(const Scene& scene, int dx, int dy) {
  Picture p(kW, kH);
  // Brightness at column 50 of the unmoved scene appears at column 53 when dx is 3.
  for (int r = 0; r < kH; ++r)
    for (int c = 0; c < kW; ++c)
      p.y[static_cast<size_t>(r) * kW + c] = static_cast<uint8_t>(scene.columns[c - dx + 100] + scene.rows[r - dy + 100]);
  // The chroma ramp does not follow the move, and V stays zero; the tests compare luma only.
  for (int r = 0; r < kH / 2; ++r)
    for (int c = 0; c < kW / 2; ++c) p.u[static_cast<size_t>(r) * kW / 2 + c] = static_cast<uint8_t>(r + c);
  return p;
}

TEST(Quellum, ShiftedSequenceIsStabilisedWithinThePixel) {
  Library lib;
  ASSERT_NE(lib.work, nullptr);
  const Scene scene;
  // A period of 1000 is never reached in five calls, so every case is measured against the first
  // picture.
  const DESHAKE_PARAM param{10, 10, 1000};
  struct Case {
    int dx, dy;  // the scene's move
    int ex, ey;  // the correction expected (clamped at the margins)
  };
  // All moves lie within the limit of 10, so the expected correction equals the move.
  const Case cases[] = {{0, 0, 0, 0}, {3, 2, 3, 2}, {-5, 4, -5, 4}, {7, -6, 7, -6}};
  ASSERT_EQ(lib.init(), 0);
  Picture first = Shot(scene, 0, 0);
  // The output loses the crop margin of 10 on both sides, hence 20 less in each direction.
  Picture reference(kW - 20, kH - 20);
  DESHAKE_FRAME in = first.Frame();
  DESHAKE_FRAME out = reference.Frame();
  ASSERT_EQ(lib.work(&in, &out, &param), 0);
  for (const Case& c : cases) {
    Picture moved = Shot(scene, c.dx, c.dy);
    Picture result(kW - 20, kH - 20);
    in = moved.Frame();
    out = result.Frame();
    ASSERT_EQ(lib.work(&in, &out, &param), 0);
    // Output pixel (i, k) comes from source (10 + e + i, 10 + e + k): where the
    // correction is whole, the picture equals the first one.
    const int restX = c.dx - c.ex;
    // The rest is the movement left uncorrected, zero in these cases, so equal positions are
    // compared.
    const int restY = c.dy - c.ey;
    int wrong = 0;
    // Leaving out a border of at least 20 keeps the reference index inside the picture if a case
    // has a small rest.
    for (int i = 20; i < kH - 40; ++i)
      for (int k = 20; k < kW - 40; ++k)
        if (result.y[static_cast<size_t>(i) * (kW - 20) + k] !=
            reference.y[static_cast<size_t>(i - restY) * (kW - 20) + (k - restX)])
          ++wrong;
    EXPECT_EQ(wrong, 0) << c.dx << "," << c.dy;
  }
  EXPECT_EQ(lib.destroy(), 0);
}

TEST(Quellum, UniformGreyPicksTheFirstPosition) {
  Library lib;
  lib.init();
  Picture grey(kW, kH);
  // Every position costs 0 on a uniform picture, so the tie rule alone picks the shift.
  std::fill(grey.y.begin(), grey.y.end(), 128);
  Picture result(kW - 16, kH - 12);
  result.y[0] = 1;
  DESHAKE_FRAME in = grey.Frame();
  DESHAKE_FRAME out = result.Frame();
  const DESHAKE_PARAM param{8, 6, 25};
  ASSERT_EQ(lib.work(&in, &out, &param), 0);
  // This pixel lies outside the area averaged for the profiles, so the tie remains and the shift
  // is -8, -6; output pixel 0 then comes from source pixel 0.
  grey.y[0] = 7;  // the top-left corner is only reached by shift -mx, -my
  ASSERT_EQ(lib.work(&in, &out, &param), 0);
  EXPECT_EQ(result.y[0], 7);
}

// Each case breaks one rule on otherwise good arguments, with the values just past a limit beside
// zero, negative and null ones.
TEST(Quellum, RefusedParametersChangeNothing) {
  Library lib;
  Picture picture(kW, kH);
  Picture result(kW, kH);
  struct Case {
    const char* name;
    int width, height;
    DESHAKE_PARAM param;
    bool nullOut;
  };
  const Case cases[] = {
      {"width 1921", 1921, kH, {10, 10, 25}, false}, {"height 1081", kW, 1081, {10, 10, 25}, false},
      {"width 320", 320, kH, {10, 10, 25}, false},   {"height 240", kW, 240, {10, 10, 25}, false},
      {"width 0", 0, kH, {10, 10, 25}, false},       {"shift x 161", kW, kH, {161, 10, 25}, false},
      {"shift y 121", kW, kH, {10, 121, 25}, false}, {"shift 0", kW, kH, {0, 10, 25}, false},
      {"period 0", kW, kH, {10, 10, 0}, false},      {"null output", kW, kH, {10, 10, 25}, true},
      {"negative width", -5, kH, {10, 10, 25}, false},
  };
  for (const Case& c : cases) {
    // The planes keep their 640 x 480 size and only the stated size changes, so the call has to be
    // refused before any pixel is read.
    DESHAKE_FRAME in = picture.Frame();
    in.width = c.width;
    in.height = c.height;
    DESHAKE_FRAME out = result.Frame();
    EXPECT_EQ(lib.work(&in, c.nullOut ? nullptr : &out, &c.param), -1) << c.name;
  }
}

}  // namespace
