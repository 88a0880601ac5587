/*
 * Puts messages on a socket as frames: a four-byte mark, the kind, the body length and then the
 * body, with the ints in big-endian order. Sending and receiving loop over partial transfers and
 * wait with poll against a fixed deadline. A false result can come in the middle of a frame, so
 * the position in the byte stream is then unknown.
 */
#include "pargoss/PargossWire.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace pargoss_wire {

namespace {

using Clock = std::chrono::steady_clock;

// Never below 0, because poll takes a negative timeout as waiting forever.
int LeftMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// An interrupted poll is repeated with just the time that is left. An error or a hang-up also
// counts as ready; the send or recv that follows then reports it.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, LeftMs(deadline));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

void PutInt(std::string& out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  out.append(bytes, 4);
}

// Gives 0 when fewer than four bytes are left at the offset, so callers that must tell this from a
// real 0 check the size first. The bytes 00 00 01 2C give 300.
int32_t GetInt(const std::string& in, size_t offset) {
  if (in.size() < offset + 4) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(in.data() + offset);
  return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]);
}

bool SendFrame(int fd, uint32_t kind, const std::string& body, int timeoutMs) {
  std::string frame(kMagic, 4);
  PutInt(frame, static_cast<int32_t>(kind));
  PutInt(frame, static_cast<int32_t>(body.size()));
  frame += body;
  // One deadline covers the whole frame, however many writes it takes. A body of 10 bytes makes a
  // frame of 22; if 15 go out first, the next round sends the other 7.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t sent = 0;
  while (sent < frame.size()) {
    if (!WaitFor(fd, POLLOUT, deadline)) return false;
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE, which
    // would end the process by default.
    const ssize_t n = send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool RecvAll(int fd, void* out, size_t n, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto* p = static_cast<char*>(out);
  size_t got = 0;
  while (got < n) {
    if (!WaitFor(fd, POLLIN, deadline)) return false;
    const ssize_t r = recv(fd, p + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    // A 0 means that the peer has closed, which is a failure here because bytes are still due.
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

bool RecvFrame(int fd, uint32_t& kind, std::string& body, int timeoutMs) {
  std::string head(kHeadSize, '\0');
  if (!RecvAll(fd, head.data(), kHeadSize, timeoutMs)) return false;
  if (std::memcmp(head.data(), kMagic, 4) != 0) return false;
  kind = static_cast<uint32_t>(GetInt(head, 4));
  const uint32_t length = static_cast<uint32_t>(GetInt(head, 8));
  // Checked before the body is allocated, so a bad header cannot ask for up to 4 GiB.
  if (length > kMaxBody) return false;
  body.assign(length, '\0');
  return length == 0 || RecvAll(fd, body.data(), length, timeoutMs);
}

}  // namespace pargoss_wire
