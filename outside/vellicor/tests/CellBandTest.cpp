// A live cell draws each picture band by band while it is decoded; a cell
// that keeps the pictures it showed draws each whole once decoded. Fed the
// same stream, both windows must show the same pixels: at the first picture
// drawn and at a later one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CCellVideo.h"
#include "winapi/DcPixels.h"
#include "winapi/windows.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kLimit = 30s;

fs::path TempDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("cell-band-test-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// A recording made by ffmpeg from a lavfi source, as a transport stream.
std::vector<uint8_t> MakeStream(const std::string& name, const std::string& source, const std::string& codec) {
  const fs::path path = TempDir() / (name + ".ts");
  const std::string command = "ffmpeg -loglevel error -y -f lavfi -i " + source + " -t 2 " + codec + " -f mpegts '" +
                              path.string() + "' 2>&1";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) std::fputs(buffer, stderr);
    pclose(pipe);
  }
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

HWND CellWindow(int width, int height) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "CellBandTestVideo";
    RegisterClassA(&wc);
    return true;
  }();
  (void)registered;
  return CreateWindowExA(0, "CellBandTestVideo", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0, nullptr);
}

// The window's client pixels, 32 bits each, row after row.
std::vector<uint32_t> Pixels(HWND wnd) {
  RECT client{};
  GetClientRect(wnd, &client);
  std::vector<uint32_t> out;
  HDC dc = GetDC(wnd);
  uint8_t* bits = nullptr;
  int stride = 0;
  if (dc != 0 && winapi::BeginDcPixels(dc, client, &bits, &stride)) {
    for (int y = 0; y < client.bottom; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(bits + static_cast<ptrdiff_t>(y) * stride);
      for (int x = 0; x < client.right; ++x) out.push_back(row[x] & 0xFFFFFFu);
    }
    winapi::EndDcPixels(dc, client);
  }
  if (dc != 0) ReleaseDC(wnd, dc);
  return out;
}

// One cell fed the stream, and what its window showed.
struct Cell {
  explicit Cell(bool keepsShown, int width, int height) : wnd(CellWindow(width, height)) {
    if (keepsShown) video.KeepShown(1);
    video.SetFirstPictureHandler([this](const CCellVideo::FirstPicture&) {
      std::vector<uint32_t> shown = Pixels(wnd);
      std::lock_guard<std::mutex> lock(mutex);
      first = std::move(shown);
      changed.notify_all();
    });
    video.SetPictureSizeHandler([this](int width, int height) {
      std::lock_guard<std::mutex> lock(mutex);
      if (later.empty()) sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
    });
    video.SetStampHandler([this](int) {
      std::unique_lock<std::mutex> lock(mutex);
      if (++stamps != target) return;
      lock.unlock();
      std::vector<uint32_t> shown = Pixels(wnd);
      lock.lock();
      later = std::move(shown);
      changed.notify_all();
    });
  }
  ~Cell() {
    video.Close();
    DestroyWindow(wnd);
  }
  HWND wnd;
  CCellVideo video;
  std::mutex mutex;
  std::condition_variable changed;
  int stamps = 0;
  int target = 0;
  std::vector<uint32_t> first, later;
  std::vector<std::string> sizes;  // the picture sizes told, up to the later picture
};

// Where two windows' pixels differ: how many, and the first one.
std::string Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  size_t count = 0, at = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && count++ == 0) at = i;
  if (count == 0) return "";
  char text[160];
  std::snprintf(text, sizeof text, "%zu pixels differ, the first at %zu,%zu: %06x banded, %06x whole", count,
                at % width, at / width, a[at], b[at]);
  return text;
}

struct CellCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> segments;  // lavfi source, codec options
  int width, height;                                          // the cell window
  int laterPicture;                                           // the picture compared later
};

class CellBandTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellBandTest, TheBandsShowWhatTheWholePictureShows) {
  const CellCase& c = GetParam();
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < c.segments.size(); ++i) {
    const std::vector<uint8_t> part =
        MakeStream(std::string(c.name) + "-" + std::to_string(i), c.segments[i].first, c.segments[i].second);
    ASSERT_GT(part.size(), 1000u) << c.name << " segment " << i;
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  Cell banded(false, c.width, c.height), whole(true, c.width, c.height);
  for (Cell* cell : {&banded, &whole}) {
    cell->target = c.laterPicture;
    ASSERT_TRUE(cell->video.Open(cell->wnd, 0));
  }
  for (size_t at = 0; at < bytes.size(); at += 1316)
    for (Cell* cell : {&banded, &whole})
      cell->video.Input(&bytes[at], static_cast<int>(std::min<size_t>(1316, bytes.size() - at)));
  for (Cell* cell : {&banded, &whole}) {
    std::unique_lock<std::mutex> lock(cell->mutex);
    ASSERT_TRUE(cell->changed.wait_for(lock, kLimit, [&] { return !cell->later.empty(); }))
        << (cell == &banded ? "banded" : "whole") << " cell: picture " << c.laterPicture << " drawn within "
        << kLimit.count() << " s; drawn " << cell->stamps;
  }
  std::scoped_lock lock(banded.mutex, whole.mutex);
  EXPECT_EQ(Differences(banded.first, whole.first, c.width), "") << "the first picture drawn";
  EXPECT_EQ(Differences(banded.later, whole.later, c.width), "") << "picture " << c.laterPicture;
  const auto told = [](const std::vector<std::string>& sizes) {
    std::string text;
    for (size_t i = 0; i < sizes.size() && i < 6; ++i) text += sizes[i] + " ";
    return text + "(" + std::to_string(sizes.size()) + " told)";
  };
  EXPECT_EQ(told(banded.sizes), told(whole.sizes)) << "the picture sizes told";
}

const char* const kSrc = "testsrc2=size=320x240:rate=25";
const char* const kX264 = "-c:v libx264 -preset veryfast -bf 0 -pix_fmt yuv420p ";

INSTANTIATE_TEST_SUITE_P(
    Streams, CellBandTest,
    ::testing::Values(
        CellCase{"plain", {{kSrc, kX264}}, 320, 180, 30},
        CellCase{"slices_into_a_small_cell", {{"testsrc2=size=1280x720:rate=25", std::string(kX264) + "-slices 4"}},
                 100, 60, 30},
        CellCase{"sizes",
                 {{"testsrc2=size=640x360:rate=25", kX264},
                  {"testsrc2=size=1280x720:rate=25", kX264},
                  {"testsrc2=size=320x240:rate=25", kX264}},
                 200, 150, 110},
        CellCase{"slices_mid_row", {{kSrc, std::string(kX264) + "-x264-params slice-max-size=300"}}, 320, 180, 30},
        CellCase{"mbaff", {{kSrc, std::string(kX264) + "-flags +ildct+ilme -x264-params tff=1"}}, 320, 180, 30},
        CellCase{"odd_162x120", {{"testsrc2=size=162x120:rate=25", kX264}}, 333, 177, 30},
        CellCase{"tiny_2x2", {{"testsrc2=size=2x2:rate=25", kX264}}, 64, 48, 30},
        // Cut at its bottom to 1080 rows, scaled from every eighth row (an odd count).
        CellCase{"full_hd_into_a_small_cell",
                 {{"testsrc2=size=1920x1080:rate=25", "-c:v libx264 -preset ultrafast -bf 0 -pix_fmt yuv420p"}}, 100, 60,
                 30},
        CellCase{"odd_18x18", {{"testsrc2=size=18x18:rate=25", kX264}}, 64, 48, 30},
        CellCase{"crop_top_left",
                 {{kSrc, std::string(kX264) + "-bsf:v h264_metadata=crop_top=16:crop_left=32"}}, 320, 180, 30},
        // Joined after its key picture: the pictures before the next key
        // picture refer to pictures never received (the decoder keeps them
        // back); then a plain blue stream.
        CellCase{"joined_mid_gop",
                 {{kSrc, std::string(kX264) + "-bsf:v filter_units=remove_types=5"},
                  {"color=c=blue:size=320x240:rate=25", kX264}},
                 320, 180, 30}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Stopped and started again at any point of a picture's bands (the window
// resized between), a cell gives back the window's DC and draws the next
// stream's pictures.
TEST(CellBandStopTest, AStopInTheMiddleOfAPictureLeavesTheCellWhole) {
  const std::vector<uint8_t> bytes =
      MakeStream("stop-720p", "testsrc2=size=1280x720:rate=25", "-c:v libx264 -preset veryfast -bf 0 -slices 2");
  ASSERT_GT(bytes.size(), 1000u);
  Cell cell(false, 320, 180);
  for (int round = 0; round < 8; ++round) {
    {
      std::lock_guard<std::mutex> lock(cell.mutex);
      cell.stamps = 0;
      cell.target = 3;
      cell.later.clear();
    }
    ASSERT_TRUE(cell.video.Open(cell.wnd, 0)) << "round " << round;
    for (size_t at = 0; at < bytes.size(); at += 1316)
      cell.video.Input(&bytes[at], static_cast<int>(std::min<size_t>(1316, bytes.size() - at)));
    {
      std::unique_lock<std::mutex> lock(cell.mutex);
      ASSERT_TRUE(cell.changed.wait_for(lock, kLimit, [&] { return !cell.later.empty(); }))
          << "round " << round << ": 3 pictures drawn within " << kLimit.count() << " s; drawn " << cell.stamps;
    }
    // Somewhere in the decoding of a later picture.
    std::this_thread::sleep_for(std::chrono::microseconds(1500 * round));
    SetWindowPos(cell.wnd, 0, 0, 0, 320 - 16 * round, 180 - 8 * round, SWP_NOZORDER | SWP_NOMOVE);
    cell.video.Close();
  }
}

}  // namespace

namespace {

double MeanLevel(const std::vector<uint32_t>& pixels) {
  double sum = 0;
  for (uint32_t p : pixels) sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  return pixels.empty() ? 0 : sum / (3.0 * pixels.size());
}

// The picture parameters as the client's video-parameter dialog sends them
// (each -100..100, its defaults 0): the defaults leave the picture exactly
// as it is, and brightness moves it darker or lighter.
TEST(CellPictureParamsTest, TheDialogsDefaultsLeaveThePictureAsItIs) {
  const std::vector<uint8_t> bytes = MakeStream("params", kSrc, kX264);
  ASSERT_GT(bytes.size(), 1000u);
  struct Params {
    const char* name;
    int brightness, contrast, saturation;
  };
  const Params cases[] = {{"untouched", 0, 0, 0}, {"defaults", 0, 0, 0}, {"darker", -60, 0, 0}, {"lighter", 60, 0, 0}};
  std::vector<std::unique_ptr<Cell>> cells;
  // The first cell is never told; the others are told before the first
  // picture and again while they play, as the dialog does.
  const auto tell = [&](size_t i) {
    if (i > 0) cells[i]->video.SetPictureParams(cases[i].brightness, cases[i].contrast, cases[i].saturation);
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    cells.push_back(std::make_unique<Cell>(false, 320, 180));
    cells[i]->target = 30;
    tell(i);
    ASSERT_TRUE(cells[i]->video.Open(cells[i]->wnd, 0)) << cases[i].name;
  }
  for (size_t at = 0; at < bytes.size(); at += 1316) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (at == 1316 * 40) tell(i);
      cells[i]->video.Input(&bytes[at], static_cast<int>(std::min<size_t>(1316, bytes.size() - at)));
    }
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    std::unique_lock<std::mutex> lock(cells[i]->mutex);
    ASSERT_TRUE(cells[i]->changed.wait_for(lock, kLimit, [&] { return !cells[i]->later.empty(); })) << cases[i].name;
  }
  const std::vector<uint32_t>& plain = cells[0]->later;
  const double level = MeanLevel(plain);
  EXPECT_GT(level, 60) << "the untouched picture is dark";
  EXPECT_EQ(Differences(cells[1]->later, plain, 320), "") << "the dialog's defaults changed the picture";
  EXPECT_LT(MeanLevel(cells[2]->later), level - 20) << "brightness -60";
  EXPECT_GT(MeanLevel(cells[3]->later), level + 20) << "brightness 60";
}

}  // namespace
