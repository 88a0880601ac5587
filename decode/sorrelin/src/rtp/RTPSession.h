// A small RTP/RTCP receiver session on a UDP port pair (RTP on an even port
// base, RTCP on the next port), shaped after the interface the decode
// plug-in's sessions are written against: a poll thread receives on both
// sockets and calls three hooks, received packets wait in per-source queues
// ordered by extended sequence number, and receiver reports and BYE packets
// are built here.
//
// The hooks run on the poll thread. A derived class must call BYEDestroy in
// its own stop or destructor, before its members go, so no hook runs on a
// half-destroyed object.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RTPPacket.h"

class RTPSession {
 public:
  static constexpr int ERR_PORTBASE_NOT_EVEN = -1;
  static constexpr int ERR_ALREADY_CREATED = -2;
  static constexpr int ERR_SOCKET = -3;
  static constexpr int ERR_BIND_RTP = -4;
  static constexpr int ERR_BIND_RTCP = -5;
  static constexpr int ERR_NOT_CREATED = -6;
  static constexpr int ERR_TOO_BIG = -7;
  static constexpr int ERR_SEND = -8;
  static constexpr int ERR_THREAD = -9;

  RTPSession();
  virtual ~RTPSession();
  RTPSession(const RTPSession&) = delete;
  RTPSession& operator=(const RTPSession&) = delete;

  static std::string GetErrorString(int error);

  // 0, or a negative ERR_* code. Binds 127.0.0.1 and every other address.
  int Create(uint16_t portBase, size_t receiveBufferBytes, size_t maxPacketSize);
  bool IsActive() const { return active_; }
  uint16_t GetPortBase() const { return portBase_; }
  // Sends a BYE to the last RTCP sender (when there was one), waits up to
  // maxWaitMicroseconds for it to leave, ends the poll thread and closes the
  // sockets. Safe to call twice; never from a hook.
  void BYEDestroy(unsigned maxWaitMicroseconds);

  // Queue access, between BeginDataAccess and EndDataAccess only.
  void BeginDataAccess();
  void EndDataAccess();
  bool GotoFirstSourceWithData();
  bool GotoNextSourceWithData();
  // The packet of the current source with the lowest extended sequence
  // number, taken from its queue; null when the queue is empty.
  std::unique_ptr<RTPPacket> GetNextPacket();
  size_t GetCurrentSourceQueuedCount() const;

  // An empty receiver report plus an SDES chunk with the CNAME item.
  std::vector<uint8_t> BuildReceiverReport() const;
  // Sends a built compound packet as one datagram from the RTCP socket.
  int SendRTCPCompound(const std::vector<uint8_t>& packet, const sockaddr_in& to);

 protected:
  virtual void OnRTPPacket(const RTPPacket& packet);
  virtual void OnRTCPCompoundPacket(const uint8_t* data, size_t length, const sockaddr_in& sender);
  virtual void OnPollThreadStep();

 private:
  struct Source {
    std::map<uint32_t, std::unique_ptr<RTPPacket>> queue;
    bool seen = false;
    uint32_t cycles = 0;
    uint16_t maxSeq = 0;
  };

  void PollThread();
  void ReceiveRtp();
  void ReceiveRtcp();
  void Queue(std::unique_ptr<RTPPacket> packet);
  std::vector<uint8_t> BuildBye() const;
  void CloseSockets();

  int rtpSocket_ = -1;
  int rtcpSocket_ = -1;
  int wakeFd_ = -1;
  uint16_t portBase_ = 0;
  size_t maxPacketSize_ = 0;
  uint32_t ssrc_;
  std::string cname_;
  std::atomic<bool> active_{false};
  std::atomic<bool> quit_{false};
  std::thread thread_;
  mutable std::mutex sourcesMutex_;
  std::map<uint32_t, Source> sources_;
  std::map<uint32_t, Source>::iterator current_;
  std::mutex senderMutex_;
  bool haveRtcpSender_ = false;
  sockaddr_in rtcpSender_{};
};
