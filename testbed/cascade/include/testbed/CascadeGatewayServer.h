// The cascade gateway's stand-in for the tests: on 127.0.0.1 at a port
// chosen at run time, it takes logins, answers live stream requests with a
// stream of the media server and keeps every PTZ record it received.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testbed {

class CascadeGatewayServer {
 public:
  // `streamUrl` maps a camera index code to the RTSP URL that plays it.
  explicit CascadeGatewayServer(std::function<std::string(const std::string&)> streamUrl);
  ~CascadeGatewayServer();

  bool Start();
  void Stop();
  int Port() const { return m_port; }

  // Sends a gateway message of `type` with `code` to every connected client.
  void Notify(int type, int code);
  // Logins are refused with this code while it is not 0.
  void RefuseLogins(int code);

  int Logins() const;
  int Logouts() const;
  int ActiveStreams() const;
  std::vector<std::string> Requests() const;  // every request line
  std::vector<std::vector<unsigned char>> PtzRecords() const;
  bool WaitFor(const std::function<bool()>& ready, int ms) const;

 private:
  void Serve();
  void Talk(int fd);
  std::string Answer(const std::string& line);

  std::function<std::string(const std::string&)> m_streamUrl;
  int m_listen = -1;
  int m_port = 0;
  std::thread m_acceptor;
  std::mutex m_sendLock;  // lines to the clients, answers and messages
  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  std::vector<int> m_clients;
  std::vector<std::thread> m_talkers;
  int m_refuse = 0;
  int m_logins = 0;
  int m_logouts = 0;
  int m_streams = 0;
  std::vector<std::string> m_requests;
  std::vector<std::vector<unsigned char>> m_ptz;
};

}  // namespace testbed
