/*
 * Reads a datagram from front to back into header fields and copies out the payload, giving up as
 * soon as a claimed length does not fit.
 */
#include "RTPPacket.h"

namespace {
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
constexpr size_t kFixedHeader = 12;
}  // namespace

std::optional<RTPPacket> RTPPacket::Parse(const uint8_t* data, size_t length) {
  // The length test comes first so that the fixed fields below can be read without further checks.
  if (data == nullptr || length < kFixedHeader || (data[0] >> 6) != 2) return std::nullopt;
  RTPPacket packet;
  const bool padding = (data[0] & 0x20) != 0;
  packet.hasExtension_ = (data[0] & 0x10) != 0;
  packet.csrcCount_ = data[0] & 0x0F;
  packet.marker_ = (data[1] & 0x80) != 0;
  packet.payloadType_ = data[1] & 0x7F;
  // Payload types 72 to 76 with the marker are RTCP sent to the RTP port.
  if (packet.marker_ && packet.payloadType_ >= 72 && packet.payloadType_ <= 76) return std::nullopt;
  packet.extendedSeq_ = Be16(data + 2);
  packet.timestamp_ = Be32(data + 4);
  packet.ssrc_ = Be32(data + 8);
  // Each source takes 4 bytes, so a count of 2 moves the offset from 12 to 20.
  size_t offset = kFixedHeader + packet.csrcCount_ * 4;
  if (offset > length) return std::nullopt;
  if (packet.hasExtension_) {
    if (offset + 4 > length) return std::nullopt;
    packet.extensionId_ = Be16(data + offset);
    // The field counts 32-bit words without its own 4-byte header; a value of 3 means 12 bytes and
    // moves the offset by 16.
    packet.extensionLength_ = static_cast<size_t>(Be16(data + offset + 2)) * 4;
    offset += 4 + packet.extensionLength_;
    if (offset > length) return std::nullopt;
  }
  size_t end = length;
  if (padding) {
    const size_t pad = data[length - 1];
    // The last byte gives the padding size with itself included, so 0 is invalid. The second test
    // keeps the padding from reaching back into the header; padding that fills the rest leaves an
    // empty payload.
    if (pad == 0 || offset + pad > length) return std::nullopt;
    end -= pad;
  }
  packet.payload_.assign(data + offset, data + end);
  return packet;
}
