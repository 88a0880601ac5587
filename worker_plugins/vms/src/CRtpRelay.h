// Passes stream blocks to the host's data callback, removing RTP headers
// once two packets have shown that the media blocks are RTP packets.
//
// The relay has a lock of its own: stream threads deliver through it while
// the host may change its callback. The detection is reset only between
// streams (Reset, by the operation that opens a stream), never by a change
// of callback, so a stream that is delivering keeps its decision.
#pragma once

#include <mutex>
#include <string>

#include "plugin/ClientPlugIn.h"

class CRtpRelay {
 public:
  void SetTarget(ClientPlugInDataCallBack callback, int user);
  // Forgets the held packet and the decision: call before a stream opens.
  void Reset();
  void Deliver(int type, const void* data, int length);

  // The host's data type of a stream client block, or -1 for a block the
  // host is not given.
  static int HostTypeOf(int streamType);
  // The payload of an RTP packet of `length` bytes: its offset and length,
  // or false when the packet is too short for its own header fields (it is
  // then delivered whole).
  static bool PayloadOf(const unsigned char* packet, int length, int& offset, int& payloadLength);
  // Two first media packets that are RTP of one stream.
  static bool LooksLikeRtp(const std::string& first, const unsigned char* second, int length);

 private:
  void DeliverMedia(const unsigned char* data, int length);

  std::mutex m_lock;
  ClientPlugInDataCallBack m_callback = nullptr;
  int m_user = 0;
  bool m_decided = false;
  bool m_strip = false;
  bool m_holding = false;
  std::string m_held;
};
