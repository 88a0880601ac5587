// A plain HTTP peer on 127.0.0.1 for answers no SOAP server would give:
// it answers every request with fixed bytes, or (with no answer) reads the
// request and then stays silent until stopped.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace soaptestbed {

class RawHttpServer {
 public:
  // `answer` is a whole HTTP response; empty makes a silent peer.
  explicit RawHttpServer(std::string answer);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  // Before Start: send the answer one byte every `intervalMs` milliseconds
  // (until it is all sent or the server stops).
  void SetTrickle(int intervalMs) { trickleMs_ = intervalMs; }

  bool Start();
  void Stop();
  int Port() const { return port_; }
  std::string Url(const std::string& path) const;
  size_t RequestCount() const;
  // The answer bytes the peer took so far, over all connections: less than
  // the answer when the client stopped reading and closed.
  size_t BytesSent() const { return sent_; }

  // An HTTP 200 answer carrying `body` as text/xml.
  static std::string Ok(const std::string& body);
  // `inner` wrapped in a SOAP 1.1 envelope and body, answered with 200.
  static std::string Soap11(const std::string& inner);

 private:
  void Loop();
  void Handle(int fd);

  std::string answer_;
  int trickleMs_ = 0;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> sent_{0};
  std::thread thread_;
  mutable std::mutex mutex_;
  size_t requests_ = 0;
  std::vector<int> held_;
};

}  // namespace soaptestbed
