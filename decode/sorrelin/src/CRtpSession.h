// One live view, playback, download or voice talk: an RTP session whose
// stream goes to the host's stream callback, a recording file and the
// session's own player.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "CQorPlayer.h"
#include "rtp/RTPSession.h"

class CRtpSession : public RTPSession, public CQorPlayer {
 public:
  static constexpr size_t kHeadMax = 512;
  static constexpr size_t kHeadSize = 40;

  explicit CRtpSession(uint16_t id);
  ~CRtpSession() override;

  int Start(DB33_HWND window, int user, int mode, const char* filePath, const char* sdp, bool sendSocket);
  // Stops receiving, processes what is still queued, then closes player,
  // socket and file.
  void Stop();
  int RecordStart(const char* filePath);
  void RecordStop();
  int SendData(uint16_t port, const char* ip, const uint8_t* data, int length);
  // The scan: true when the session is to be closed.
  bool IsTimeOut();
  int ParseSdpTime(const char* sdp);

  int Mode() const { return m_iSessionOpenMode; }
  // The player counts as in playback mode also before it first started.
  bool PlayerInPlayback() const { return PlayerMode() == 1; }
  void SetPause(bool pause);
  int Range() const { return range_; }

 protected:
  void OnRTPPacket(const RTPPacket& packet) override;
  void OnRTCPCompoundPacket(const uint8_t* data, size_t length, const sockaddr_in& sender) override;
  void OnPollThreadStep() override;

 private:
  void ProcessRTPPacket(const uint8_t* payload, size_t length, uint8_t payloadType);
  void CheckSequence(uint16_t seq);
  void DeliverHead(size_t rewrittenLength);
  void StartStreamWithoutHead(const uint8_t* payload, size_t length);
  void WriteFile(const uint8_t* data, size_t length);
  void GetCrrentTime();
  void CallMsg(int message, int value, const char* text);
  void CallStream(int type, const void* data, size_t length);
  void Drain();

  DB33_HWND window_ = 0;
  int user_ = 0;
  bool headReceived_ = false;
  std::atomic<bool> firstDataSeen_{false};
  bool streaming_ = false;
  bool overReported_ = false;
  bool rangeOverReported_ = false;
  FILE* file_ = nullptr;
  std::atomic<unsigned> lastDataTime_;
  std::atomic<unsigned> lastRtcpTime_;
  std::atomic<unsigned> m_nFirstDataTime{0};
  int m_iSessionOpenMode = 0;
  int lastPlayedTime_ = 0;
  bool m_bPause = false;
  int lastSeq_ = 0;
  uint8_t head_[kHeadMax] = {};
  SORRELIN_STREAM_CBF streamCbf_ = nullptr;
  SORRELIN_MSG_CBF m_pMsgCbf = nullptr;
  uint16_t id_;
  std::atomic<int> packetCount_{0};
  int range_ = 0;
  size_t headLength_ = 0;
  std::mutex fileLock_;
  bool dataLineWritten_ = false;
  int lossLines_ = 0;
  std::atomic<bool> stopping_{false};
  int voiceSocket_ = -1;
  int voiceSequence_ = 0;
};

// Milliseconds of the plug-in's clock (the platform's tick count).
unsigned QorTick();
