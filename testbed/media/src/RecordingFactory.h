// The media factory of the recordings: each request's media is a recorded
// test pattern that begins at the start time its URL names.
#pragma once

#include <gst/rtsp-server/rtsp-server.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace testbed {

struct RecordingSpan {
  time_t start = 0;  // 0: the URL names none
  time_t end = 0;
};

// starttime= and endtime= (YYYYMMDDThhmmssZ) of a URL query.
RecordingSpan RecordingSpanOf(const char* query);

// A new factory (unref when done) whose media are width x height at fps.
GstRTSPMediaFactory* RecordingFactoryNew(int width, int height, int fps);

}  // namespace testbed
