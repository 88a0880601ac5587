// One received RTP packet: its header fields and the payload, parsed from a
// datagram without reading past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class RTPPacket {
 public:
  // nullopt when the datagram is no RTP version 2 packet or its header,
  // sources, extension or padding claim more bytes than it holds.
  static std::optional<RTPPacket> Parse(const uint8_t* data, size_t length);

  uint8_t GetPayloadType() const { return payloadType_; }
  bool HasMarker() const { return marker_; }
  uint16_t GetSequenceNumber() const { return static_cast<uint16_t>(extendedSeq_ & 0xFFFF); }
  uint32_t GetExtendedSequenceNumber() const { return extendedSeq_; }
  void SetExtendedSequenceNumber(uint32_t seq) { extendedSeq_ = seq; }
  uint32_t GetTimestamp() const { return timestamp_; }
  uint32_t GetSSRC() const { return ssrc_; }
  size_t GetCSRCCount() const { return csrcCount_; }
  bool HasExtension() const { return hasExtension_; }
  uint16_t GetExtensionID() const { return extensionId_; }
  size_t GetExtensionLength() const { return extensionLength_; }
  const uint8_t* GetPayloadData() const { return payload_.data(); }
  size_t GetPayloadLength() const { return payload_.size(); }

 private:
  uint8_t payloadType_ = 0;
  bool marker_ = false;
  uint32_t extendedSeq_ = 0;
  uint32_t timestamp_ = 0;
  uint32_t ssrc_ = 0;
  size_t csrcCount_ = 0;
  bool hasExtension_ = false;
  uint16_t extensionId_ = 0;
  size_t extensionLength_ = 0;
  std::vector<uint8_t> payload_;
};
