#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fendrow/fendrow.h"
#include "gorsuth/gorsuth.h"
#include "testbed_media/MediaServer.h"
#include "winapi/windows.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kLimit = 30s;

fs::path TempDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("gorsuth-test-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

// A prepared recording made by ffmpeg: lavfi source, codec options, muxer.
fs::path MakeFile(const std::string& name, const std::string& source, const std::string& codec,
                  const std::string& format) {
  const fs::path path = TempDir() / name;
  if (!fs::exists(path))
    RunCommand("ffmpeg -loglevel error -y -f lavfi -i " + source + " -t 2 " + codec + " -f " + format + " '" +
        path.string() + "' 2>&1");
  return path;
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// What the decode callback saw.
struct Frames {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  DB33_FRAME_INFO last{};
  int32_t lastSize = 0;
  uint8_t y = 0, v = 0, u = 0;  // the picture's first sample of each plane

  bool WaitCount(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, kLimit, [&] { return count >= n; });
  }
};

void OnFrame(int32_t, const char* buffer, int32_t size, const DB33_FRAME_INFO* info, void* user, int32_t) {
  auto* f = static_cast<Frames*>(user);
  {
    std::lock_guard<std::mutex> lock(f->mutex);
    ++f->count;
    f->last = *info;
    f->lastSize = size;
    const size_t luma = static_cast<size_t>(info->width) * info->height;
    f->y = static_cast<uint8_t>(buffer[0]);
    f->v = static_cast<uint8_t>(buffer[luma]);
    f->u = static_cast<uint8_t>(buffer[luma + luma / 4]);
  }
  f->changed.notify_all();
}

// A stream port fed by the test, decoding into the callback.
class StreamPort {
 public:
  explicit StreamPort(Frames& frames, uint32_t buffer = 4u << 20, DB33_HWND window = 0)
      : StreamPort(OnFrame, &frames, buffer, window) {}
  StreamPort(DB33_DECODE_CALLBACK callback, void* user, uint32_t buffer = 4u << 20, DB33_HWND window = 0) {
    EXPECT_EQ(DB33_Tuvesk_GetPort(&port), 1);
    EXPECT_EQ(DB33_Tuvesk_SetStreamOpenMode(port, DB33_TUVESK_STREAM_REALTIME), 1);
    EXPECT_EQ(DB33_Tuvesk_OpenStream(port, nullptr, 0, buffer), 1);
    EXPECT_EQ(DB33_Tuvesk_SetDecCallBackExMend(port, callback, nullptr, 0, user), 1);
    EXPECT_EQ(DB33_Tuvesk_Play(port, window), 1);
  }
  ~StreamPort() {
    DB33_Tuvesk_Stop(port);
    DB33_Tuvesk_CloseStream(port);
    DB33_Tuvesk_FreePort(port);
  }
  // Feeds bytes, waiting while the port's buffer is full.
  void Feed(const uint8_t* data, size_t length) {
    while (DB33_Tuvesk_InputData(port, data, static_cast<uint32_t>(length)) == 0) {
      ASSERT_EQ(DB33_Tuvesk_GetLastError(port), DB33_TUVESK_ERR_BUF_OVER);
      std::this_thread::yield();
    }
  }
  int32_t port = -1;
};

struct ProbeCase {
  const char* name;
  const char* codec;
  const char* format;
};

class GorsuthProbeTest : public ::testing::TestWithParam<ProbeCase> {};

// Every byte-stream form a stream port is fed is found by probing, and the
// decode callback gets YV12 pictures of the stream's size, V before U.
TEST_P(GorsuthProbeTest, StreamBytesDecodeToYv12PicturesOfTheirSize) {
  const ProbeCase& c = GetParam();
  const fs::path file = MakeFile(std::string("red.") + c.name, "color=red:size=160x120:rate=25", c.codec, c.format);
  const std::vector<uint8_t> bytes = ReadAll(file);
  ASSERT_GT(bytes.size(), 1000u) << file;
  Frames frames;
  {
    StreamPort port(frames);
    // The recording again and again, as a stream keeps coming: a small one
    // alone would not fill the probe.
    for (int round = 0; round < 40; ++round) {
      for (size_t at = 0; at < bytes.size(); at += 1316)
        port.Feed(&bytes[at], std::min<size_t>(1316, bytes.size() - at));
    }
    ASSERT_TRUE(frames.WaitCount(10));
  }
  std::lock_guard<std::mutex> lock(frames.mutex);
  EXPECT_EQ(frames.last.width, 160);
  EXPECT_EQ(frames.last.height, 120);
  EXPECT_EQ(frames.last.type, DB33_TUVESK_FRAME_YV12);
  EXPECT_EQ(frames.lastSize, 160 * 120 * 3 / 2);
  // Red: Y about 81, U about 90, V about 240.
  EXPECT_NEAR(frames.y, 81, 12);
  EXPECT_NEAR(frames.v, 240, 12);
  EXPECT_NEAR(frames.u, 90, 12);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, GorsuthProbeTest,
    ::testing::Values(ProbeCase{"ts", "-c:v libx264 -preset ultrafast", "mpegts"},
                      ProbeCase{"ps", "-c:v libx264 -preset ultrafast", "mpeg"},
                      ProbeCase{"h264", "-c:v libx264 -preset ultrafast", "h264"},
                      ProbeCase{"h265", "-c:v libx265 -preset ultrafast -x265-params log-level=error", "hevc"}),
    [](const auto& info) { return std::string(info.param.name); });

// The last picture each callback was handed, both as Y, V, U rows without padding.
struct BothCallbacks {
  std::mutex mutex;
  int planesCount = 0, yv12Count = 0;
  int width = 0, height = 0;
  bool padded = false;  // a plane's pitch was above its row's width
  std::string fromPlanes, fromYv12;
};

void OnPlanes(int32_t, const DB33_PICTURE_PLANES* planes, const DB33_FRAME_INFO* info, void* user) {
  auto* b = static_cast<BothCallbacks*>(user);
  std::lock_guard<std::mutex> lock(b->mutex);
  ++b->planesCount;
  b->width = info->width;
  b->height = info->height;
  b->fromPlanes.clear();
  for (const int p : {0, 2, 1}) {
    const int w = p == 0 ? info->width : (info->width + 1) / 2, h = p == 0 ? info->height : (info->height + 1) / 2;
    b->padded = b->padded || planes->pitch[p] > w;
    for (int row = 0; row < h; ++row)
      b->fromPlanes.append(reinterpret_cast<const char*>(planes->plane[p]) + static_cast<ptrdiff_t>(row) * planes->pitch[p],
                           static_cast<size_t>(w));
  }
}

void OnBothYv12(int32_t, const char* buffer, int32_t size, const DB33_FRAME_INFO*, void* user, int32_t) {
  auto* b = static_cast<BothCallbacks*>(user);
  std::lock_guard<std::mutex> lock(b->mutex);
  ++b->yv12Count;
  b->fromYv12.assign(buffer, static_cast<size_t>(size));
}

struct PlanesCase {
  const char* name;
  const char* pixelFormat;
};

class GorsuthPlanesTest : public ::testing::TestWithParam<PlanesCase> {};

// The planes callback hands over each picture as the decoder holds it (its
// rows padded to the decoder's pitch; another layout converted to 4:2:0),
// beside the YV12 callback of the same port: the same pixels.
TEST_P(GorsuthPlanesTest, ThePlanesHoldTheSamePictureAsTheYv12Buffer) {
  const PlanesCase& c = GetParam();
  const fs::path file = MakeFile(std::string("planes-") + c.name + ".ts", "testsrc2=size=162x120:rate=25",
                                 std::string("-c:v libx264 -preset ultrafast -pix_fmt ") + c.pixelFormat, "mpegts");
  const std::vector<uint8_t> bytes = ReadAll(file);
  ASSERT_GT(bytes.size(), 1000u) << file;
  BothCallbacks both;
  int32_t port = -1;
  ASSERT_EQ(DB33_Tuvesk_GetPort(&port), 1);
  ASSERT_EQ(DB33_Tuvesk_OpenStream(port, nullptr, 0, 4u << 20), 1);
  ASSERT_EQ(DB33_Tuvesk_SetDecPlanesCallBack(port, OnPlanes, &both), 1);
  ASSERT_EQ(DB33_Tuvesk_SetDecCallBackExMend(port, OnBothYv12, nullptr, 0, &both), 1);
  ASSERT_EQ(DB33_Tuvesk_Play(port, 0), 1);
  const auto until = std::chrono::steady_clock::now() + kLimit;
  for (int round = 0; round < 40; ++round) {
    for (size_t at = 0; at < bytes.size(); at += 1316) {
      while (DB33_Tuvesk_InputData(port, &bytes[at], static_cast<uint32_t>(std::min<size_t>(1316, bytes.size() - at))) == 0 &&
             std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  while (std::chrono::steady_clock::now() < until) {
    {
      std::lock_guard<std::mutex> lock(both.mutex);
      if (both.planesCount >= 10) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A stop waits for a callback that runs: what they saw afterwards is settled.
  DB33_Tuvesk_Stop(port);
  DB33_Tuvesk_CloseStream(port);
  DB33_Tuvesk_FreePort(port);
  std::lock_guard<std::mutex> lock(both.mutex);
  ASSERT_GE(both.planesCount, 10) << "pictures handed over in planes within " << kLimit.count() << " s";
  EXPECT_EQ(both.planesCount, both.yv12Count);
  EXPECT_EQ(both.width, 162);
  EXPECT_EQ(both.height, 120);
  EXPECT_TRUE(both.padded) << "a 162-pixel row is padded by the decoder";
  ASSERT_EQ(both.fromPlanes.size(), both.fromYv12.size());
  EXPECT_TRUE(both.fromPlanes == both.fromYv12) << "the planes and the YV12 buffer hold the same picture";
}

INSTANTIATE_TEST_SUITE_P(Layouts, GorsuthPlanesTest,
                         ::testing::Values(PlanesCase{"yuv420p", "yuv420p"}, PlanesCase{"yuv444p", "yuv444p"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the band callback saw of each picture, checked against the picture
// its planes callback then hands over.
struct Bands {
  std::mutex mutex;
  int pictures = 0;      // planes callbacks
  int banded = 0;        // pictures given whole in bands before their planes callback
  int bandCalls = 0;
  std::vector<std::string> faults;
  const uint8_t* picture = nullptr;  // the luma plane the bands are of
  int given = 0;         // rows given so far, from the top
  std::string luma;      // the rows as they were when given
};

void OnBandRows(int32_t, const DB33_PICTURE_PLANES* planes, const DB33_FRAME_INFO* info, int32_t top, int32_t rows,
                void* user) {
  auto* b = static_cast<Bands*>(user);
  std::lock_guard<std::mutex> lock(b->mutex);
  ++b->bandCalls;
  if (top == 0) {
    b->picture = planes->plane[0];
    b->given = 0;
    b->luma.assign(static_cast<size_t>(info->width) * info->height, '\0');
  }
  if (planes->plane[0] != b->picture || top != b->given || rows <= 0 || top + rows > info->height) {
    b->faults.push_back("band " + std::to_string(top) + "+" + std::to_string(rows) + " after " +
                        std::to_string(b->given) + " rows");
    b->picture = nullptr;
    return;
  }
  for (int row = top; row < top + rows; ++row)
    std::memcpy(&b->luma[static_cast<size_t>(row) * info->width],
                planes->plane[0] + static_cast<ptrdiff_t>(row) * planes->pitch[0], static_cast<size_t>(info->width));
  b->given = top + rows;
}

void OnBandedPlanes(int32_t, const DB33_PICTURE_PLANES* planes, const DB33_FRAME_INFO* info, void* user) {
  auto* b = static_cast<Bands*>(user);
  std::lock_guard<std::mutex> lock(b->mutex);
  ++b->pictures;
  if (b->picture == nullptr) return;
  if (b->picture != planes->plane[0] || b->given != info->height) {
    b->faults.push_back("picture " + std::to_string(b->pictures) + " given " + std::to_string(b->given) + " of " +
                        std::to_string(info->height) + " rows");
  } else {
    bool same = true;
    for (int row = 0; row < info->height && same; ++row)
      same = std::memcmp(&b->luma[static_cast<size_t>(row) * info->width],
                         planes->plane[0] + static_cast<ptrdiff_t>(row) * planes->pitch[0],
                         static_cast<size_t>(info->width)) == 0;
    if (same) {
      ++b->banded;
    } else {
      b->faults.push_back("picture " + std::to_string(b->pictures) + " changed after its bands");
    }
  }
  b->picture = nullptr;
}

// Plays the stream in a real-time port with both callbacks until `pictures`
// were handed over (or the time is up).
void PlayInBands(const std::vector<uint8_t>& bytes, DB33_PLANES_CALLBACK planes, DB33_BAND_CALLBACK band, Bands& bands,
                 int pictures) {
  int32_t port = -1;
  ASSERT_EQ(DB33_Tuvesk_GetPort(&port), 1);
  ASSERT_EQ(DB33_Tuvesk_SetStreamOpenMode(port, DB33_TUVESK_STREAM_REALTIME), 1);
  ASSERT_EQ(DB33_Tuvesk_OpenStream(port, nullptr, 0, 4u << 20), 1);
  ASSERT_EQ(DB33_Tuvesk_SetDecPlanesCallBack(port, planes, &bands), 1);
  ASSERT_EQ(DB33_Tuvesk_SetDecBandCallBack(port, band, &bands), 1);
  ASSERT_EQ(DB33_Tuvesk_Play(port, 0), 1);
  const auto until = std::chrono::steady_clock::now() + kLimit;
  for (size_t at = 0; at < bytes.size(); at += 1316) {
    while (DB33_Tuvesk_InputData(port, &bytes[at], static_cast<uint32_t>(std::min<size_t>(1316, bytes.size() - at))) == 0 &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  while (std::chrono::steady_clock::now() < until) {
    {
      std::lock_guard<std::mutex> lock(bands.mutex);
      if (bands.pictures >= pictures) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  DB33_Tuvesk_Stop(port);
  DB33_Tuvesk_CloseStream(port);
  DB33_Tuvesk_FreePort(port);
}

struct BandCase {
  const char* name;
  const char* encoder;
  bool banded;
};

class GorsuthBandTest : public ::testing::TestWithParam<BandCase> {};

// A stream's pictures in their order and in 4:2:0 come band by band from
// the top while decoded (the rows final: deblocked, in several slices),
// each before its planes callback; reordered pictures and other layouts
// come whole only.
TEST_P(GorsuthBandTest, PicturesInTheirOrderComeBandByBandBeforeTheirPlanes) {
  const BandCase& c = GetParam();
  const fs::path file = MakeFile(std::string("bands-") + c.name + ".ts", "testsrc2=size=320x240:rate=25",
                                 std::string("-c:v libx264 -preset veryfast ") + c.encoder, "mpegts");
  const std::vector<uint8_t> bytes = ReadAll(file);
  ASSERT_GT(bytes.size(), 1000u) << file;
  Bands bands;
  ASSERT_NO_FATAL_FAILURE(PlayInBands(bytes, OnBandedPlanes, OnBandRows, bands, 20));
  std::lock_guard<std::mutex> lock(bands.mutex);
  ASSERT_GE(bands.pictures, 20) << "pictures decoded within " << kLimit.count() << " s";
  EXPECT_TRUE(bands.faults.empty()) << bands.faults.front();
  if (c.banded) {
    EXPECT_EQ(bands.banded, bands.pictures) << "pictures given whole in bands";
    EXPECT_GE(bands.bandCalls, bands.pictures * 240 / 16 - bands.pictures) << "about one band a row of blocks";
  } else {
    EXPECT_EQ(bands.bandCalls, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, GorsuthBandTest,
    ::testing::Values(BandCase{"in_order_slices", "-bf 0 -slices 3 -pix_fmt yuv420p", true},
                      BandCase{"reordered", "-bf 2 -pix_fmt yuv420p", false},
                      BandCase{"yuv444p", "-bf 0 -pix_fmt yuv444p", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Streams a camera or a network can bring: each picture's bands must be the
// rows of the picture then handed over, and a picture given whole in bands
// must be one the decoder hands over (a picture it keeps back, such as one
// decoded from missing references, must not be seen).
struct HostileBands : Bands {
  int unhanded = 0;  // pictures given whole in bands, then never handed over
  int lastHeight = 0;
  int gaps = 0;      // bands after rows not given
};

void OnHostileBandRows(int32_t port, const DB33_PICTURE_PLANES* planes, const DB33_FRAME_INFO* info, int32_t top,
                       int32_t rows, void* user) {
  auto* b = static_cast<HostileBands*>(user);
  {
    std::lock_guard<std::mutex> lock(b->mutex);
    const bool again = planes->plane[0] == b->picture && rows == info->height;  // the same picture, mended
    if (top == 0 && b->picture != nullptr && b->given == b->lastHeight && !again) {
      ++b->unhanded;
      b->faults.push_back("a picture given whole in bands before picture " + std::to_string(b->pictures + 1) +
                          " was never handed over");
    }
    b->lastHeight = info->height;
    // Rows the decoder could not decode end a picture's bands: it is then
    // judged whole only.
    if (top != 0 && (b->picture == nullptr || top != b->given)) {
      ++b->gaps;
      b->picture = nullptr;
      return;
    }
  }
  OnBandRows(port, planes, info, top, rows, user);
}

void OnHostilePlanes(int32_t port, const DB33_PICTURE_PLANES* planes, const DB33_FRAME_INFO* info, void* user) {
  auto* b = static_cast<HostileBands*>(user);
  {
    std::lock_guard<std::mutex> lock(b->mutex);
    if (b->picture != nullptr && b->given == info->height && b->picture != planes->plane[0])
      b->faults.push_back("picture " + std::to_string(b->pictures + 1) + " given in bands from other rows (" +
                          std::to_string(planes->plane[0] - b->picture) + " bytes apart) than handed over");
  }
  OnBandedPlanes(port, planes, info, user);
}

struct HostileCase {
  const char* name;
  // Segments played one after the other in one stream: lavfi source and codec options.
  std::vector<std::pair<std::string, std::string>> segments;
  enum Harm { kNone, kFlip, kCut } harm;
  int minPictures;
};

class GorsuthHostileBandTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(GorsuthHostileBandTest, BandsShowWhatTheDecoderHandsOver) {
  const HostileCase& c = GetParam();
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < c.segments.size(); ++i) {
    const fs::path file = MakeFile(std::string("hostile-") + c.name + "-" + std::to_string(i) + ".ts",
                                   c.segments[i].first, c.segments[i].second, "mpegts");
    const std::vector<uint8_t> part = ReadAll(file);
    ASSERT_GT(part.size(), 1000u) << file;
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  if (c.harm == HostileCase::kFlip) {
    // A few bytes of the pictures flipped (packet headers left alone).
    for (size_t at = 188 * 40; at < bytes.size(); at += 188 * 7) bytes[at + 20 + next() % 160] ^= 0x5a;
  } else if (c.harm == HostileCase::kCut) {
    // Packets lost in the middle of pictures.
    std::vector<uint8_t> kept;
    for (size_t at = 0; at + 188 <= bytes.size(); at += 188)
      if (at < 188 * 40 || next() % 23 != 0) kept.insert(kept.end(), bytes.begin() + at, bytes.begin() + at + 188);
    bytes.swap(kept);
  }
  HostileBands bands;
  ASSERT_NO_FATAL_FAILURE(PlayInBands(bytes, OnHostilePlanes, OnHostileBandRows, bands, c.minPictures));
  std::lock_guard<std::mutex> lock(bands.mutex);
  EXPECT_GE(bands.pictures, c.minPictures) << "pictures decoded within " << kLimit.count() << " s";
  std::string faults;
  for (size_t i = 0; i < bands.faults.size() && i < 5; ++i) faults += "\n  " + bands.faults[i];
  EXPECT_TRUE(bands.faults.empty()) << bands.faults.size() << " faults, the first:" << faults;
  std::printf("%s: %d pictures, %d given whole in bands, %d band calls, %d gaps, %d never handed over\n", c.name,
              bands.pictures, bands.banded, bands.bandCalls, bands.gaps, bands.unhanded);
}

const char* const kSrc = "testsrc2=size=320x240:rate=25";
const char* const kX264 = "-c:v libx264 -preset veryfast -bf 0 -pix_fmt yuv420p ";

INSTANTIATE_TEST_SUITE_P(
    Streams, GorsuthHostileBandTest,
    ::testing::Values(
        HostileCase{"flipped", {{kSrc, std::string(kX264) + "-slices 4"}}, HostileCase::kFlip, 20},
        HostileCase{"flipped_one_slice", {{kSrc, kX264}}, HostileCase::kFlip, 20},
        HostileCase{"flipped_cavlc", {{kSrc, std::string(kX264) + "-coder 0 -slices 4"}}, HostileCase::kFlip, 20},
        HostileCase{"cut_cavlc", {{kSrc, std::string(kX264) + "-coder 0 -slices 8"}}, HostileCase::kCut, 20},
        HostileCase{"cut", {{kSrc, std::string(kX264) + "-slices 4"}}, HostileCase::kCut, 20},
        HostileCase{"sizes",
                    {{"testsrc2=size=640x360:rate=25", kX264},
                     {"testsrc2=size=1280x720:rate=25", kX264},
                     {"testsrc2=size=320x240:rate=25", kX264}},
                    HostileCase::kNone, 120},
        HostileCase{"crop_top_left", {{kSrc, std::string(kX264) + "-bsf:v h264_metadata=crop_top=16:crop_left=32"}},
                    HostileCase::kNone, 20},
        HostileCase{"crop_bottom_right",
                    {{kSrc, std::string(kX264) + "-bsf:v h264_metadata=crop_bottom=16:crop_right=32"}},
                    HostileCase::kNone, 20},
        HostileCase{"mbaff", {{kSrc, std::string(kX264) + "-flags +ildct+ilme -x264-params tff=1"}},
                    HostileCase::kNone, 20},
        HostileCase{"odd_162x120", {{"testsrc2=size=162x120:rate=25", kX264}}, HostileCase::kNone, 20},
        HostileCase{"slices_mid_row", {{kSrc, std::string(kX264) + "-x264-params slice-max-size=300"}},
                    HostileCase::kNone, 20},
        HostileCase{"no_deblock", {{kSrc, std::string(kX264) + "-slices 3 -x264-params no-deblock=1"}},
                    HostileCase::kNone, 20},
        HostileCase{"mpeg2", {{kSrc, "-c:v mpeg2video -bf 0 -pix_fmt yuv420p"}}, HostileCase::kNone, 20},
        HostileCase{"mpeg2_flipped", {{kSrc, "-c:v mpeg2video -bf 0 -pix_fmt yuv420p"}}, HostileCase::kFlip, 20},
        HostileCase{"mpeg4", {{kSrc, "-c:v mpeg4 -bf 0 -pix_fmt yuv420p"}}, HostileCase::kNone, 20},
        HostileCase{"mpeg4_cut", {{kSrc, "-c:v mpeg4 -bf 0 -pix_fmt yuv420p"}}, HostileCase::kCut, 20},
        HostileCase{"tiny_2x2", {{"testsrc2=size=2x2:rate=25", kX264}}, HostileCase::kNone, 20},
        HostileCase{"odd_18x18", {{"testsrc2=size=18x18:rate=25", kX264}}, HostileCase::kNone, 20},
        HostileCase{"b_frames_later",
                    {{kSrc, kX264}, {kSrc, "-c:v libx264 -preset veryfast -bf 2 -pix_fmt yuv420p"}},
                    HostileCase::kNone, 80},
        HostileCase{"yuv422p", {{kSrc, "-c:v libx264 -preset veryfast -bf 0 -pix_fmt yuv422p"}}, HostileCase::kNone, 20},
        HostileCase{"h265", {{kSrc, "-c:v libx265 -preset ultrafast -x265-params log-level=error:bframes=0"}},
                    HostileCase::kNone, 20},
        // Joined after its key picture: the pictures before the next key
        // picture refer to pictures never received.
        HostileCase{"joined_mid_gop",
                    {{kSrc, std::string(kX264) + "-bsf:v filter_units=remove_types=5"}, {kSrc, kX264}},
                    HostileCase::kNone, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GorsuthBufferTest, AFullInputBufferAnswersElevenUntilItIsEmptied) {
  int32_t port = -1;
  ASSERT_EQ(DB33_Tuvesk_GetPort(&port), 1);
  ASSERT_EQ(DB33_Tuvesk_OpenStream(port, nullptr, 0, 1000), 1);  // not played: nothing drains it
  const std::vector<uint8_t> block(600, 0x47);
  EXPECT_EQ(DB33_Tuvesk_InputData(port, block.data(), 600), 1);
  EXPECT_EQ(DB33_Tuvesk_InputData(port, block.data(), 600), 0);
  EXPECT_EQ(DB33_Tuvesk_GetLastError(port), DB33_TUVESK_ERR_BUF_OVER);
  EXPECT_EQ(DB33_Tuvesk_ResetSourceBuffer(port), 1);
  EXPECT_EQ(DB33_Tuvesk_InputData(port, block.data(), 600), 1);
  EXPECT_EQ(DB33_Tuvesk_CloseStream(port), 1);
  EXPECT_EQ(DB33_Tuvesk_FreePort(port), 1);
}

// Every picture decoded, each as a hash of its Y, V and U rows.
struct PictureHashes {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint64_t> hashes;

  bool WaitCount(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, kLimit, [&] { return hashes.size() >= n; });
  }
  std::vector<uint64_t> From(size_t first) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::vector<uint64_t>(hashes.begin() + static_cast<std::ptrdiff_t>(std::min(first, hashes.size())),
                                 hashes.end());
  }
};

void OnHashedFrame(int32_t, const char* buffer, int32_t size, const DB33_FRAME_INFO*, void* user, int32_t) {
  auto* h = static_cast<PictureHashes*>(user);
  uint64_t hash = 1469598103934665603ull;
  for (int32_t i = 0; i < size; ++i) hash = (hash ^ static_cast<uint8_t>(buffer[i])) * 1099511628211ull;
  {
    std::lock_guard<std::mutex> lock(h->mutex);
    h->hashes.push_back(hash);
  }
  h->changed.notify_all();
}

// Where each packet of the video's PES packets starts that begins one.
std::vector<size_t> PesStarts(const std::vector<uint8_t>& ts) {
  std::vector<size_t> starts;
  for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
    const int pid = ((ts[at + 1] & 0x1f) << 8) | ts[at + 2];
    if (ts[at] == 0x47 && (ts[at + 1] & 0x40) != 0 && pid == 0x100) starts.push_back(at);
  }
  return starts;
}

// The streams of the reset cases: MPEG-TS of H.264 in order, a key picture a second.
fs::path ResetStream(const std::string& name, const std::string& pattern) {
  return MakeFile(name, pattern + "=size=320x240:rate=25",
                  "-c:v libx264 -preset ultrafast -tune zerolatency -bf 0 -g 25 -pix_fmt yuv420p", "mpegts");
}

// A stream asked for again after a stop follows the stream before, whose
// last picture the stop cut short. After a reset of the input the next
// stream's pictures are the ones it brings alone, each pixel the same:
// nothing of the picture cut short is taken for the start of the next one.
TEST(GorsuthBufferTest, AfterAResetTheNextStreamDecodesAsItWouldAlone) {
  const std::vector<uint8_t> before = ReadAll(ResetStream("reset-before.ts", "testsrc2"));
  const std::vector<uint8_t> next = ReadAll(ResetStream("reset-next.ts", "smptebars"));
  const std::vector<size_t> cuts = PesStarts(before);
  const size_t nextPictures = PesStarts(next).size();
  ASSERT_GT(cuts.size(), 40u);
  ASSERT_GT(nextPictures, 40u);
  // The next stream alone; its last picture ends with a following packet.
  PictureHashes alone;
  {
    StreamPort port(OnHashedFrame, &alone);
    port.Feed(next.data(), next.size());
    port.Feed(next.data(), next.size());
    EXPECT_TRUE(alone.WaitCount(nextPictures));
  }
  const std::vector<uint64_t> expected = [&] {
    std::vector<uint64_t> all = alone.From(0);
    all.resize(std::min(all.size(), nextPictures));
    return all;
  }();
  ASSERT_EQ(expected.size(), nextPictures);
  // Cut short a little, half and almost whole, in a picture that is no key picture.
  for (const double part : {0.2, 0.5, 0.9}) {
    SCOPED_TRACE("the picture before cut after " + std::to_string(part));
    const size_t picture = 30;
    const size_t cut = cuts[picture] + static_cast<size_t>((cuts[picture + 1] - cuts[picture]) / 188 * part) * 188;
    PictureHashes seen;
    StreamPort port(OnHashedFrame, &seen);
    port.Feed(before.data(), cut);
    // The pictures before the cut decoded but the last, which the demuxer
    // holds with the start of the one cut short.
    EXPECT_TRUE(seen.WaitCount(picture - 1)) << seen.From(0).size() << " pictures of the stream before";
    const size_t at = seen.From(0).size();
    ASSERT_EQ(DB33_Tuvesk_ResetSourceBuffer(port.port), 1);
    port.Feed(next.data(), next.size());
    port.Feed(next.data(), next.size());
    seen.WaitCount(at + nextPictures);
    std::vector<uint64_t> after = seen.From(at);
    after.resize(std::min(after.size(), nextPictures));
    EXPECT_EQ(after, expected) << "the first of " << after.size() << " pictures after the reset that differ: "
                               << std::distance(after.begin(), std::mismatch(after.begin(), after.end(),
                                                                              expected.begin(), expected.end()).first);
  }
}

// Resets that find the decoding thread with nothing of the next stream yet
// (before any data, twice in a row) leave the port decoding what comes next.
struct ResetCase {
  const char* name;
  bool streamBefore;  // a stream cut short was input before the first reset
  int resets;
};

class GorsuthResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(GorsuthResetTest, TheStreamAfterResetsWithNoDataBetweenDecodes) {
  const ResetCase& c = GetParam();
  const std::vector<uint8_t> before = ReadAll(ResetStream("reset-before.ts", "testsrc2"));
  const std::vector<uint8_t> next = ReadAll(ResetStream("reset-next.ts", "smptebars"));
  Frames frames;
  StreamPort port(frames);
  int at = 0;
  if (c.streamBefore) {
    port.Feed(before.data(), before.size() / 2);
    EXPECT_TRUE(frames.WaitCount(10));
    std::lock_guard<std::mutex> lock(frames.mutex);
    at = frames.count;
  }
  for (int i = 0; i < c.resets; ++i) {
    ASSERT_EQ(DB33_Tuvesk_ResetSourceBuffer(port.port), 1);
    // Time for the decoding thread to come back to reading the input.
    std::this_thread::sleep_for(300ms);
  }
  port.Feed(next.data(), next.size());
  port.Feed(next.data(), next.size());
  const bool decoded = frames.WaitCount(at + 40);
  std::lock_guard<std::mutex> lock(frames.mutex);
  EXPECT_TRUE(decoded) << frames.count - at << " pictures after the resets; last error "
                       << DB33_Tuvesk_GetLastError(port.port);
}

INSTANTIATE_TEST_SUITE_P(Resets, GorsuthResetTest,
                         ::testing::Values(ResetCase{"before_any_data", false, 1},
                                           ResetCase{"twice_before_any_data", false, 2},
                                           ResetCase{"twice_after_a_stream", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A port whose input was reset is stopped and closed before the next
// stream's data comes (the stream asked for again never answered).
TEST(GorsuthBufferTest, AStopAfterAResetBeforeTheNextStreamEnds) {
  const std::vector<uint8_t> before = ReadAll(ResetStream("reset-before.ts", "testsrc2"));
  Frames frames;
  {
    StreamPort port(frames);
    port.Feed(before.data(), before.size() / 2);
    EXPECT_TRUE(frames.WaitCount(10));
    ASSERT_EQ(DB33_Tuvesk_ResetSourceBuffer(port.port), 1);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(DB33_Tuvesk_Stop(port.port), 1);
  }
  SUCCEED();
}

TEST(GorsuthBufferTest, CallsOutOfOrderOrOnUnknownPortsFail) {
  int32_t port = -1;
  ASSERT_EQ(DB33_Tuvesk_GetPort(&port), 1);
  EXPECT_EQ(DB33_Tuvesk_Play(port, 0), 0) << "nothing opened";
  EXPECT_EQ(DB33_Tuvesk_GetLastError(port), DB33_TUVESK_ERR_ORDER);
  int32_t w = 0, h = 0;
  EXPECT_EQ(DB33_Tuvesk_GetPictureSize(port, &w, &h), 0);
  EXPECT_EQ(DB33_Tuvesk_GetLastError(port), DB33_TUVESK_ERR_NO_PICTURE);
  EXPECT_EQ(DB33_Tuvesk_OpenFile(port, (TempDir() / "missing.ts").c_str()), 0);
  EXPECT_EQ(DB33_Tuvesk_GetLastError(port), DB33_TUVESK_ERR_OPEN_FILE);
  EXPECT_EQ(DB33_Tuvesk_ReversePlay(port), 0);
  EXPECT_EQ(DB33_Tuvesk_FreePort(port), 1);
  EXPECT_EQ(DB33_Tuvesk_FreePort(port), 0);
  EXPECT_EQ(DB33_Tuvesk_Play(DB33_TUVESK_MAX_PORTS, 0), 0);
}

TEST(GorsuthFileTest, AFilePlaysAtItsPaceAndMoves) {
  const fs::path file = MakeFile("red-file.ts", "color=red:size=160x120:rate=25", "-c:v libx264 -preset ultrafast -g 10",
                                 "mpegts");
  Frames frames;
  int32_t port = -1;
  ASSERT_EQ(DB33_Tuvesk_GetPort(&port), 1);
  ASSERT_EQ(DB33_Tuvesk_OpenFile(port, file.c_str()), 1);
  EXPECT_EQ(DB33_Tuvesk_GetFileTime(port), 2u);
  DB33_Tuvesk_SetDecCallBackExMend(port, OnFrame, nullptr, 0, &frames);
  ASSERT_EQ(DB33_Tuvesk_Play(port, 0), 1);
  ASSERT_TRUE(frames.WaitCount(5));
  EXPECT_EQ(DB33_Tuvesk_SetPlayedTimeEx(port, 1500), 1);
  EXPECT_EQ(DB33_Tuvesk_SetPlayedTimeEx(port, 60000), 0) << "beyond the end";
  EXPECT_EQ(DB33_Tuvesk_Fast(port), 1);
  EXPECT_EQ(DB33_Tuvesk_ReversePlay(port), 1);
  EXPECT_EQ(DB33_Tuvesk_Pause(port, 1), 1);
  EXPECT_EQ(DB33_Tuvesk_Pause(port, 0), 1);
  EXPECT_EQ(DB33_Tuvesk_Stop(port), 1);
  EXPECT_EQ(DB33_Tuvesk_CloseFile(port), 1);
  EXPECT_EQ(DB33_Tuvesk_FreePort(port), 1);
}

// The live road: RTP packets of the stream client, headers removed, into a
// stream port.
class LiveTest : public ::testing::Test {
 protected:
  static void OnData(int32_t, int32_t user, int32_t type, const void* data, int32_t length) {
    if (type != FENDROW_DATA_MEDIA || length <= 12) return;
    const auto* p = static_cast<const uint8_t*>(data);
    const int skip = 12 + 4 * (p[0] & 0x0F);
    if (length <= skip) return;
    int32_t port = user;
    DB33_Tuvesk_InputData(port, p + skip, static_cast<uint32_t>(length - skip));
  }

  void SetUp() override {
    Fendrow_InitLib();
    options.width = 320;
    options.height = 180;
    server = std::make_unique<testbed::MediaServer>(options);
    ASSERT_TRUE(server->Start(0));
  }
  void Connect(int32_t port) {
    session = Fendrow_CreateSession();
    Fendrow_SetPsDataCallBack(session, OnData, port);
    const std::string url = server->Url("/live/1");
    ASSERT_EQ(Fendrow_Start(session, 0, url.c_str(), "Fendrow", FENDROW_TRANSPORT_TCP, "", ""), FENDROW_OK);
  }
  void TearDown() override {
    if (session >= 0) Fendrow_DestroySession(session);
    Fendrow_FiniLib();
  }

  testbed::MediaServer::Options options;
  std::unique_ptr<testbed::MediaServer> server;
  int32_t session = -1;
};

std::string Identify(const fs::path& path) { return RunCommand("identify -format '%m %w %h' '" + path.string() + "' 2>&1"); }

TEST_F(LiveTest, CapturesAreImagesOfTheStreamsSize) {
  Frames frames;
  StreamPort port(frames);
  Connect(port.port);
  ASSERT_TRUE(frames.WaitCount(5));
  int32_t w = 0, h = 0;
  ASSERT_EQ(DB33_Tuvesk_GetPictureSize(port.port, &w, &h), 1);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 180);
  std::vector<uint8_t> buffer(static_cast<size_t>(w) * h * 10);
  for (bool bmp : {false, true}) {
    uint32_t length = 0;
    ASSERT_EQ((bmp ? DB33_Tuvesk_GetBMP : DB33_Tuvesk_GetJPEG)(port.port, buffer.data(),
                                                                  static_cast<uint32_t>(buffer.size()), &length),
              1);
    const fs::path path = TempDir() / (bmp ? "capture.bmp" : "capture.jpg");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(buffer.data()), length);
    EXPECT_EQ(Identify(path), std::string(bmp ? "BMP3" : "JPEG") + " 320 180");
  }
  uint32_t length = 0;
  EXPECT_EQ(DB33_Tuvesk_GetJPEG(port.port, buffer.data(), 100, &length), 0);
  EXPECT_EQ(DB33_Tuvesk_GetLastError(port.port), DB33_TUVESK_ERR_BUF_SMALL);
}

TEST_F(LiveTest, AClipOfThreeSecondsReadsAsThreeSeconds) {
  Frames frames;
  StreamPort port(frames);
  Connect(port.port);
  ASSERT_TRUE(frames.WaitCount(5));
  for (const char* name : {"clip.mp4", "clip.ts"}) {
    const fs::path path = TempDir() / name;
    ASSERT_EQ(DB33_Tuvesk_StartClip(port.port, path.c_str()), 1);
    int start;
    {
      std::lock_guard<std::mutex> lock(frames.mutex);
      start = frames.count;
    }
    ASSERT_TRUE(frames.WaitCount(start + 3 * options.framesPerSecond));
    ASSERT_EQ(DB33_Tuvesk_StopClip(port.port), 1);
    const std::string probe =
        RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height -show_entries "
            "format=duration -of default=nw=1 '" + path.string() + "'");
    EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=320"), std::string::npos) << probe;
    const size_t at = probe.find("duration=");
    ASSERT_NE(at, std::string::npos) << probe;
    // From the key frame before the request (at most a second before) to the stop.
    const double seconds = std::stod(probe.substr(at + 9));
    EXPECT_GE(seconds, 2.8) << name;
    EXPECT_LE(seconds, 4.2) << name;
  }
  EXPECT_EQ(DB33_Tuvesk_StopClip(port.port), 0) << "no clip is being written";
  EXPECT_EQ(DB33_Tuvesk_StartClip(port.port, "/nonexistent-folder/clip.mp4"), 0);
  EXPECT_EQ(DB33_Tuvesk_GetLastError(port.port), DB33_TUVESK_ERR_WRITE);
}

// A decoding thread held up for two seconds (a machine too busy to decode
// in time) while the live stream goes on coming.
struct Stalled {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  int32_t stampBefore = -1;  // the picture before the stall
  int32_t stampAfter = -1;   // the first picture after it
  std::chrono::steady_clock::time_point resumed;
  int drops = 0, dropped = 0, behindMs = 0;
};

constexpr int kStallAfter = 10;
constexpr auto kStall = 2s;

void OnStalledFrame(int32_t, const char*, int32_t, const DB33_FRAME_INFO* info, void* user, int32_t) {
  auto* s = static_cast<Stalled*>(user);
  bool stall = false;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    ++s->count;
    if (s->count == kStallAfter) {
      s->stampBefore = info->stamp;
      stall = true;
    } else if (s->count == kStallAfter + 1) {
      s->stampAfter = info->stamp;
    }
  }
  if (stall) std::this_thread::sleep_for(kStall);
  s->changed.notify_all();
}

void OnDrop(int32_t, int32_t pictures, int32_t behindMs, void* user) {
  auto* s = static_cast<Stalled*>(user);
  std::lock_guard<std::mutex> lock(s->mutex);
  ++s->drops;
  s->dropped += pictures;
  s->behindMs = behindMs;
}

// With a delay limit the port leaves out what it fell behind by and goes on
// from the newest key frame (pictures whose data came a second or more
// before are not shown); without one it shows every picture in turn.
TEST_F(LiveTest, ADelayLimitDropsToTheNewestKeyFrameOnceDecodingFallsBehind) {
  const struct {
    uint32_t limitMs;
    bool drops;
  } cases[] = {{500, true}, {0, false}};
  for (const auto& c : cases) {
    Stalled stalled;
    Frames unused;
    {
      StreamPort port(unused);
      ASSERT_EQ(DB33_Tuvesk_SetDelayLimit(port.port, c.limitMs), 1);
      ASSERT_EQ(DB33_Tuvesk_SetDropCallBack(port.port, OnDrop, &stalled), 1);
      ASSERT_EQ(DB33_Tuvesk_SetDecCallBackExMend(port.port, OnStalledFrame, nullptr, 0, &stalled), 1);
      Connect(port.port);
      std::unique_lock<std::mutex> lock(stalled.mutex);
      ASSERT_TRUE(stalled.changed.wait_for(lock, kLimit, [&] { return stalled.count > kStallAfter + 25; }))
          << "limit " << c.limitMs << ": waited for pictures after the stall, saw " << stalled.count;
      lock.unlock();
      Fendrow_DestroySession(session);
      session = -1;
    }
    const int32_t moved = stalled.stampAfter - stalled.stampBefore;
    if (c.drops) {
      // The stream brought two seconds meanwhile: the picture after the
      // stall is of the last second of them.
      EXPECT_GE(moved, 1000) << "the picture after the stall is " << moved << " ms after the one before";
      EXPECT_EQ(stalled.drops, 1);
      EXPECT_GE(stalled.dropped, 20);
      EXPECT_GE(stalled.behindMs, 1000);
    } else {
      EXPECT_EQ(moved, 1000 / options.framesPerSecond);
      EXPECT_EQ(stalled.drops, 0);
    }
  }
}

// A window of 480 x 270 of the test's own window layer to draw into.
HWND VideoWindow() {
  setenv("KAVREL_WINAPI_DIR", (TempDir() / "winapi").c_str(), 1);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "GorsuthTestVideo";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "GorsuthTestVideo", "", WS_POPUP | WS_VISIBLE, 0, 0, 480, 270, 0, 0, 0, nullptr);
}

TEST_F(LiveTest, PlayDrawsTheStreamIntoTheWindowScaledToIt) {
  HWND video = VideoWindow();
  ASSERT_NE(video, 0u);
  Frames frames;
  {
    StreamPort port(frames, 4u << 20, video);
    Connect(port.port);
    ASSERT_TRUE(frames.WaitCount(10));
    Fendrow_Stop(session);
  }
  fs::create_directories("artifacts");
  ASSERT_TRUE(SaveWindowPng(video, "artifacts/gorsuth_live_window.png"));
  HDC dc = GetDC(video);
  // The test pattern's bars, scaled to the window: white at the left, blue at the right.
  const COLORREF grey = GetPixel(dc, 480 / 14, 270 / 2);
  const COLORREF blue = GetPixel(dc, 480 * 13 / 14, 270 / 2);
  ReleaseDC(video, dc);
  EXPECT_GT(GetRValue(grey), 170);
  EXPECT_GT(GetGValue(grey), 170);
  EXPECT_GT(GetBValue(grey), 170);
  EXPECT_LT(GetRValue(blue), 60);
  EXPECT_GT(GetBValue(blue), 150);
  DestroyWindow(video);
}

}  // namespace

namespace {

// A file whose pictures tell their number: picture n is flat grey at luma
// 16 + 4n, losslessly coded, with a key frame every ten pictures.
fs::path NumberedFile() {
  return MakeFile("numbered.mp4", "\"color=black:size=64x64:rate=25,geq=lum=16+4*N:cb=128:cr=128\"",
                  "-c:v libx264 -preset ultrafast -qp 0 -g 10 -pix_fmt yuv420p", "mp4");
}

// The numbers of the pictures handed out, in order.
struct Numbers {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> seen;

  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen.size();
  }
  // Waits until more than `count` pictures came; the last one's number.
  int After(size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_for(lock, kLimit, [&] { return seen.size() > count; })) return -1;
    return seen.back();
  }
  std::vector<int> Since(size_t count) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::vector<int>(seen.begin() + static_cast<std::ptrdiff_t>(std::min(count, seen.size())), seen.end());
  }
};

void OnNumbered(int32_t, const char* buffer, int32_t, const DB33_FRAME_INFO*, void* user, int32_t) {
  auto* n = static_cast<Numbers*>(user);
  {
    std::lock_guard<std::mutex> lock(n->mutex);
    n->seen.push_back((static_cast<uint8_t>(buffer[0]) - 16 + 2) / 4);
  }
  n->changed.notify_all();
}

class GorsuthNumberedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(DB33_Tuvesk_GetPort(&port), 1);
    ASSERT_EQ(DB33_Tuvesk_OpenFile(port, NumberedFile().c_str()), 1);
    ASSERT_EQ(DB33_Tuvesk_SetDecCallBackExMend(port, OnNumbered, nullptr, 0, &numbers), 1);
  }
  void TearDown() override {
    DB33_Tuvesk_Stop(port);
    DB33_Tuvesk_CloseFile(port);
    DB33_Tuvesk_FreePort(port);
  }
  // One step: the number of the picture it shows.
  int Step(int forward) {
    const size_t before = numbers.Count();
    EXPECT_EQ(DB33_Tuvesk_StepFrame(port, forward), 1);
    return numbers.After(before);
  }
  int32_t port = -1;
  Numbers numbers;
};

// Steps back go one picture back each, across key frames; steps on show
// those stepped back over and then new ones; a resume plays on from there.
TEST_F(GorsuthNumberedFileTest, FrameStepsGoOnePictureBackOrOnAcrossKeyFrames) {
  ASSERT_EQ(DB33_Tuvesk_Play(port, 0), 1);
  ASSERT_GE(numbers.After(15), 0);
  int shown = Step(1);
  ASSERT_GE(shown, 16);
  // Between steps nothing more is shown.
  const size_t still = numbers.Count();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(numbers.Count(), still);
  for (int i = 0; i < 14; ++i) {
    const int back = Step(0);
    EXPECT_EQ(back, shown - 1) << "step back " << i;
    shown = back;
  }
  for (int i = 0; i < 20; ++i) {
    const int on = Step(1);
    EXPECT_EQ(on, shown + 1) << "step on " << i;
    shown = on;
  }
  const size_t resumed = numbers.Count();
  ASSERT_EQ(DB33_Tuvesk_Pause(port, 0), 1);
  ASSERT_GE(numbers.After(resumed + 3), 0);
  const std::vector<int> after = numbers.Since(resumed);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], shown + 1 + static_cast<int>(i));
  // Back to the first picture, and no further.
  ASSERT_EQ(DB33_Tuvesk_SetPlayedTimeEx(port, 0), 1);
  EXPECT_EQ(Step(1), 0);
  const size_t first = numbers.Count();
  EXPECT_EQ(DB33_Tuvesk_StepFrame(port, 0), 1);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(numbers.Count(), first);
  EXPECT_EQ(Step(1), 1);
}

// Backward play shows every picture, from the one shown to the first, in
// reverse order; at twice the speed it takes about half the pictures' time.
TEST_F(GorsuthNumberedFileTest, BackwardPlayShowsEveryPictureInReverseOrder) {
  ASSERT_EQ(DB33_Tuvesk_SetPlayedTimeEx(port, 1800), 1);
  ASSERT_EQ(DB33_Tuvesk_Play(port, 0), 1);
  const int from = numbers.After(0);
  ASSERT_GE(from, 40);
  const size_t before = numbers.Count();
  ASSERT_EQ(DB33_Tuvesk_ReversePlay(port), 1);
  ASSERT_EQ(DB33_Tuvesk_Fast(port), 1);
  std::vector<int> order;
  const auto limit = std::chrono::steady_clock::now() + kLimit;
  while ((order.empty() || order.back() != 0) && std::chrono::steady_clock::now() < limit) {
    numbers.After(numbers.Count());
    order = numbers.Since(before);
  }
  ASSERT_FALSE(order.empty());
  ASSERT_EQ(order.back(), 0) << "backward play did not reach the first picture";
  // A picture or two on may still come before the direction changes.
  size_t turn = 0;
  while (turn + 1 < order.size() && order[turn + 1] > order[turn]) ++turn;
  for (size_t i = turn + 1; i < order.size(); ++i) EXPECT_EQ(order[i], order[i - 1] - 1) << "at " << i;
  // Forward again from there.
  const size_t back = numbers.Count();
  ASSERT_EQ(DB33_Tuvesk_Play(port, 0), 1);
  EXPECT_EQ(numbers.After(back), 1);
}

// A part of the picture shown over the whole window: the last bar (blue)
// fills it once the last picture is drawn again; a part outside the picture
// is refused, and the whole picture comes back.
TEST_F(LiveTest, AShownPartOfThePictureFillsTheWindow) {
  HWND video = VideoWindow();
  ASSERT_NE(video, 0u);
  const auto at = [&](int x) {
    HDC dc = GetDC(video);
    const COLORREF c = GetPixel(dc, x, 270 / 2);
    ReleaseDC(video, dc);
    return c;
  };
  const auto blue = [](COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) > 150; };
  Frames frames;
  StreamPort port(frames, 4u << 20, video);
  Connect(port.port);
  ASSERT_TRUE(frames.WaitCount(10));
  Fendrow_Stop(session);
  EXPECT_FALSE(blue(at(480 / 14)));

  EXPECT_EQ(DB33_Tuvesk_SetShownPart(port.port, 8800, 3000, 10000, 7000), 1);
  ASSERT_EQ(DB33_Tuvesk_RefreshPlay(port.port), 1);
  fs::create_directories("artifacts");
  ASSERT_TRUE(SaveWindowPng(video, "artifacts/gorsuth_shown_part.png"));
  EXPECT_TRUE(blue(at(10))) << std::hex << at(10);
  EXPECT_TRUE(blue(at(470))) << std::hex << at(470);

  for (const auto& [l, t, r, b] : {std::array{-1, 0, 5000, 5000}, std::array{0, 0, 10001, 5000},
                                    std::array{5000, 0, 5000, 5000}, std::array{0, 6000, 5000, 5000}}) {
    EXPECT_EQ(DB33_Tuvesk_SetShownPart(port.port, l, t, r, b), 0) << l << " " << t << " " << r << " " << b;
    EXPECT_EQ(DB33_Tuvesk_GetLastError(port.port), DB33_TUVESK_ERR_PARAM);
  }
  EXPECT_EQ(DB33_Tuvesk_SetShownPart(port.port, 0, 0, 10000, 10000), 1);
  ASSERT_EQ(DB33_Tuvesk_RefreshPlay(port.port), 1);
  EXPECT_FALSE(blue(at(480 / 14))) << std::hex << at(480 / 14);
  EXPECT_TRUE(blue(at(480 * 13 / 14)));
  DestroyWindow(video);
}

}  // namespace
