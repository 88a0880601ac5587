// One login's connection to the cascade gateway: a TCP connection that
// carries one request line and its answer line at a time.
#pragma once

#include <mutex>
#include <string>

class CCascConnection {
 public:
  ~CCascConnection();
  bool Open(const std::string& address, int port, int timeoutMs);
  // Sends `line` and returns the answer line without its end, or false when
  // the connection failed.
  bool Ask(const std::string& line, std::string& answer);
  void Close();

 private:
  std::mutex m_lock;
  int m_fd = -1;
  std::string m_pending;
};
