// Points the play URLs of a record-query answer at the stream server that
// the caller named, keeping the path of each recording.
#pragma once

#include <string>

namespace storesvc {

struct PlayUrlTarget {
  std::string streamIp;        // never empty when a rewrite is asked for
  int streamPort = 0;
  std::string receiveIp;       // replaces the vodip= value of direct URLs; may be empty
  bool keepCredentials = false;  // keep "user:password@" written before the host
  bool directUrls = false;       // also rewrite DirectPlayURL ("/file/" URLs)
};

// Rewrites every SegmentListPlayUrl and PlayURL (and, with directUrls,
// DirectPlayURL) text that is an "rtsp://" URL, then prints the whole document
// into `result`. Texts that are not rtsp URLs stay as they are. False (result
// untouched) when the answer does not parse. `fn` names the caller in the log.
bool rebuildPlayUrls(const PlayUrlTarget& target, const std::string& answer, std::string& result, const char* fn);

// The reduced form that the storage-service and backup handles use:
// segment-list and play URLs only, credentials always replaced.
bool rebuildPlayUrls(const std::string& streamIp, int streamPort, const std::string& answer, std::string& result,
                     const char* fn);

}  // namespace storesvc
