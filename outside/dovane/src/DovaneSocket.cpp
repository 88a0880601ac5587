// TCP sockets with time-outs.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dovane/dovane.h"

// Compares sizes only; ToSockaddr copies the fields one by one.
static_assert(sizeof(DOVANE_ADDR) == sizeof(sockaddr_in), "DOVANE_ADDR has the shape of an IPv4 address");

namespace {

// True when the event, an error or a hang-up is reported before the time runs out. On an error the
// caller learns the cause from its next socket call. Times above INT32_MAX become -1, which poll
// takes as no limit: 5000 stays 5000, 0xFFFFFFFF waits without end.
bool WaitFor(int fd, short events, uint32_t milliseconds) {
  pollfd p{fd, events, 0};
  int timeout = milliseconds > static_cast<uint32_t>(INT32_MAX) ? -1 : static_cast<int>(milliseconds);
  for (;;) {
    int rc = poll(&p, 1, timeout);
    if (rc < 0 && errno == EINTR) continue;
    return rc > 0 && (p.revents & (events | POLLERR | POLLHUP)) != 0;
  }
}

sockaddr_in ToSockaddr(const DOVANE_ADDR& a) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  // Port and address are already in network byte order, so they are copied unswapped.
  sa.sin_port = a.port;
  sa.sin_addr.s_addr = a.address;
  return sa;
}

}  // namespace

int32_t DOVANE_CreateSocket(int32_t family, int32_t type, int32_t protocol) {
  if (family != DOVANE_AF_INET) return DOVANE_INVALID_SOCKET;
  int kind = type == DOVANE_SOCK_STREAM ? SOCK_STREAM : type == DOVANE_SOCK_DGRAM ? SOCK_DGRAM : -1;
  if (kind < 0) return DOVANE_INVALID_SOCKET;
  // SOCK_CLOEXEC keeps the descriptor from being inherited by a program started with exec.
  int fd = socket(AF_INET, kind | SOCK_CLOEXEC, protocol);
  return fd < 0 ? DOVANE_INVALID_SOCKET : fd;
}

int32_t DOVANE_MakeAddrByString(int32_t family, const char* address, uint16_t port, DOVANE_ADDR* out) {
  if (family != DOVANE_AF_INET || address == nullptr || out == nullptr) return -1;
  in_addr parsed{};
  // Parsed into a local first, so out is untouched when the text is invalid.
  if (inet_pton(AF_INET, address, &parsed) != 1) return -1;
  std::memset(out, 0, sizeof(*out));
  out->family = AF_INET;
  out->port = htons(port);
  out->address = parsed.s_addr;
  return 0;
}

// Makes the socket non-blocking for the attempt, so that connect returns at once and WaitFor can
// bound the wait.
int32_t DOVANE_ConnectWithTimeOut(int32_t socket, const DOVANE_ADDR* address, uint32_t milliseconds) {
  if (socket < 0 || address == nullptr) return -1;
  int flags = fcntl(socket, F_GETFL, 0);
  if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) return -1;
  sockaddr_in sa = ToSockaddr(*address);
  int rc = connect(socket, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
  bool ok = rc == 0;
  // Becoming writable means just that the attempt has ended; SO_ERROR tells whether it succeeded,
  // and is non-zero for a refused connection.
  if (!ok && errno == EINPROGRESS && WaitFor(socket, POLLOUT, milliseconds)) {
    int error = 0;
    socklen_t len = sizeof(error);
    ok = getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
  }
  // Restored on success and failure alike, so a socket that was blocking blocks again in
  // DOVANE_Recv.
  fcntl(socket, F_SETFL, flags);
  return ok ? 0 : -1;
}

int32_t DOVANE_Sendn(int32_t socket, const void* buffer, int32_t length, uint32_t milliseconds) {
  if (socket < 0 || buffer == nullptr || length < 0) return -1;
  const char* data = static_cast<const char*>(buffer);
  int32_t sent = 0;
  while (sent < length) {
    if (!WaitFor(socket, POLLOUT, milliseconds)) break;
    // MSG_DONTWAIT takes what fits now and leaves the waiting to WaitFor: if 200 of 512 bytes go
    // out, the next round sends 312 from offset 200. MSG_NOSIGNAL turns a closed connection into
    // an error instead of a SIGPIPE that could end the process.
    ssize_t n = send(socket, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      break;
    }
    sent += static_cast<int32_t>(n);
  }
  // A partial send reports its count even if an error stopped it; -1 means that nothing of a
  // non-empty buffer went out.
  return sent > 0 || length == 0 ? sent : -1;
}

int32_t DOVANE_Recv(int32_t socket, void* buffer, int32_t length) {
  if (socket < 0 || buffer == nullptr || length < 0) return -1;
  for (;;) {
    ssize_t n = recv(socket, buffer, static_cast<size_t>(length), 0);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<int32_t>(n);
  }
}

int32_t DOVANE_CloseSocket(int32_t socket, int32_t shutdownFirst) {
  if (socket < 0) return -1;
  if (shutdownFirst != 0) shutdown(socket, SHUT_RDWR);
  return close(socket) == 0 ? 0 : -1;
}

uint32_t DOVANE_Htonl(uint32_t value) { return htonl(value); }
uint32_t DOVANE_Ntohl(uint32_t value) { return ntohl(value); }
