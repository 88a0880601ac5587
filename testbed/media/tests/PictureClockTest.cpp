/*
 * Paints times into pictures and reads them back, first in memory at several scales, then through
 * the server's encoder and ffmpeg's decoder. Picture holds the planes that Paint writes, and
 * ReadScaled gives PictureClock::Read a callback that looks up its pixels. The failing cases make
 * sure that a missing or altered band yields no time.
 */
#include "testbed_media/PictureClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testbed_media/MediaServer.h"

namespace {

// A grey 4:2:0 picture with the clock painted in, read back as RGB scaled
// to another size by the nearest pixel, as a cell shows it.
struct Picture {
  int width, height;
  std::vector<uint8_t> y, u, v;
  // Each colour plane has a quarter of the pixels, so width and height must be even.
  Picture(int w, int h) : width(w), height(h), y(w * h, 90), u(w * h / 4, 128), v(w * h / 4, 128) {}
  void Paint(int64_t ms) { testbed::PictureClock::Paint(ms, y.data(), width, u.data(), v.data(), width / 2, width, height); }
  uint32_t Grey(int x, int yy) const {
    const uint32_t l = y[static_cast<size_t>(yy) * width + x];
    return l << 16 | l << 8 | l;
  }
};

std::optional<int64_t> ReadScaled(const Picture& p, int width, int height, int left = 0, int top = 0) {
  // Cell pixels map back to the source by integer division: with 640 shown as 160 at left 7, x = 8
  // reads source column 4.
  return testbed::PictureClock::Read(
      [&](int x, int y) { return p.Grey((x - left) * p.width / width, (y - top) * p.height / height); }, left, top,
      width, height);
}

TEST(PictureClockTest, TheTimePaintedReadsBackAtEverySizeOfCell) {
  // The middle two lie 40 ms apart, one picture at 25 fps; the last has 44 one bits, so a lost
  // high bit would show.
  const int64_t times[] = {0, 1700000030000, 1700000030040, (1ll << 44) - 1};
  const struct {
    int srcW, srcH, cellW, cellH, left, top;
  } sizes[] = {{640, 360, 640, 360, 0, 0}, {640, 360, 320, 180, 0, 0}, {640, 360, 160, 90, 7, 3},
               {320, 180, 480, 270, 100, 50}, {1920, 1080, 400, 225, 0, 0}};
  for (const auto& s : sizes) {
    for (int64_t ms : times) {
      Picture p(s.srcW, s.srcH);
      p.Paint(ms);
      EXPECT_EQ(ReadScaled(p, s.cellW, s.cellH, s.left, s.top), ms) << s.srcW << " -> " << s.cellW << " at " << ms;
    }
  }
}

TEST(PictureClockTest, APictureWithoutTheBandOrWithABlockChangedReadsNothing) {
  Picture plain(640, 360);
  // Luma 90 is under Read's dark limit of 96, so the blocks read as a word of 0; the check of time
  // 0 is 0x5A3, which does not match.
  EXPECT_EQ(ReadScaled(plain, 640, 360), std::nullopt);
  Picture p(640, 360);
  p.Paint(1700000030000);
  // One block of the time flipped: the check no longer matches.
  for (int row = 300; row < 360; ++row) {
    // The band starts at x = 32, 0.05 of 640. The flip turns 16 into 239 and 235 into 20, still
    // clearly bright or dark.
    for (int x = 32; x < 52; ++x) p.y[static_cast<size_t>(row) * 640 + x] ^= 0xFF;
  }
  EXPECT_EQ(ReadScaled(p, 640, 360), std::nullopt);
  EXPECT_EQ(testbed::PictureClock::Read([](int, int) { return 0u; }, 0, 0, 20, 10), std::nullopt);
  for (uint32_t colour : {0x000000u, 0xFFFFFFu})
    EXPECT_EQ(testbed::PictureClock::Read([&](int, int) { return colour; }, 0, 0, 640, 360), std::nullopt) << colour;
}

// The band survives the encoder: the first picture of a recording played
// from the server shows its start time.
TEST(PictureClockTest, ARecordingsPictureShowsItsTimeThroughTheEncoder) {
  testbed::MediaServer::Options options;
  options.width = 320;
  options.height = 180;
  options.recordings = true;
  testbed::MediaServer server(options);
  ASSERT_TRUE(server.Start(0));
  const std::string url = server.Url("/rec?starttime=20231114T221320Z&endtime=20231114T221330Z");
  FILE* pipe = popen(("timeout 60 ffmpeg -v error -rtsp_transport tcp -i '" + url +
                      "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string rgb;
  char buffer[4096];
  for (size_t n = 0; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) rgb.append(buffer, n);
  pclose(pipe);
  // Also keeps the pixel lookups below inside the string.
  ASSERT_EQ(rgb.size(), 320u * 180 * 3);
  const auto shown = testbed::PictureClock::Read(
      [&](int x, int y) {
        const auto* px = reinterpret_cast<const uint8_t*>(rgb.data()) + (static_cast<size_t>(y) * 320 + x) * 3;
        return static_cast<uint32_t>(px[0]) << 16 | px[1] << 8 | px[2];
      },
      0, 0, 320, 180);
  ASSERT_TRUE(shown.has_value());
  // Stream time 0 shows exactly the start, in milliseconds.
  EXPECT_GE(*shown, 1700000000000);  // 2023-11-14 22:13:20 UTC
  EXPECT_LT(*shown, 1700000000000 + 1000);
}

}  // namespace
