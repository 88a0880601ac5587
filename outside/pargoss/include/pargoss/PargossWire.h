// The access gateway's own wire protocol, shared by the client library and
// the gateway stand-in of the tests. Every frame is a 12-byte head (magic
// "PGW1", kind, body length, both big-endian) and the body. A request gets
// one answer of kind | PGW_ANSWER whose body starts with a big-endian status
// (0 or the gateway's error number). A stream connection then carries
// PGW_DATA frames: a big-endian data type and the stream bytes.
#pragma once

#include <cstdint>
#include <string>

namespace pargoss_wire {

constexpr char kMagic[4] = {'P', 'G', 'W', '1'};
constexpr uint32_t kHeadSize = 12;
constexpr uint32_t kMaxBody = 1 << 20;

enum Kind : uint32_t {
  PGW_LOGIN = 1,       // user[64], password[64]
  PGW_LOGOUT = 2,
  PGW_PTZ = 3,         // the PTZ request record
  PGW_GET_CRUISE = 4,  // the cruise query record; answer: the cruise answer record
  PGW_SET_CRUISE = 5,  // the cruise path record
  PGW_STREAM = 6,      // camera index code[128], transport, sub stream (big-endian ints)
  // Searches read in chunks. Start: search kind, two values, the parameter
  // text; answer: the gateway's search id. Next: the id; answer: a last-chunk
  // flag and the chunk text, or status 1013 (not ready) / 1012 (no more
  // data). Close: the id.
  PGW_SEARCH_START = 7,
  PGW_SEARCH_NEXT = 8,
  PGW_SEARCH_CLOSE = 9,
  PGW_DETECT = 10,       // 64 pairs of picture words, the parameter text; answer: the result text
  PGW_PICTURE = 11,      // the parameter text; answer: the picture bytes
  // A device talk on a connection of its own: device index code[128]. After
  // the answer the client sends PGW_TALK_DATA frames (the encoded audio) and
  // the gateway PGW_DATA frames (a big-endian voice type and the device's
  // audio) until the client closes the connection.
  PGW_TALK = 12,
  PGW_TALK_DATA = 13,
  PGW_DATA = 0x100,
  PGW_ANSWER = 0x80,
};

// Writes all bytes of a frame within the time; false on error or time-out.
bool SendFrame(int fd, uint32_t kind, const std::string& body, int timeoutMs);
// Reads one frame within the time; false on error, close, time-out, a bad
// magic or a body over kMaxBody.
bool RecvFrame(int fd, uint32_t& kind, std::string& body, int timeoutMs);
// Reads exactly n bytes within the time.
bool RecvAll(int fd, void* out, size_t n, int timeoutMs);

void PutInt(std::string& out, int32_t value);
int32_t GetInt(const std::string& in, size_t offset);

}  // namespace pargoss_wire
