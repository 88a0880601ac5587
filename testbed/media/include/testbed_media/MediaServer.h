// An RTSP server on 127.0.0.1 for tests and the demo: every path it is asked
// for (the relay form with "://" and a query inside it included) plays one
// stream of H.264 in MPEG-TS over RTP, either a test pattern with a running
// clock encoded live, a prepared MPEG-TS file paced at its own rate, or
// recordings played by time.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace testbed {

class MediaServer {
 public:
  struct Options {
    int width = 640;
    int height = 360;
    int framesPerSecond = 25;
    // Not empty: serve this MPEG-TS file (H.264 inside) instead of encoding.
    std::string file;
    // Serve recordings: a path whose query carries "starttime=" (and
    // "endtime=") as YYYYMMDDThhmmssZ plays a recorded test pattern from that
    // time on, its burnt-in clock showing the recorded local time; npt ranges
    // are seconds from the start time, Scale and PAUSE are honoured.
    bool recordings = false;
  };

  MediaServer();
  explicit MediaServer(const Options& options);
  ~MediaServer();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  // Listens on 127.0.0.1:port (0: a free port chosen now). False when the
  // port cannot be had.
  bool Start(uint16_t port = 0);
  uint16_t Port() const;
  // "rtsp://127.0.0.1:<port>" followed by path (which starts with "/").
  std::string Url(const std::string& path) const;

  // Ends serving as a killed server would: every connection is cut at once
  // without a word, streams stop, and no new connection is accepted.
  void Kill();

  int SessionCount() const;   // RTSP sessions set up so far
  int PlayCount() const;      // PLAY requests answered
  int TeardownCount() const;  // TEARDOWN requests seen
  // "<METHOD> <url>" of every DESCRIBE, SETUP, PLAY, PAUSE and TEARDOWN, in
  // order, the URL as the server received it; a PLAY adds its Range, Scale
  // and Speed headers (" Range: npt=10-").
  std::vector<std::string> Requests() const;
  // When each of Requests() arrived.
  std::vector<std::chrono::steady_clock::time_point> RequestTimes() const;

  // Wait until the count reaches at least n; false when time ran out.
  bool WaitSessions(int n, std::chrono::milliseconds limit) const;
  bool WaitPlays(int n, std::chrono::milliseconds limit) const;
  bool WaitTeardowns(int n, std::chrono::milliseconds limit) const;
  // Until n requests of method ("PAUSE", ...) have arrived.
  bool WaitRequests(const std::string& method, int n, std::chrono::milliseconds limit) const;

  struct State;

 private:
  // Shared with the handlers of connected clients: a client's thread may
  // still be inside one when the server goes.
  std::shared_ptr<State> m_state;
};

// A recording of the recorded test pattern as an MPEG-TS file: `seconds`
// from `start` on, the band of blocks on each picture holding its recording
// time, a key frame each second. False when it could not be written.
bool WriteRecordingFile(const std::string& path, time_t start, int seconds, int width = 320, int height = 180,
                        int fps = 25);

}  // namespace testbed
