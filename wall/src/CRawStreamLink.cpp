/*
 * Sends stream data to a decoder over two TCP connections, one for the head packet and the data,
 * the other for periodic beats. Open makes the second connection and starts the beat thread once
 * the decoder has answered the head; a failed step ends in Close. Send writes to the first socket
 * alone. Close joins the thread before it closes the socket that thread writes to.
 */
#include "pendrova/CRawStreamLink.h"

#include <poll.h>

#include <cstring>

#include "mirrel/mirrel.h"

namespace {

constexpr uint32_t kSendWaitMs = 5000;
constexpr uint32_t kConnectWaitMs = 5000;

// Writes byte by byte, lowest first, so the packet does not depend on the host's byte order: 1
// becomes 01 00 00 00.
void PutLe(std::string& out, size_t at, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

// The channel travels as two numbers: 203 puts 2 at offset 4 and 3 at offset 8. The tag must
// supply four characters; its terminator is not copied.
std::string CRawStreamLink::Packet(const char* tag, int channel) {
  std::string packet(kHeadSize, '\0');
  std::memcpy(packet.data(), tag, 4);
  PutLe(packet, 4, channel / 100);
  PutLe(packet, 8, channel % 100);
  PutLe(packet, 12, 1);
  std::memcpy(packet.data() + 16, "ijtj", 4);
  return packet;
}

// Returns a socket the caller must close, or -1. A socket that fails to connect is closed here.
int CRawStreamLink::Connect() {
  DOVANE_ADDR peer{};
  if (DOVANE_MakeAddrByString(DOVANE_AF_INET, address_.c_str(), static_cast<uint16_t>(port_), &peer) != 0) {
    return -1;
  }
  const int32_t fd = DOVANE_CreateSocket(DOVANE_AF_INET, DOVANE_SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (DOVANE_ConnectWithTimeOut(fd, &peer, kConnectWaitMs) != 0) {
    DOVANE_CloseSocket(fd, 0);
    return -1;
  }
  return fd;
}

bool CRawStreamLink::SendHead() {
  const std::string head = Packet("head", channelHigh_ * 100 + channelLow_);
  if (DOVANE_Sendn(stream_, head.data(), kHeadSize, kSendWaitMs) < kHeadSize) return false;
  pollfd readable{stream_, POLLIN, 0};
  if (poll(&readable, 1, kHeadReplyWaitMs) <= 0) return false;
  char reply[kHeadSize];
  // One byte of reply is enough, and its content is not examined. A result of 0 means the peer
  // closed the connection, which counts as failure.
  return DOVANE_Recv(stream_, reply, kHeadSize) >= 1;
}

bool CRawStreamLink::Open(const std::string& address, int port, int channel) {
  // Reopening first ends an earlier link, so its sockets and thread are not lost.
  Close();
  address_ = address;
  port_ = port;
  channelHigh_ = channel / 100;
  channelLow_ = channel % 100;
  stream_ = Connect();
  bool opened = stream_ >= 0 && SendHead();
  if (opened) keepAlive_ = Connect();
  opened = opened && keepAlive_ >= 0;
  if (opened) {
    stopEvent_ = DOVANE_CreateEvent(0);
    thread_ = stopEvent_ == nullptr ? nullptr : DOVANE_Thread_Create(KeepAliveThread, this, 0, 0, 0, nullptr);
    opened = thread_ != nullptr;
  }
  if (!opened) Close();
  return opened;
}

bool CRawStreamLink::Send(const uint8_t* data, uint32_t length) {
  if (stream_ < 0) return false;
  return DOVANE_Sendn(stream_, data, static_cast<int32_t>(length), kSendWaitMs) == static_cast<int32_t>(length);
}

void* CRawStreamLink::KeepAliveThread(void* self) {
  auto* link = static_cast<CRawStreamLink*>(self);
  const int channel = link->channelHigh_ * 100 + link->channelLow_;
  const std::string beat = Packet("beat", channel).substr(0, kBeatSize);
  // The wait is both timer and stop signal: a timeout sends a beat, and a set event ends the loop
  // without waiting out the period.
  while (DOVANE_WaitForSingleObject(link->stopEvent_, static_cast<uint32_t>(link->keepAliveMs_)) != DOVANE_WAIT_OK) {
    if (DOVANE_Sendn(link->keepAlive_, beat.data(), kBeatSize, kSendWaitMs) != kBeatSize) {
      mirrel_write(4, "tvwall", "<%s [%d] - %s> <keep-alive beat not sent>", "CRawStreamLink.cpp", __LINE__,
                   "CRawStreamLink::KeepAliveThread");
    }
  }
  // The socket is still open here, because Close waits for this thread before closing it.
  const std::string stop = Packet("stop", channel).substr(0, kBeatSize);
  DOVANE_Sendn(link->keepAlive_, stop.data(), kBeatSize, kSendWaitMs);
  return nullptr;
}

// Each step tests its own handle, so a half-opened link can be closed too, and so can one already
// closed.
void CRawStreamLink::Close() {
  if (stream_ >= 0) {
    DOVANE_CloseSocket(stream_, 1);
    stream_ = -1;
  }
  if (stopEvent_ != nullptr) DOVANE_SetEvent(stopEvent_);
  if (thread_ != nullptr) {
    DOVANE_Thread_Wait(thread_);
    thread_ = nullptr;
  }
  if (stopEvent_ != nullptr) {
    DOVANE_CloseEvent(stopEvent_);
    stopEvent_ = nullptr;
  }
  if (keepAlive_ >= 0) {
    DOVANE_CloseSocket(keepAlive_, 1);
    keepAlive_ = -1;
  }
}
