/*
 * Opens a loopback listener and, for the endless-header kind, runs one thread that serves a single
 * connection. The silent kind starts no thread, so its clients connect but are never accepted. The
 * destructor sets m_done and shuts the listener down, which together end the thread before it is
 * joined.
 */
#include "testbed_media/BrokenRtspServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace testbed {

BrokenRtspServer::BrokenRtspServer(Kind kind) {
  m_listen = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the address is zero, so the kernel picks a free one, which getsockname reads back.
  bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  listen(m_listen, 4);  // a silent server leaves its connections in the backlog
  socklen_t len = sizeof(a);
  getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
  m_port = ntohs(a.sin_port);
  if (kind == Kind::kEndlessHeader) m_thread = std::thread([this] { Babble(); });
}

BrokenRtspServer::~BrokenRtspServer() {
  m_done = true;
  shutdown(m_listen, SHUT_RDWR);  // wakes the accept
  if (m_thread.joinable()) m_thread.join();
  close(m_listen);
}

void BrokenRtspServer::Babble() {
  const int peer = accept(m_listen, nullptr, nullptr);
  if (peer < 0) return;
  // The answer goes out once the first request has come.
  pollfd in{peer, POLLIN, 0};
  while (!m_done && poll(&in, 1, 100) == 0) {
  }
  char request[512];
  bool open = !m_done && recv(peer, request, sizeof request, 0) > 0;
  const std::string start = "RTSP/1.0 200 OK\r\nCSeq: 1\r\nX: ";
  open = open && send(peer, start.data(), start.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(start.size());
  const std::string as(4096, 'A');
  while (open && !m_done) {
    pollfd out{peer, POLLOUT, 0};
    // The timeout brings the loop back to m_done even while the client reads nothing. EAGAIN means
    // a full buffer, not a lost client.
    if (poll(&out, 1, 100) <= 0) continue;
    open = (out.revents & (POLLERR | POLLHUP)) == 0 &&
           (send(peer, as.data(), as.size(), MSG_NOSIGNAL | MSG_DONTWAIT) >= 0 || errno == EAGAIN);
  }
  close(peer);
}

}  // namespace testbed
