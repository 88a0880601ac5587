/*
 * Frames the requests and answers that pass over a connected socket, for either end of it.
 * Integers go through PutInt and GetInt, lowest byte first, and whole frames through WriteAll and
 * ReadAll, which loop until every byte has moved. No state is kept between calls. After a false
 * result a frame may be half moved, so the next read could start in its middle.
 */
#include "druvex/DruvexWire.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace druvex_wire {

bool WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error result instead of a SIGPIPE, which by default
    // ends the process.
    const ssize_t sent = send(fd, p, n, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    p += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

bool ReadAll(int fd, void* out, size_t n) {
  char* p = static_cast<char*>(out);
  while (n > 0) {
    const ssize_t got = recv(fd, p, n, 0);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the peer closed; an expired receive time-out arrives as -1 and fails too.
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

void PutInt(std::string& out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

int32_t GetInt(const std::string& in, size_t offset) {
  if (in.size() < offset + 4) return 0;
  uint32_t v = 0;
  // Built from the highest byte down: 2C 01 00 00 gives 300. The unsigned cast prevents sign
  // extension.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(in[offset + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

bool SendRequest(int fd, uint32_t kind, const std::string& body) {
  // One write: a request split over two segments waits on the peer's
  // delayed acknowledgement.
  std::string frame;
  PutInt(frame, static_cast<int32_t>(kind));
  PutInt(frame, static_cast<int32_t>(body.size()));
  frame += body;
  return WriteAll(fd, frame.data(), frame.size());
}

bool ReadRequest(int fd, uint32_t& kind, std::string& body) {
  std::string head(8, '\0');
  if (!ReadAll(fd, head.data(), head.size())) return false;
  kind = static_cast<uint32_t>(GetInt(head, 0));
  const uint32_t length = static_cast<uint32_t>(GetInt(head, 4));
  // Checked before the allocation, as the length comes from the peer.
  if (length > kMaxBody) return false;
  body.assign(length, '\0');
  return ReadAll(fd, body.data(), length);
}

bool SendAnswer(int fd, uint32_t status, int32_t value) {
  std::string out;
  PutInt(out, static_cast<int32_t>(status));
  PutInt(out, value);
  return WriteAll(fd, out.data(), out.size());
}

bool ReadAnswer(int fd, uint32_t& status, int32_t& value) {
  std::string in(8, '\0');
  if (!ReadAll(fd, in.data(), in.size())) return false;
  status = static_cast<uint32_t>(GetInt(in, 0));
  value = GetInt(in, 4);
  return true;
}

}  // namespace druvex_wire
