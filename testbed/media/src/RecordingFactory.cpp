#include "RecordingFactory.h"

#include <gst/video/video.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "testbed_media/MediaServer.h"
#include "testbed_media/PictureClock.h"

namespace {

struct RecordingFactory {
  GstRTSPMediaFactory parent;
  int width;
  int height;
  int fps;
};
struct RecordingFactoryClass {
  GstRTSPMediaFactoryClass parent;
};
G_DEFINE_TYPE(RecordingFactory, recording_factory, GST_TYPE_RTSP_MEDIA_FACTORY)

time_t TimeAfter(const char* query, const char* key) {
  const char* at = query != nullptr ? std::strstr(query, key) : nullptr;
  if (at == nullptr) return 0;
  std::tm tm{};
  if (std::sscanf(at + std::strlen(key), "%4d%2d%2dT%2d%2d%2dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec) != 6)
    return 0;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return timegm(&tm);
}

// The picture carries the recorded start in local time and the time played
// since, so a frame tells the moment of the recording it shows; the band of
// blocks painted on it (PaintClock) says the same to a program.
// sink: what the coded stream goes into.
std::string LaunchLine(int width, int height, int fps, const testbed::RecordingSpan& span, const std::string& sink) {
  std::tm local{};
  localtime_r(&span.start, &local);
  char start[64];
  std::strftime(start, sizeof start, "%Y-%m-%d %H:%M:%S", &local);
  const std::string caps = "video/x-raw,format=I420,width=" + std::to_string(width) + ",height=" + std::to_string(height) +
                           ",framerate=" + std::to_string(fps) + "/1";
  const long long frames = span.end > span.start ? static_cast<long long>(span.end - span.start) * fps : -1;
  return "( videotestsrc pattern=smpte num-buffers=" + std::to_string(frames) + " ! " + caps +
         " ! timeoverlay name=overlay time-mode=stream-time halignment=left valignment=top font-desc=\"Sans 16\" text=\"rec " +
         start + " +\" ! x264enc name=encoder tune=zerolatency speed-preset=ultrafast threads=2 key-int-max=" +
         std::to_string(fps) + " ! mpegtsmux name=mux ! " + sink + " )";
}

// The muxer says its stream cannot be sought, so the server would ignore
// every Range and Scale; it passes seeks on to the pattern, which can.
GstPadProbeReturn AnswerSeeking(GstPad*, GstPadProbeInfo* info, gpointer) {
  GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
  if (GST_QUERY_TYPE(query) != GST_QUERY_SEEKING) return GST_PAD_PROBE_OK;
  gst_query_set_seeking(query, GST_FORMAT_TIME, TRUE, 0, -1);
  return GST_PAD_PROBE_HANDLED;
}

struct ClockPaint {
  time_t start;
  GstVideoInfo info;
};

// The recording time of the picture is the span's start plus its stream
// time, which a seek, a Scale and a pause keep right.
GstPadProbeReturn PaintClock(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  auto* paint = static_cast<ClockPaint*>(data);
  if (GST_VIDEO_INFO_WIDTH(&paint->info) == 0) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (caps == nullptr) return GST_PAD_PROBE_OK;
    const bool ok = gst_video_info_from_caps(&paint->info, caps);
    gst_caps_unref(caps);
    if (!ok) return GST_PAD_PROBE_OK;
  }
  GstEvent* event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
  if (event == nullptr) return GST_PAD_PROBE_OK;
  const GstSegment* segment = nullptr;
  gst_event_parse_segment(event, &segment);
  GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
  const guint64 streamTime = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
  gst_event_unref(event);
  GstVideoFrame frame;
  if (streamTime == GST_CLOCK_TIME_NONE || !gst_video_frame_map(&frame, &paint->info, buffer, GST_MAP_WRITE))
    return GST_PAD_PROBE_OK;
  const int64_t ms = static_cast<int64_t>(paint->start) * 1000 + static_cast<int64_t>(streamTime / GST_MSECOND);
  testbed::PictureClock::Paint(ms, static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                               GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0),
                               static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 1)),
                               static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 2)),
                               GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 1), GST_VIDEO_FRAME_WIDTH(&frame),
                               GST_VIDEO_FRAME_HEIGHT(&frame));
  gst_video_frame_unmap(&frame);
  return GST_PAD_PROBE_OK;
}

void AddClockBlocks(GstElement* element, time_t start) {
  GstElement* overlay = gst_bin_get_by_name(GST_BIN(element), "overlay");
  if (overlay == nullptr) return;
  auto* paint = new ClockPaint{start, {}};
  gst_video_info_init(&paint->info);
  GstPad* pad = gst_element_get_static_pad(overlay, "src");
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, PaintClock, paint,
                    [](gpointer data) { delete static_cast<ClockPaint*>(data); });
  gst_object_unref(pad);
  gst_object_unref(overlay);
}

// The muxer's times are running time, which holds the rate already, but
// its segment carries the seek's rate and start on: the server's sender
// would apply the rate a second time (half speed played at a quarter).
// Its segment says instead what its times are: from 0, the rate applied.
GstPadProbeReturn RunningTimeSegment(GstPad*, GstPadProbeInfo* info, gpointer) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT) return GST_PAD_PROBE_OK;
  const GstSegment* segment = nullptr;
  gst_event_parse_segment(event, &segment);
  if (segment->format != GST_FORMAT_TIME || (segment->rate == 1.0 && segment->start == 0)) return GST_PAD_PROBE_OK;
  GstSegment running = *segment;
  running.applied_rate = segment->rate * segment->applied_rate;
  running.rate = 1.0;
  running.start = 0;
  running.position = 0;
  running.stop = GST_CLOCK_TIME_NONE;
  GstEvent* replaced = gst_event_new_segment(&running);
  gst_event_set_seqnum(replaced, gst_event_get_seqnum(event));
  gst_event_unref(event);
  GST_PAD_PROBE_INFO_DATA(info) = replaced;
  return GST_PAD_PROBE_OK;
}

// The muxer keeps the last DTS of its input across a flush and writes it
// again for every picture until the new stream's times pass it: after a
// move or a new rate, whose running time starts again at 0, each picture
// would be decoded after it is to be presented (the time played before the
// move long). The encoder reorders no pictures, so its DTS is its PTS, and
// a picture without one is written with the PTS alone, which says the same.
GstPadProbeReturn PresentationTimeOnly(GstPad*, GstPadProbeInfo* info, gpointer) {
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  if (!GST_BUFFER_DTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
  buffer = gst_buffer_make_writable(buffer);
  GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
  return GST_PAD_PROBE_OK;
}

void MakeSeekable(GstElement* element) {
  if (GstElement* encoder = gst_bin_get_by_name(GST_BIN(element), "encoder")) {
    GstPad* pad = gst_element_get_static_pad(encoder, "src");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, PresentationTimeOnly, nullptr, nullptr);
    gst_object_unref(pad);
    gst_object_unref(encoder);
  }
  GstElement* mux = gst_bin_get_by_name(GST_BIN(element), "mux");
  if (mux == nullptr) return;
  GstPad* pad = gst_element_get_static_pad(mux, "src");
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_QUERY_UPSTREAM, AnswerSeeking, nullptr, nullptr);
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, RunningTimeSegment, nullptr, nullptr);
  gst_object_unref(pad);
  gst_object_unref(mux);
}

// The payloader keeps the muxer's last packets until more come, and a
// flush (a move, a new rate) does not empty it: they go out as the first
// packet after it with the time of the stream before, so late in the
// running time that starts again at 0 that the server's sender would hold
// it and every packet after it back for as long as the session had played
// (a picture standing still, then a stream the client reports lost). A
// packet later than the newest data the payloader was given goes out at
// the time of that data.
struct PayTimes {
  std::atomic<GstClockTime> newest{GST_CLOCK_TIME_NONE};
};

GstPadProbeReturn NoteNewest(GstPad*, GstPadProbeInfo* info, gpointer data) {
  const GstClockTime pts = GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info));
  if (GST_CLOCK_TIME_IS_VALID(pts)) static_cast<PayTimes*>(data)->newest = pts;
  return GST_PAD_PROBE_OK;
}

GstPadProbeReturn NoLaterThanNewest(GstPad*, GstPadProbeInfo* info, gpointer data) {
  const GstClockTime newest = static_cast<PayTimes*>(data)->newest;
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  if (!GST_CLOCK_TIME_IS_VALID(newest) || !GST_CLOCK_TIME_IS_VALID(pts) || pts <= newest) return GST_PAD_PROBE_OK;
  buffer = gst_buffer_make_writable(buffer);
  GST_BUFFER_PTS(buffer) = newest;
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
  return GST_PAD_PROBE_OK;
}

void KeepPayloaderTimes(GstElement* element) {
  GstElement* pay = gst_bin_get_by_name(GST_BIN(element), "pay0");
  if (pay == nullptr) return;
  // Shared by the probes of both pads, and freed with the element, after its pads.
  auto* times = new PayTimes;
  g_object_set_data_full(G_OBJECT(pay), "testbed-pay-times", times,
                         [](gpointer data) { delete static_cast<PayTimes*>(data); });
  GstPad* sink = gst_element_get_static_pad(pay, "sink");
  gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, NoteNewest, times, nullptr);
  gst_object_unref(sink);
  GstPad* src = gst_element_get_static_pad(pay, "src");
  gst_pad_add_probe(src, GST_PAD_PROBE_TYPE_BUFFER, NoLaterThanNewest, times, nullptr);
  gst_object_unref(src);
  gst_object_unref(pay);
}

GstElement* CreateElement(GstRTSPMediaFactory* factory, const GstRTSPUrl* url) {
  const testbed::RecordingSpan span = testbed::RecordingSpanOf(url->query);
  if (span.start == 0) return nullptr;  // not a recording's URL: the request fails
  GError* error = nullptr;
  const auto* f = reinterpret_cast<RecordingFactory*>(factory);
  GstElement* element = gst_parse_launch_full(
      LaunchLine(f->width, f->height, f->fps, span, "rtpmp2tpay name=pay0 pt=33").c_str(), nullptr,
      GST_PARSE_FLAG_PLACE_IN_BIN, &error);
  if (error != nullptr) {
    g_error_free(error);
    if (element != nullptr) gst_object_unref(element);
    return nullptr;
  }
  MakeSeekable(element);
  KeepPayloaderTimes(element);
  AddClockBlocks(element, span.start);
  return element;
}

void recording_factory_class_init(RecordingFactoryClass* klass) { klass->parent.create_element = CreateElement; }
void recording_factory_init(RecordingFactory*) {}

}  // namespace

namespace testbed {

RecordingSpan RecordingSpanOf(const char* query) {
  return RecordingSpan{TimeAfter(query, "starttime="), TimeAfter(query, "endtime=")};
}

bool WriteRecordingFile(const std::string& path, time_t start, int seconds, int width, int height, int fps) {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  const RecordingSpan span{start, start + seconds};
  const std::string location = "filesink location=\"" + path + "\"";
  GError* error = nullptr;
  GstElement* bin = gst_parse_launch_full(LaunchLine(width, height, fps, span, location).c_str(), nullptr,
                                          GST_PARSE_FLAG_PLACE_IN_BIN, &error);
  if (error != nullptr) {
    g_error_free(error);
    if (bin != nullptr) gst_object_unref(bin);
    return false;
  }
  AddClockBlocks(bin, start);
  GstElement* pipeline = gst_pipeline_new(nullptr);
  gst_bin_add(GST_BIN(pipeline), bin);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // Coded as fast as the machine goes; a minute bounds a loaded one.
  GstMessage* end = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool ok = end != nullptr && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
  if (end != nullptr) gst_message_unref(end);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return ok;
}

GstRTSPMediaFactory* RecordingFactoryNew(int width, int height, int fps) {
  auto* factory = reinterpret_cast<RecordingFactory*>(g_object_new(recording_factory_get_type(), nullptr));
  factory->width = width;
  factory->height = height;
  factory->fps = fps;
  return GST_RTSP_MEDIA_FACTORY(factory);
}

}  // namespace testbed
