/*
 * Exchanges text lines over one blocking IPv4 TCP socket. Open connects, Ask sends a line and
 * reads up to the next line end, and Close drops the socket with any unread bytes. One mutex is
 * held throughout each call, so threads that ask at once take turns and Close waits for a running
 * Ask.
 */
#include "CCascConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

CCascConnection::~CCascConnection() { Close(); }

bool CCascConnection::Open(const std::string& address, int port, int timeoutMs) {
  std::lock_guard<std::mutex> hold(m_lock);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<uint16_t>(port));
  if (port < 1 || port > 65535 || inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) return false;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Splits milliseconds into seconds and microseconds: 1500 gives 1 and 500000.
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

bool CCascConnection::Ask(const std::string& line, std::string& answer) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_fd < 0) return false;
  const std::string out = line + "\n";
  size_t sent = 0;
  while (sent < out.size()) {
    // MSG_NOSIGNAL makes a connection closed by the peer an error here instead of a SIGPIPE that
    // would end the process.
    const ssize_t n = send(m_fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  for (;;) {
    // Bytes received beyond the line end stay in m_pending for the next call.
    const size_t end = m_pending.find('\n');
    if (end != std::string::npos) {
      answer = m_pending.substr(0, end);
      m_pending.erase(0, end + 1);
      return true;
    }
    char buffer[512];
    const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    m_pending.append(buffer, static_cast<size_t>(n));
  }
}

void CCascConnection::Close() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_pending.clear();
}
