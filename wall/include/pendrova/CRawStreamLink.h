// The raw link to a decoder without device login: a stream socket that
// carries a 128-byte head and then the stream, and a keep-alive socket with
// a beat every few seconds and a stop at the end.
#pragma once

#include <cstdint>
#include <string>

#include "dovane/dovane.h"

class CRawStreamLink {
 public:
  static constexpr int kHeadSize = 128;
  static constexpr int kBeatSize = 64;
  static constexpr int kHeadReplyWaitMs = 15000;

  explicit CRawStreamLink(int keepAliveMs = 3000) : keepAliveMs_(keepAliveMs) {}
  ~CRawStreamLink() { Close(); }
  CRawStreamLink(const CRawStreamLink&) = delete;
  CRawStreamLink& operator=(const CRawStreamLink&) = delete;

  bool Open(const std::string& address, int port, int channel);
  // All bytes on the stream socket; false when they could not all be sent.
  bool Send(const uint8_t* data, uint32_t length);
  void Close();

  // The packet with tag "head", "beat" or "stop", kHeadSize bytes.
  static std::string Packet(const char* tag, int channel);

 private:
  static void* KeepAliveThread(void* self);
  bool SendHead();
  int Connect();

  std::string address_;
  int port_ = 0;
  int32_t stream_ = -1;
  int32_t keepAlive_ = -1;
  DOVANE_HANDLE stopEvent_ = nullptr;
  DOVANE_HANDLE thread_ = nullptr;
  int32_t channelHigh_ = 0;
  int32_t channelLow_ = 0;
  int keepAliveMs_;
};
