// What a decoder's channel does with the stream it is told to show: pulls
// it from its RTSP address over TCP on a thread of its own and decodes the
// video, reporting the first picture's size, until it is stopped or the
// stream ends.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace testbed {

class StreamPull {
 public:
  // `picture` is called once, on the pull's thread, with the first decoded
  // picture's size; `ended` once when the pull ends by itself (with why).
  StreamPull(std::string url, std::function<void(int width, int height)> picture,
             std::function<void(const std::string& why)> ended);
  // Stops the pull and waits for its thread.
  ~StreamPull();
  StreamPull(const StreamPull&) = delete;
  StreamPull& operator=(const StreamPull&) = delete;

  // Only RTSP addresses are pulled: the address comes from outside and
  // must not make the decoder open a file or another kind of source.
  static bool Pullable(const std::string& url);

 private:
  void Run();
  std::string Pull();

  std::string url_;
  std::function<void(int, int)> picture_;
  std::function<void(const std::string&)> ended_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> interrupt_{false};
  std::thread thread_;
};

}  // namespace testbed
