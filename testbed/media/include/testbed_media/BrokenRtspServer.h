// A media server gone wrong, on a loopback port, for the stream client's
// bad-server cases: one that takes the connection and never answers, or one
// that answers the first request with a status line and then a header line
// that never ends, 'A' after 'A', until the client goes or the server is
// destroyed (which closes the connection, so a client still reading gets out).
#pragma once

#include <atomic>
#include <thread>

namespace testbed {

class BrokenRtspServer {
 public:
  enum class Kind { kSilent, kEndlessHeader };

  explicit BrokenRtspServer(Kind kind);
  ~BrokenRtspServer();
  BrokenRtspServer(const BrokenRtspServer&) = delete;
  BrokenRtspServer& operator=(const BrokenRtspServer&) = delete;

  int Port() const { return m_port; }

 private:
  void Babble();

  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

}  // namespace testbed
