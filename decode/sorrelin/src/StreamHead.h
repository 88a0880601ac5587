// The stream heads of the RTP carriage: which payloads are heads, and the
// gateway head whose tag the host expects rewritten.
#pragma once

#include <cstddef>
#include <cstdint>

namespace StreamHead {
// "QPAR" before the first zero byte within length.
bool HasQpar(const uint8_t* data, size_t length);
// An in-band head: the first four bytes tell it, or (payload type 40) "QPAR".
bool IsHead(const uint8_t* data, size_t length, uint8_t payloadType);
// A "QPAR" head with 0xC400 big-endian at byte 8 gets 0xC200 there; true
// when it was rewritten.
bool RewriteGatewayTag(uint8_t* head, size_t length);
}  // namespace StreamHead
