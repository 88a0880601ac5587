#include "RecordingFactory.h"

#include <cstdio>
#include <cstring>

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
// since, so a frame tells the moment of the recording it shows.
std::string LaunchLine(const RecordingFactory* f, const testbed::RecordingSpan& span) {
  std::tm local{};
  localtime_r(&span.start, &local);
  char start[64];
  std::strftime(start, sizeof start, "%Y-%m-%d %H:%M:%S", &local);
  const std::string caps = "video/x-raw,width=" + std::to_string(f->width) + ",height=" + std::to_string(f->height) +
                           ",framerate=" + std::to_string(f->fps) + "/1";
  const long long frames = span.end > span.start ? static_cast<long long>(span.end - span.start) * f->fps : -1;
  return "( videotestsrc pattern=smpte num-buffers=" + std::to_string(frames) + " ! " + caps +
         " ! timeoverlay time-mode=stream-time halignment=left valignment=top font-desc=\"Sans 16\" text=\"rec " +
         start + " +\" ! x264enc tune=zerolatency speed-preset=ultrafast threads=2 key-int-max=" +
         std::to_string(f->fps) + " ! mpegtsmux name=mux ! rtpmp2tpay name=pay0 pt=33 )";
}

// The muxer says its stream cannot be sought, so the server would ignore
// every Range and Scale; it passes seeks on to the pattern, which can.
GstPadProbeReturn AnswerSeeking(GstPad*, GstPadProbeInfo* info, gpointer) {
  GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
  if (GST_QUERY_TYPE(query) != GST_QUERY_SEEKING) return GST_PAD_PROBE_OK;
  gst_query_set_seeking(query, GST_FORMAT_TIME, TRUE, 0, -1);
  return GST_PAD_PROBE_HANDLED;
}

void MakeSeekable(GstElement* element) {
  GstElement* mux = gst_bin_get_by_name(GST_BIN(element), "mux");
  if (mux == nullptr) return;
  GstPad* pad = gst_element_get_static_pad(mux, "src");
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_QUERY_UPSTREAM, AnswerSeeking, nullptr, nullptr);
  gst_object_unref(pad);
  gst_object_unref(mux);
}

GstElement* CreateElement(GstRTSPMediaFactory* factory, const GstRTSPUrl* url) {
  const testbed::RecordingSpan span = testbed::RecordingSpanOf(url->query);
  if (span.start == 0) return nullptr;  // not a recording's URL: the request fails
  GError* error = nullptr;
  GstElement* element = gst_parse_launch_full(LaunchLine(reinterpret_cast<RecordingFactory*>(factory), span).c_str(),
                                              nullptr, GST_PARSE_FLAG_PLACE_IN_BIN, &error);
  if (error != nullptr) {
    g_error_free(error);
    if (element != nullptr) gst_object_unref(element);
    return nullptr;
  }
  MakeSeekable(element);
  return element;
}

void recording_factory_class_init(RecordingFactoryClass* klass) { klass->parent.create_element = CreateElement; }
void recording_factory_init(RecordingFactory*) {}

}  // namespace

namespace testbed {

RecordingSpan RecordingSpanOf(const char* query) {
  return RecordingSpan{TimeAfter(query, "starttime="), TimeAfter(query, "endtime=")};
}

GstRTSPMediaFactory* RecordingFactoryNew(int width, int height, int fps) {
  auto* factory = reinterpret_cast<RecordingFactory*>(g_object_new(recording_factory_get_type(), nullptr));
  factory->width = width;
  factory->height = height;
  factory->fps = fps;
  return GST_RTSP_MEDIA_FACTORY(factory);
}

}  // namespace testbed
