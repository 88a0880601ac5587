// The decoder's SDK protocol, shared by the SDK and the decoder stand-in of
// the tests. A request is a little-endian kind and body length, then the
// body; the answer is a little-endian status (0 done, else an SDK error
// number), a value and a body length, then the body.
#pragma once

#include <cstdint>
#include <string>

namespace druvex_wire {

enum Kind : uint32_t {
  LOGIN = 1,         // user[64], password[64]
  LOGOUT = 2,
  START_PUSH = 3,    // channel, the 156-byte passive-mode record; value: the handle
  SEND_DATA = 4,     // handle, the bytes
  CONTROL = 5,       // channel, the 28-byte control record
  PUSH_STATUS = 6,   // handle; value: the status
  STOP_PUSH = 7,     // handle
  // The wall server's own use of a decoder: a window's channel pulls and
  // shows a camera's stream, and stops.
  DYNAMIC_START = 8, // channel, the stream URL
  DYNAMIC_STOP = 9,  // channel
};

constexpr uint32_t kMaxBody = 8u << 20;

// Whole writes and reads on a blocking socket; false on error or close.
bool WriteAll(int fd, const void* data, size_t n);
bool ReadAll(int fd, void* out, size_t n);
bool SendRequest(int fd, uint32_t kind, const std::string& body);
bool ReadRequest(int fd, uint32_t& kind, std::string& body);
bool SendAnswer(int fd, uint32_t status, int32_t value);
bool ReadAnswer(int fd, uint32_t& status, int32_t& value);

void PutInt(std::string& out, int32_t value);
int32_t GetInt(const std::string& in, size_t offset);

}  // namespace druvex_wire
