/*
 * Finds out from a stream's first two media blocks whether they are RTP packets, then passes on
 * either bare payloads or whole blocks. The first block is held back until the second arrives;
 * both are then delivered in order, and the decision stands until Reset. Blocks of other types
 * take no part in this and go straight to the host.
 */
#include "CRtpRelay.h"

#include <cstring>

#include "fendrow/fendrow.h"

namespace {

constexpr int kRtpHeader = 12;

}  // namespace

int CRtpRelay::HostTypeOf(int streamType) {
  switch (streamType) {
    case FENDROW_DATA_HEAD: return PLUGIN_DATA_HEADER;
    case FENDROW_DATA_MEDIA: return PLUGIN_DATA_MEDIA;
    case FENDROW_DATA_NOTICE: return PLUGIN_DATA_NOTICE;
    default: return -1;
  }
}

void CRtpRelay::SetTarget(ClientPlugInDataCallBack callback, int user) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_callback = callback;
  m_user = user;
}

void CRtpRelay::Reset() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_decided = false;
  m_strip = false;
  m_holding = false;
  m_held.clear();
}

// Example: a first byte of 0xB2 means padding, an extension and two CSRC entries. With an
// extension of one word, the header is 12 + 8 + 4 + 4 = 28 bytes; a 200-byte packet ending in
// padding count 4 leaves 200 - 28 - 4 = 168 bytes at offset 28.
bool CRtpRelay::PayloadOf(const unsigned char* packet, int length, int& offset, int& payloadLength) {
  if (length <= kRtpHeader) return false;
  const int csrc = packet[0] & 0x0F;
  int header = kRtpHeader + 4 * csrc;
  if (packet[0] & 0x10) {
    // The extension's length field lies past the CSRC list: it must be inside the packet.
    if (length < header + 4) return false;
    const int words = (packet[header + 2] << 8) | packet[header + 3];
    header += 4 + 4 * words;
  }
  const int padding = (packet[0] & 0x20) ? packet[length - 1] : 0;
  payloadLength = length - header - padding;
  // Also catches an extension or padding count larger than the packet, so offset is set only when
  // payload remains.
  if (payloadLength <= 0) return false;
  offset = header;
  return true;
}

bool CRtpRelay::LooksLikeRtp(const std::string& first, const unsigned char* second, int length) {
  if (first.size() < static_cast<size_t>(kRtpHeader) || length < kRtpHeader) return false;
  const auto* a = reinterpret_cast<const unsigned char*>(first.data());
  // Compares the payload type without the marker bit, which may differ between packets of one
  // stream, and the four SSRC bytes at offset 8.
  return (second[0] & 0xC0) == 0x80 && (a[1] & 0x7F) == (second[1] & 0x7F) && std::memcmp(a + 8, second + 8, 4) == 0;
}

void CRtpRelay::DeliverMedia(const unsigned char* data, int length) {
  int offset = 0;
  int payload = 0;
  if (m_strip && PayloadOf(data, length, offset, payload)) {
    m_callback(PLUGIN_DATA_MEDIA, data + offset, payload, m_user);
  } else {
    m_callback(PLUGIN_DATA_MEDIA, data, length, m_user);
  }
}

void CRtpRelay::Deliver(int type, const void* data, int length) {
  // The lock is held during the host's callback. Once SetTarget returns, the former callback is no
  // longer running, but a callback must not call into this relay itself: the mutex is not
  // recursive.
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_callback == nullptr || data == nullptr || length <= 0) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (type != PLUGIN_DATA_MEDIA) {
    m_callback(type, data, length, m_user);
    return;
  }
  if (m_decided) return DeliverMedia(bytes, length);
  if (!m_holding) {
    // The block is copied because it has to outlast this call.
    m_held.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    m_holding = true;
    return;
  }
  m_strip = LooksLikeRtp(m_held, bytes, length);
  m_decided = true;
  m_holding = false;
  const std::string held = std::move(m_held);
  m_held.clear();
  DeliverMedia(reinterpret_cast<const unsigned char*>(held.data()), static_cast<int>(held.size()));
  DeliverMedia(bytes, length);
}
