// An RTSP server that gives every request path one media: the stream client
// is asked for paths of any form (a relay chain with "://" and a query
// inside, or a recording's play URL). The library finds a DESCRIBE's media
// through the mount points' path and the other requests' through the
// client's, so both map a request to kCatchAllPath plus the stream control
// ("/stream=N") that a SETUP joined to it, before or after the query.
#pragma once

#include <gst/rtsp-server/rtsp-server.h>

namespace testbed {

inline constexpr const char* kCatchAllPath = "/media";

// A new server of the catch-all kind, factory mounted (unref when done).
GstRTSPServer* CatchAllServerNew(GstRTSPMediaFactory* factory);

}  // namespace testbed
