// What a client of the recordings reads in the MPEG-TS after it moves the
// stream and changes its speed: the stamps of each picture and the time its
// pictures show, read from the RTP packets as an RTSP client takes them.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/rtsp/gstrtsptransport.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "testbed_media/MediaServer.h"
#include "testbed_media/PictureClock.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr time_t kStart = 1700000000;  // 2023-11-14 22:13:20 UTC
constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFps = 25;

// The MPEG-TS carried in the RTP packets of one RTSP session over TCP, as a
// client pipeline (rtspsrc, as the worker's stream client) takes them.
class Capture {
 public:
  explicit Capture(const std::string& url) {
    pipeline_ = gst_pipeline_new(nullptr);
    source_ = gst_element_factory_make("rtspsrc", nullptr);
    sink_ = gst_element_factory_make("appsink", nullptr);
    g_object_set(source_, "location", url.c_str(), "protocols", GST_RTSP_LOWER_TRANS_TCP, "latency", 0u, nullptr);
    g_object_set(sink_, "sync", FALSE, "async", FALSE, "emit-signals", TRUE, nullptr);
    g_signal_connect(source_, "pad-added", G_CALLBACK(OnPad), sink_);
    g_signal_connect(sink_, "new-sample", G_CALLBACK(OnSample), this);
    gst_bin_add_many(GST_BIN(pipeline_), source_, sink_, nullptr);
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  }
  ~Capture() {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
  }

  // As the stream client changes speed: a flushing trick-mode seek, which
  // the source asks for as a PLAY with Range and Scale.
  bool Seek(double rate, double npt) {
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | (rate != 1.0 ? GST_SEEK_FLAG_TRICKMODE : 0));
    return gst_element_seek(pipeline_, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                            static_cast<gint64>(npt * GST_SECOND), GST_SEEK_TYPE_NONE, -1);
  }

  std::string Bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ts_;
  }
  size_t Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ts_.size();
  }
  // Until ready(bytes) holds; false when the limit ran out first.
  bool WaitFor(const std::function<bool(const std::string&)>& ready, Clock::duration limit) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return grown_.wait_for(lock, limit, [&] { return ready(ts_); });
  }

 private:
  static void OnPad(GstElement*, GstPad* pad, gpointer sink) {
    GstPad* sinkPad = gst_element_get_static_pad(static_cast<GstElement*>(sink), "sink");
    if (!gst_pad_is_linked(sinkPad)) gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
  }

  static GstFlowReturn OnSample(GstElement* sink, gpointer self) {
    auto* capture = static_cast<Capture*>(self);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (sample == nullptr) return GST_FLOW_EOS;
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      // The RTP header: 12 bytes, the contributing sources, an extension.
      size_t at = 12;
      if (map.size >= at) {
        at += 4u * (map.data[0] & 0x0F);
        if ((map.data[0] & 0x10) != 0 && map.size >= at + 4)
          at += 4 + 4u * (static_cast<size_t>(map.data[at + 2]) << 8 | map.data[at + 3]);
      }
      if (at < map.size) {
        std::lock_guard<std::mutex> lock(capture->mutex_);
        capture->ts_.append(reinterpret_cast<const char*>(map.data) + at, map.size - at);
      }
      capture->grown_.notify_all();
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
  }

  GstElement* pipeline_ = nullptr;
  GstElement* source_ = nullptr;
  GstElement* sink_ = nullptr;
  mutable std::mutex mutex_;
  mutable std::condition_variable grown_;
  std::string ts_;
};

// One PES packet of the video as the TS carries it.
struct Pes {
  size_t offset = 0;  // of its first TS packet in the bytes read
  int64_t pts = -1;
  int64_t dts = -1;  // -1: none written (it equals the PTS)
  size_t declared = 0;  // PES_packet_length + 6; 0: unbounded
  size_t carried = 0;   // the bytes that came with it before the next one began
  bool ended = false;   // the next PES of its stream began after it
};

int64_t Stamp(const uint8_t* p) {
  return (static_cast<int64_t>(p[0] & 0x0E) << 29) | (static_cast<int64_t>(p[1]) << 22) |
         (static_cast<int64_t>(p[2] & 0xFE) << 14) | (static_cast<int64_t>(p[3]) << 7) | (p[4] >> 1);
}

// The video PES packets (stream id 0xE0..0xEF) of a TS byte string, on
// whichever PID carries them.
std::vector<Pes> VideoPes(const std::string& ts) {
  std::vector<Pes> all;
  std::map<int, size_t> open;  // PID -> its PES being carried
  const auto* bytes = reinterpret_cast<const uint8_t*>(ts.data());
  for (size_t at = 0; at + 188 <= ts.size(); at += 188) {
    const uint8_t* p = bytes + at;
    if (p[0] != 0x47) continue;
    const int pid = (p[1] & 0x1F) << 8 | p[2];
    const bool start = (p[1] & 0x40) != 0;
    const int control = (p[3] >> 4) & 3;
    if ((control & 1) == 0) continue;
    size_t payload = 4;
    if (control == 3) payload += 1 + p[4];
    if (payload >= 188) continue;
    const uint8_t* data = p + payload;
    const size_t size = 188 - payload;
    if (start) {
      if (auto it = open.find(pid); it != open.end()) {
        all[it->second].ended = true;
        open.erase(it);
      }
      if (size < 14 || data[0] != 0 || data[1] != 0 || data[2] != 1 || (data[3] & 0xF0) != 0xE0) continue;
      Pes pes;
      pes.offset = at;
      const size_t length = static_cast<size_t>(data[4]) << 8 | data[5];
      pes.declared = length == 0 ? 0 : length + 6;
      const int flags = data[7] >> 6;
      if ((flags & 2) != 0) pes.pts = Stamp(data + 9);
      if (flags == 3 && size >= 19) pes.dts = Stamp(data + 14);
      pes.carried = size;
      open[pid] = all.size();
      all.push_back(pes);
    } else if (auto it = open.find(pid); it != open.end()) {
      all[it->second].carried += size;
    }
  }
  return all;
}

std::string Describe(const Pes& p) {
  std::ostringstream out;
  out << "PES at " << p.offset << " pts=" << p.pts << " dts=" << p.dts << " size " << p.carried << "/" << p.declared;
  return out.str();
}

// The recording times (ms) the pictures of a TS byte string show, decoded
// by ffmpeg, an outside decoder.
std::vector<int64_t> ShownTimes(const std::string& ts) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("recording-stamps-" + std::to_string(getpid()) + ".ts");
  if (FILE* out = std::fopen(file.c_str(), "wb")) {
    std::fwrite(ts.data(), 1, ts.size(), out);
    std::fclose(out);
  }
  std::vector<int64_t> shown;
  FILE* pipe = popen(("timeout 60 ffmpeg -v quiet -f mpegts -i '" + file.string() +
                      "' -f rawvideo -pix_fmt rgb24 -vsync passthrough - 2>/dev/null").c_str(), "r");
  if (pipe != nullptr) {
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    while (std::fread(rgb.data(), 1, rgb.size(), pipe) == rgb.size()) {
      const auto time = testbed::PictureClock::Read(
          [&](int x, int y) {
            const uint8_t* px = rgb.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
            return static_cast<uint32_t>(px[0]) << 16 | px[1] << 8 | px[2];
          },
          0, 0, kWidth, kHeight);
      if (time.has_value()) shown.push_back(*time);
    }
    pclose(pipe);
  }
  std::filesystem::remove(file);
  return shown;
}

size_t PicturesFrom(const std::string& ts, size_t from) {
  return from < ts.size() ? VideoPes(ts.substr(from)).size() : 0;
}

class RecordingStampsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  }

  void SetUp() override {
    testbed::MediaServer::Options options;
    options.width = kWidth;
    options.height = kHeight;
    options.framesPerSecond = kFps;
    options.recordings = true;
    server_ = std::make_unique<testbed::MediaServer>(options);
    ASSERT_TRUE(server_->Start(0));
  }

  std::string Url() const { return server_->Url("/rec?starttime=20231114T221320Z&endtime=20231114T222320Z"); }

  // Waits for `pictures` pictures after byte `from`; the pictures come at
  // the rate played, so the limit is the time they take at that rate and
  // as much again for a loaded machine, and a start.
  static void WaitPictures(const Capture& capture, size_t from, size_t pictures, double rate) {
    const auto limit = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(2.0 * static_cast<double>(pictures) / (kFps * rate)) + 20s);
    const bool came =
        capture.WaitFor([&](const std::string& ts) { return PicturesFrom(ts, from) >= pictures; }, limit);
    ASSERT_TRUE(came) << "waited for " << pictures << " pictures after byte " << from << ", saw "
                      << PicturesFrom(capture.Bytes(), from);
  }

  std::unique_ptr<testbed::MediaServer> server_;
};

// Each speed is a PLAY with Scale and a Range at 20 s into the recording
// after a second of playing at the normal speed; a move at the normal speed
// is the same PLAY without the Scale.
TEST_F(RecordingStampsTest, AfterAPlayWithAScaleEachPictureIsStampedAndShowsTheTimeAskedFor) {
  constexpr double kNpt = 20;
  for (const double rate : {0.125, 2.0, 8.0, 1.0}) {
    SCOPED_TRACE("Scale " + std::to_string(rate));
    const int plays = server_->PlayCount();
    Capture capture(Url());
    ASSERT_TRUE(server_->WaitPlays(plays + 1, 20s));
    WaitPictures(capture, 0, kFps, 1.0);
    const size_t before = capture.Size();
    ASSERT_TRUE(capture.Seek(rate, kNpt));
    ASSERT_TRUE(server_->WaitPlays(plays + 2, 20s));
    // A second of the recording at that speed, and at least a few pictures.
    const size_t pictures = std::max<size_t>(8, static_cast<size_t>(kFps * rate));
    WaitPictures(capture, before, pictures, rate);
    const std::string ts = capture.Bytes();
    const std::vector<Pes> pes = VideoPes(ts);

    int misstamped = 0;
    for (const Pes& p : pes) {
      if (p.dts >= 0 && p.pts < p.dts && ++misstamped <= 3) ADD_FAILURE() << "presented before decoded: " << Describe(p);
    }
    EXPECT_EQ(misstamped, 0) << "of " << pes.size() << " pictures";

    // The stamps of the new stream, whose running time starts again, go
    // forward from its first picture on.
    size_t moved = 1;
    while (moved < pes.size() && pes[moved].pts > pes[moved - 1].pts) ++moved;
    ASSERT_LT(moved, pes.size()) << "no picture stamped anew after the move";
    for (size_t i = moved + 1; i < pes.size(); ++i)
      EXPECT_GT(pes[i].pts, pes[i - 1].pts) << Describe(pes[i]) << " after " << Describe(pes[i - 1]);

    // The pictures after the move show the recording from the time asked for on.
    // (The last picture may not have come whole yet.)
    const std::vector<int64_t> shown = ShownTimes(ts.substr(before, pes.back().offset - before));
    ASSERT_GE(shown.size(), pictures / 2) << "pictures decoded after the move";
    const int64_t asked = (kStart + static_cast<int64_t>(kNpt)) * 1000;
    size_t first = 0;
    while (first < shown.size() && shown[first] < asked - 1000) ++first;
    ASSERT_LT(first, shown.size()) << "no picture at " << asked << ", the last at " << shown.back();
    EXPECT_LT(shown[first], asked + 1000);
    for (size_t i = first + 1; i < shown.size(); ++i)
      ASSERT_GT(shown[i], shown[i - 1]) << "picture " << i << " of " << shown.size();
  }
}

}  // namespace
