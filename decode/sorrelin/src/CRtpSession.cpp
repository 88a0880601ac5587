/*
 * Receives one RTP stream and passes it to the host's stream callback, an open file and, when
 * wanted, the player. Start sets callbacks, window and file, then creates the RTP session.
 * OnRTPPacket handles separate head and end packets, while OnPollThreadStep moves queued packets
 * into ProcessRTPPacket, where the first non-empty one settles the head and sets streaming_.
 * fileLock_ guards file_, which recording can open or close while data is written. Stop ends
 * reception, drains the queue and only then drops callbacks and file.
 */
#include "CRtpSession.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "PlugState.h"
#include "StreamHead.h"
#include "winapi/winbase.h"

namespace {

constexpr size_t kMaxPacket = 2000;
constexpr size_t kVoiceHeader = 12;
constexpr uint8_t kEndMarker[8] = {0x24, 0x72, 0x6F, 0x71, 0x04, 0x03, 0x02, 0x01};

}  // namespace

unsigned QorTick() { return GetTickCount(); }

// Both clocks start at the current tick, so a session that never receives anything still gets its
// full time-out; starting from 0 could let the first scan close it.
CRtpSession::CRtpSession(uint16_t id) : lastDataTime_(QorTick()), lastRtcpTime_(QorTick()), id_(id) {}

CRtpSession::~CRtpSession() {
  Stop();
}

void CRtpSession::CallMsg(int message, int value, const char* text) {
  if (m_pMsgCbf != nullptr) m_pMsgCbf(id_, message, value, text, user_);
}

void CRtpSession::CallStream(int type, const void* data, size_t length) {
  if (streamCbf_ != nullptr) streamCbf_(id_, type, data, static_cast<int32_t>(length), user_);
}

int CRtpSession::Start(DB33_HWND window, int user, int mode, const char* filePath, const char* sdp, bool sendSocket) {
  m_pMsgCbf = Plug().msgCbf;
  streamCbf_ = Plug().streamCbf;
  user_ = user;
  m_iSessionOpenMode = mode;
  window_ = window;
  SetOwner(id_, user);
  bool ok = true;
  if (sendSocket) {
    voiceSocket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (voiceSocket_ < 0) {
      QOR_LOG(4, "create udp socket fail");
      ok = false;
    }
  }
  if (ok && mode == 2) {
    if (filePath == nullptr) {
      SetLastErr(SORRELIN_ERR_NO_FILE_NAME);
      QOR_ERROR("pFileName is NULL");
      ok = false;
    } else {
      MakePathFolders(filePath);
      std::lock_guard<std::mutex> lock(fileLock_);
      file_ = fopen(filePath, "wb+");
      if (file_ == nullptr) {
        SetLastErr(SORRELIN_ERR_OPEN_FILE);
        QOR_ERROR("open file %s fail", filePath);
        ok = false;
      }
    }
  }
  // A missing or bad SDP is only logged. range_ then stays at 0 or below, and the reports for the
  // end of the range, which test range_ > 0, are left out.
  if (ok && (mode == 1 || mode == 2) && ParseSdpTime(sdp) != 0) QOR_INFO("SessionId: %d, parse sdp fail", id_);
  if (ok) {
    // Create comes last, so callbacks, window and file are in place before packets can come in.
    // sockBuf counts in units of 1 MiB: 2 << 20 gives 2097152 bytes.
    const int created = Create(id_, static_cast<size_t>(Plug().config.sockBuf) << 20, kMaxPacket);
    if (created != 0) {
      SetLastErr(SORRELIN_ERR_CREATE_SESSION);
      const std::string reason = GetErrorString(created);
      QOR_ERROR("creat rtp session fail, port: %d, %s", id_, reason.c_str());
      QOR_LOG(4, "creat rtp session fail, port: %d, %s", id_, reason.c_str());
      ok = false;
    }
  }
  if (ok) {
    QOR_INFO("start sucess, %d", id_);
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(fileLock_);
    if (file_ != nullptr) fclose(file_);
    file_ = nullptr;
  }
  if (voiceSocket_ >= 0) close(voiceSocket_);
  voiceSocket_ = -1;
  user_ = 0;
  m_pMsgCbf = nullptr;
  streamCbf_ = nullptr;
  window_ = 0;
  return -1;
}

void CRtpSession::Stop() {
  // Only the first call ends the session and drains it. The rest may run again, since socket and
  // file are tested before closing and then cleared. Drain has to come before the clean-up below
  // because it still uses the player, the callbacks and the file.
  if (!stopping_.exchange(true)) {
    BYEDestroy(100);
    Drain();
  }
  StopStream();
  if (voiceSocket_ >= 0) close(voiceSocket_);
  voiceSocket_ = -1;
  {
    std::lock_guard<std::mutex> lock(fileLock_);
    if (file_ != nullptr) fclose(file_);
    file_ = nullptr;
  }
  user_ = 0;
  m_pMsgCbf = nullptr;
  streamCbf_ = nullptr;
  window_ = 0;
}

// The receive thread has ended; the reordering margin still queued is the
// tail of the stream and belongs to the host and the file.
void CRtpSession::Drain() {
  // Takes the queue down to empty, with no packetCount margin, and does not test stopping_: it is
  // already true here, and a test like the one in OnPollThreadStep would drop the tail.
  BeginDataAccess();
  if (GotoFirstSourceWithData()) {
    do {
      while (auto packet = GetNextPacket()) {
        ProcessRTPPacket(packet->GetPayloadData(), packet->GetPayloadLength(), packet->GetPayloadType());
        CheckSequence(packet->GetSequenceNumber());
      }
    } while (GotoNextSourceWithData());
  }
  EndDataAccess();
}

void CRtpSession::DeliverHead(size_t rewrittenLength) {
  if (StreamHead::RewriteGatewayTag(head_, headLength_)) {
    CallStream(SORRELIN_STREAM_HEAD, head_, rewrittenLength);
    QOR_LOG(1, "Recv Pargoss GB Head tag new %d", id_);
  } else {
    CallStream(SORRELIN_STREAM_HEAD, head_, headLength_);
    QOR_INFO("call back qor head");
  }
}

void CRtpSession::OnRTPPacket(const RTPPacket& packet) {
  if (stopping_) return;
  const size_t length = packet.GetPayloadLength();
  const uint8_t* payload = packet.GetPayloadData();
  if (packet.GetPayloadType() == 40) {
    // Keeps the copy inside head_: 512 bytes still fit, 513 are dropped and a head held before
    // stays.
    if (length > kHeadMax) {
      QOR_LOG(4, "recv qor head len > 512 wrong head");
      return;
    }
    memcpy(head_, payload, length);
    headLength_ = length;
    headReceived_ = true;
    QOR_INFO("recv head rtp");
    DeliverHead(headLength_);
  } else if (packet.GetPayloadType() == 41 && length == 8) {
    QOR_INFO("recv LY end rtp");
    CallStream(SORRELIN_STREAM_END, payload, 8);
  } else if (length == 8 && memcmp(payload, kEndMarker, 8) == 0) {
    QOR_INFO("recv rtsp end rtp");
    CallStream(SORRELIN_STREAM_END, payload, 8);
  }
}

void CRtpSession::CheckSequence(uint16_t seq) {
  const int difference = static_cast<int>(seq) - lastSeq_;
  // A step other than 1 is a gap, such as 10 to 13. lastSeq_ 0 doubles as the start value, and
  // 65535 is followed by 0, a difference of -65535, so neither is reported.
  if (difference != 1 && lastSeq_ != 0 && lastSeq_ != 0xFFFF) {
    QOR_ERROR("SessionId: %d, Pack loss count: %d, Before: %d, Current: %d", id_, difference, lastSeq_, seq);
    if (lossLines_ < 10) {
      QOR_LOG(4, "SessionId: %d, Pack loss count: %d, Before: %d, Current: %d", id_, difference, lastSeq_, seq);
      ++lossLines_;
    }
  }
  lastSeq_ = seq;
}

void CRtpSession::OnPollThreadStep() {
  // At least 1, because with 0 the loop below would go on with an empty queue and use a null
  // packet.
  const size_t threshold = static_cast<size_t>(std::max(1, Plug().config.packetCount));
  BeginDataAccess();
  if (GotoFirstSourceWithData()) {
    do {
      // Leaves threshold - 1 packets queued so that late ones can still be put in order: with a
      // threshold of 5 and 7 queued, three are processed and four stay. Once stopping_ is set, the
      // rest is left to Drain.
      while (!stopping_ && GetCurrentSourceQueuedCount() >= threshold) {
        auto packet = GetNextPacket();
        ProcessRTPPacket(packet->GetPayloadData(), packet->GetPayloadLength(), packet->GetPayloadType());
        CheckSequence(packet->GetSequenceNumber());
      }
    } while (GotoNextSourceWithData());
  }
  EndDataAccess();
}

void CRtpSession::WriteFile(const uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> lock(fileLock_);
  if (file_ != nullptr && fwrite(data, 1, length, file_) != length) QOR_ERROR("fwrite wrong");
}

void CRtpSession::StartStreamWithoutHead(const uint8_t* payload, size_t length) {
  memset(head_, 0, kHeadSize);
  memcpy(head_, "IMVQ", 4);
  head_[8] = 2;
  head_[11] = 1;  // 0x0100 little-endian at byte 10
  headLength_ = kHeadSize;
  if (PlayerMode() != 3 || m_iSessionOpenMode != 3) CallStream(SORRELIN_STREAM_HEAD, head_, headLength_);
  CallStream(SORRELIN_STREAM_DATA, payload, length);
  QOR_INFO("not recv head, then Make File head");
  std::lock_guard<std::mutex> lock(fileLock_);
  if (file_ != nullptr) {
    QOR_INFO("Write File head");
    fwrite(head_, 1, headLength_, file_);
    if (fwrite(payload, 1, length, file_) != length) QOR_ERROR("fwrite wrong");
  }
  // Makes the made-up head count as the real one: a later RecordStart writes it, and
  // ProcessRTPPacket no longer copies a head found in the data.
  headReceived_ = true;
}

void CRtpSession::ProcessRTPPacket(const uint8_t* payload, size_t length, uint8_t payloadType) {
  lastDataTime_ = QorTick();
  ++packetCount_;
  if (length == 0 && !overReported_ && (m_iSessionOpenMode == 1 || m_iSessionOpenMode == 2) && m_pMsgCbf != nullptr) {
    CallMsg(8, 0, "PlayBack Over");
    QOR_INFO("SessionId: %d,  PlayBack Over by empty packet", id_);
    overReported_ = true;
  }
  if (payload == nullptr || length == 0) return;
  const bool toPlayer = window_ != 0 || Plug().config.yuvBack > 0;
  // Runs for the first non-empty packet alone, since every path below sets streaming_. A player
  // that fails to start is reported with its error, and the host still gets the stream.
  if (!streaming_ && toPlayer && StartPlay(window_, m_iSessionOpenMode) != 0)
    CallMsg(1, Plug().lastError, nullptr);
  const bool isHead = StreamHead::IsHead(payload, length, payloadType);
  // Cuts the head off the front: a 100-byte payload leaves 60 bytes of data. A payload shorter
  // than 40 bytes is passed on as data even if IsHead accepts it.
  if (isHead && length >= kHeadSize) {
    if (!headReceived_) {
      memcpy(head_, payload, kHeadSize);
      headLength_ = kHeadSize;
      headReceived_ = true;
      QOR_INFO("Recv head");
    }
    payload += kHeadSize;
    length -= kHeadSize;
    if (length == 0) {
      streaming_ = true;
      // OnRTPPacket hands over a head of type 40 itself; sending it here too would give it to the
      // host twice.
      if (payloadType != 40) CallStream(SORRELIN_STREAM_HEAD, head_, headLength_);
      return;
    }
  }
  bool delivered = false;
  if (!streaming_) {
    if (headReceived_) {
      QOR_INFO("recv qor head");
      DeliverHead(kHeadSize);
      // This lock ends with the branch. fileLock_ is not recursive, so it must be free again
      // before WriteFile below takes it.
      std::lock_guard<std::mutex> lock(fileLock_);
      if (file_ != nullptr) {
        QOR_INFO("Write File head");
        fwrite(head_, 1, headLength_, file_);
      }
    } else {
      StartStreamWithoutHead(payload, length);
      // StartStreamWithoutHead has already sent and written this payload, so the normal path must
      // not repeat it; the player is still fed below.
      delivered = true;
    }
    // The payload that starts the stream is stream data like every later one.
    streaming_ = true;
  }
  if (!delivered) {
    CallStream(SORRELIN_STREAM_DATA, payload, length);
    WriteFile(payload, length);
  }
  if (!dataLineWritten_) {
    QOR_LOG(1, "recv data len:%d, port:%d", static_cast<int>(length), id_);
    dataLineWritten_ = true;
  }
  if (toPlayer) InputData(payload, static_cast<uint32_t>(length));
  if (!firstDataSeen_) {
    if (m_iSessionOpenMode == 1) CallMsg(7, 1, "PlayBack Time(s)");
    // A tick of 0 is a real time here, so the flag tells whether it is set.
    m_nFirstDataTime = QorTick();
    // Set after the time, because the scan tests this flag first and would otherwise count from 0.
    firstDataSeen_ = true;
  }
}

void CRtpSession::OnRTCPCompoundPacket(const uint8_t* data, size_t, const sockaddr_in& sender) {
  QOR_INFO("recv rtcp");
  if (data == nullptr) return;
  lastRtcpTime_ = QorTick();
  if (sender.sin_family != AF_INET) return;
  const int sent = SendRTCPCompound(BuildReceiverReport(), sender);
  if (sent != 0) {
    SetLastErr(SORRELIN_ERR_SEND_RTCP);
    const std::string reason = GetErrorString(sent);
    QOR_ERROR("send rtcp RR fail, %s", reason.c_str());
    QOR_LOG(1, "send rtcp RR fail, %s", reason.c_str());
  } else {
    QOR_INFO("send rtcp: %d", id_);
  }
}

int CRtpSession::RecordStart(const char* filePath) {
  std::lock_guard<std::mutex> lock(fileLock_);
  if (filePath == nullptr) {
    SetLastErr(SORRELIN_ERR_NO_FILE_NAME);
    QOR_ERROR("pFileName is NULL");
    return -1;
  }
  // Comes after the null test, so a call without a name leaves a running recording alone. If the
  // open below fails, the old recording is already closed.
  if (file_ != nullptr) fclose(file_);
  MakePathFolders(filePath);
  file_ = fopen(filePath, "wb+");
  if (file_ == nullptr) {
    SetLastErr(SORRELIN_ERR_OPEN_FILE);
    QOR_ERROR("open file %s fail", filePath);
    return -1;
  }
  if (headReceived_) {
    QOR_INFO("Record start, write head");
    fwrite(head_, 1, headLength_, file_);
  }
  return 0;
}

void CRtpSession::RecordStop() {
  std::lock_guard<std::mutex> lock(fileLock_);
  if (file_ != nullptr) fclose(file_);
  file_ = nullptr;
}

void CRtpSession::SetPause(bool pause) {
  m_bPause = pause;
  // Restarts the time-out on both pause and resume; without this a 60-second pause would count as
  // silence as soon as it ends.
  lastDataTime_ = QorTick();
}

int CRtpSession::SendData(uint16_t port, const char* ip, const uint8_t* data, int length) {
  if (voiceSocket_ < 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  if (inet_pton(AF_INET, ip, &to.sin_addr) != 1) return -1;
  ++voiceSequence_;
  std::vector<uint8_t> packet(kVoiceHeader + static_cast<size_t>(length), 0);
  // An RTP header: version 2, payload type 96, then the 16-bit sequence number high byte first, so
  // 258 goes out as 1, 2 and 65535 is followed by 0. The other header bytes stay 0.
  packet[0] = 0x80;
  packet[1] = 0x60;
  packet[2] = static_cast<uint8_t>(voiceSequence_ >> 8);
  packet[3] = static_cast<uint8_t>(voiceSequence_);
  memcpy(packet.data() + kVoiceHeader, data, static_cast<size_t>(length));
  const ssize_t sent = sendto(voiceSocket_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  QOR_LOG(1, " ip:%s, port :%d, sendto len:%d", ip, port, static_cast<int>(sent));
  return sent < 0 ? -1 : length;
}
