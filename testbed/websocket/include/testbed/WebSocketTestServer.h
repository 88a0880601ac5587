// The web page's local WebSocket endpoint, for tests and the demo: listens on
// 127.0.0.1, accepts connections on one path and keeps every text received.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class WebSocketTestServer {
 public:
  explicit WebSocketTestServer(std::string path = "/WebS_Client");
  ~WebSocketTestServer();

  // Port 0 picks a free one. False when the port cannot be taken.
  bool Start(unsigned short port = 0);
  void Stop();
  unsigned short Port() const { return port_; }

  // Waits up to limitMs for `count` texts in all; the texts so far.
  std::vector<std::string> WaitTexts(size_t count, int limitMs = 10000);
  // Waits for `count` accepted connections in all.
  bool WaitConnections(int count, int limitMs = 10000);
  // Sends a text to every open connection.
  void Broadcast(const std::string& text);
  int Refused() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  unsigned short port_ = 0;
};
