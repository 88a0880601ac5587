/*
 * Receives RTP and RTCP on two neighbouring UDP ports with one background thread. Create opens the
 * sockets and starts the thread, which parses each RTP datagram, shows it to a hook and files it
 * under its source. A reader takes packets out between BeginDataAccess and EndDataAccess, walking
 * from source to source. BYEDestroy ends the thread before it closes the sockets. One mutex guards
 * the queues, another the address of the last RTCP sender.
 */
#include "RTPSession.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <random>

namespace {

// Longest wait of one poll round, so an idle thread still notices quit_ and runs its step hook.
constexpr int kPollStepMs = 10;
constexpr uint8_t kRtcpRR = 201;
constexpr uint8_t kRtcpSDES = 202;
constexpr uint8_t kRtcpBYE = 203;

void PutBe16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  PutBe16(out, static_cast<uint16_t>(v >> 16));
  PutBe16(out, static_cast<uint16_t>(v));
}

// Returns -1 when there is no socket and -2 when bind fails, which Create turns into different
// errors. The receive loops rely on the socket being non-blocking: they end when recv finds
// nothing more.
int BindUdp(uint16_t port, size_t receiveBuffer) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (receiveBuffer > 0) {
    int size = static_cast<int>(receiveBuffer);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -2;
  }
  return fd;
}

}  // namespace

RTPSession::RTPSession() {
  std::random_device random;
  ssrc_ = random();
  char host[128] = "localhost";
  // The last byte stays zero, so the name is terminated even if gethostname cuts it.
  gethostname(host, sizeof host - 1);
  const char* user = getenv("USER");
  cname_ = std::string(user != nullptr ? user : "user") + "@" + host;
  current_ = sources_.end();
}

// A derived class's own part is already gone here, so a subclass whose hooks use its members must
// call BYEDestroy in its own destructor.
RTPSession::~RTPSession() { BYEDestroy(0); }

std::string RTPSession::GetErrorString(int error) {
  switch (error) {
    case ERR_PORTBASE_NOT_EVEN: return "The specified port base is not an even number";
    case ERR_ALREADY_CREATED: return "The session is already created";
    case ERR_SOCKET: return "Couldn't create a UDP socket";
    case ERR_BIND_RTP: return "Couldn't bind the RTP socket";
    case ERR_BIND_RTCP: return "Couldn't bind the RTCP socket";
    case ERR_NOT_CREATED: return "The session is not created";
    case ERR_TOO_BIG: return "The packet is larger than the maximum packet size";
    case ERR_SEND: return "Couldn't send the packet";
    case ERR_THREAD: return "Couldn't start the poll thread";
    default: return "No error";
  }
}

// The base port must be even: 5000 takes RTP there and RTCP on 5001. A failure on the way closes
// what was opened, so the call can be repeated.
int RTPSession::Create(uint16_t portBase, size_t receiveBufferBytes, size_t maxPacketSize) {
  if (active_) return ERR_ALREADY_CREATED;
  if ((portBase & 1) != 0) return ERR_PORTBASE_NOT_EVEN;
  rtpSocket_ = BindUdp(portBase, receiveBufferBytes);
  if (rtpSocket_ < 0) return rtpSocket_ == -1 ? ERR_SOCKET : ERR_BIND_RTP;
  rtcpSocket_ = BindUdp(static_cast<uint16_t>(portBase + 1), 0);
  if (rtcpSocket_ < 0) {
    const int error = rtcpSocket_ == -1 ? ERR_SOCKET : ERR_BIND_RTCP;
    rtcpSocket_ = -1;
    CloseSockets();
    return error;
  }
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    CloseSockets();
    return ERR_SOCKET;
  }
  portBase_ = portBase;
  maxPacketSize_ = maxPacketSize;
  // Set before the thread starts, because the thread reads it, like the packet size, from its
  // first round.
  quit_ = false;
  try {
    thread_ = std::thread(&RTPSession::PollThread, this);
  } catch (...) {
    CloseSockets();
    return ERR_THREAD;
  }
  active_ = true;
  return 0;
}

// Sends a BYE if a peer has been heard, then stops the thread. It must not be called from a hook,
// since the poll thread would then join itself.
void RTPSession::BYEDestroy(unsigned maxWaitMicroseconds) {
  if (!active_) return;
  sockaddr_in to{};
  bool haveSender = false;
  {
    std::lock_guard<std::mutex> lock(senderMutex_);
    haveSender = haveRtcpSender_;
    to = rtcpSender_;
  }
  if (haveSender) {
    const auto bye = BuildBye();
    sendto(rtcpSocket_, bye.data(), bye.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // A datagram leaves at sendto; the wait only bounds the poll below.
    pollfd out{rtcpSocket_, POLLOUT, 0};
    poll(&out, 1, static_cast<int>(maxWaitMicroseconds / 1000));
  }
  // Set before the wake-up, so that the woken thread sees it and leaves its loop.
  quit_ = true;
  const uint64_t one = 1;
  if (write(wakeFd_, &one, sizeof one) < 0) {
    // The poll step ends the thread on quit_ anyway, within one step.
  }
  // The join must come before CloseSockets, or the thread could poll descriptors that are closed
  // or already reused.
  if (thread_.joinable()) thread_.join();
  CloseSockets();
  active_ = false;  // packets still queued stay for the owner to drain
}

void RTPSession::CloseSockets() {
  for (int* fd : {&rtpSocket_, &rtcpSocket_, &wakeFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void RTPSession::PollThread() {
  while (!quit_) {
    pollfd fds[3] = {{rtpSocket_, POLLIN, 0}, {rtcpSocket_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    poll(fds, 3, kPollStepMs);
    if (quit_) break;
    if ((fds[0].revents & POLLIN) != 0) ReceiveRtp();
    if ((fds[1].revents & POLLIN) != 0) ReceiveRtcp();
    OnPollThreadStep();
  }
}

void RTPSession::ReceiveRtp() {
  // The extra byte exposes oversized datagrams: with a limit of 1500, recv returns 1501 for
  // anything longer, because it cuts off the rest.
  std::vector<uint8_t> buffer(maxPacketSize_ + 1);
  for (;;) {
    const ssize_t n = recv(rtpSocket_, buffer.data(), buffer.size(), 0);
    if (n < 0) return;
    if (static_cast<size_t>(n) > maxPacketSize_) continue;  // too large for the session
    auto packet = RTPPacket::Parse(buffer.data(), static_cast<size_t>(n));
    if (!packet) continue;
    // The hook runs without sourcesMutex_ held and sees the plain 16-bit sequence number, as Queue
    // extends it only afterwards.
    OnRTPPacket(*packet);
    Queue(std::make_unique<RTPPacket>(std::move(*packet)));
  }
}

void RTPSession::ReceiveRtcp() {
  std::vector<uint8_t> buffer(maxPacketSize_ + 1);
  for (;;) {
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    const ssize_t n =
        recvfrom(rtcpSocket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (n < 0) return;
    // A compound begins with a sender or receiver report of version 2.
    if (n < 8 || (buffer[0] >> 6) != 2 || (buffer[1] != 200 && buffer[1] != kRtcpRR)) continue;
    {
      std::lock_guard<std::mutex> lock(senderMutex_);
      // The latest sender of a valid report replaces the one before and is where BYEDestroy sends
      // its BYE.
      haveRtcpSender_ = sender.sin_family == AF_INET;
      rtcpSender_ = sender;
    }
    OnRTCPCompoundPacket(buffer.data(), static_cast<size_t>(n), sender);
  }
}

// Extends the 16-bit sequence number with a wrap count per source. After 65535, number 2 is 3
// steps ahead, so cycles becomes 1 and the packet gets 65538. A late 65534 is then far above
// maxSeq, counts for cycle 0 and keeps 65534, below the newer packet.
void RTPSession::Queue(std::unique_ptr<RTPPacket> packet) {
  std::lock_guard<std::mutex> lock(sourcesMutex_);
  Source& source = sources_[packet->GetSSRC()];
  const uint16_t seq = packet->GetSequenceNumber();
  if (!source.seen) {
    source.seen = true;
    source.maxSeq = seq;
  } else {
    const auto ahead = static_cast<uint16_t>(seq - source.maxSeq);
    if (ahead != 0 && ahead < 0x8000) {
      if (seq < source.maxSeq) ++source.cycles;
      source.maxSeq = seq;
    }
  }
  // A late packet from before the last wrap belongs to the previous cycle.
  uint32_t cycles = source.cycles;
  if (seq > source.maxSeq && seq - source.maxSeq >= 0x8000 && cycles > 0) --cycles;
  const uint32_t extended = (cycles << 16) | seq;
  packet->SetExtendedSequenceNumber(extended);
  source.queue.emplace(extended, std::move(packet));  // a duplicate keeps the first copy
}

// Keeps the poll thread out of the queues until the same thread calls EndDataAccess. The Goto and
// Get calls belong between the two, and the span should be short because Queue waits for it.
void RTPSession::BeginDataAccess() { sourcesMutex_.lock(); }
void RTPSession::EndDataAccess() { sourcesMutex_.unlock(); }

bool RTPSession::GotoFirstSourceWithData() {
  current_ = sources_.begin();
  while (current_ != sources_.end() && current_->second.queue.empty()) ++current_;
  return current_ != sources_.end();
}

// Drained sources stay in the map with their wrap count, so they are skipped here, not removed.
bool RTPSession::GotoNextSourceWithData() {
  if (current_ == sources_.end()) return false;
  ++current_;
  while (current_ != sources_.end() && current_->second.queue.empty()) ++current_;
  return current_ != sources_.end();
}

// Ownership passes to the caller. Null means that no source is selected or the current one is
// drained.
std::unique_ptr<RTPPacket> RTPSession::GetNextPacket() {
  if (current_ == sources_.end() || current_->second.queue.empty()) return nullptr;
  auto first = current_->second.queue.begin();
  auto packet = std::move(first->second);
  current_->second.queue.erase(first);
  return packet;
}

size_t RTPSession::GetCurrentSourceQueuedCount() const {
  return current_ == sources_.end() ? 0 : current_->second.queue.size();
}

std::vector<uint8_t> RTPSession::BuildReceiverReport() const {
  std::vector<uint8_t> out;
  out.push_back(0x80);  // version 2, no report blocks
  out.push_back(kRtcpRR);
  // RTCP lengths count 32-bit words minus one, so 1 stands for these 8 bytes.
  PutBe16(out, 1);
  PutBe32(out, ssrc_);
  const size_t sdesStart = out.size();
  out.push_back(0x81);  // one chunk
  out.push_back(kRtcpSDES);
  // A placeholder, filled in below once the padded size is known.
  PutBe16(out, 0);
  PutBe32(out, ssrc_);
  out.push_back(1);  // CNAME
  // The item's length field is one byte, so a longer name is cut at 255.
  const size_t nameLength = std::min<size_t>(cname_.size(), 255);
  out.push_back(static_cast<uint8_t>(nameLength));
  out.insert(out.end(), cname_.begin(), cname_.begin() + static_cast<long>(nameLength));
  do out.push_back(0);  // the end item, then padding to 32 bits
  while ((out.size() - sdesStart) % 4 != 0);
  // A 10-byte name gives 20 bytes, padded to 24 with the end item, and 24 / 4 - 1 = 5.
  const auto words = static_cast<uint16_t>((out.size() - sdesStart) / 4 - 1);
  out[sdesStart + 2] = static_cast<uint8_t>(words >> 8);
  out[sdesStart + 3] = static_cast<uint8_t>(words);
  return out;
}

// The BYE follows a report because a compound has to begin with one; ReceiveRtcp here drops
// datagrams that do not.
std::vector<uint8_t> RTPSession::BuildBye() const {
  auto out = BuildReceiverReport();
  out.push_back(0x81);
  out.push_back(kRtcpBYE);
  PutBe16(out, 1);
  PutBe32(out, ssrc_);
  return out;
}

int RTPSession::SendRTCPCompound(const std::vector<uint8_t>& packet, const sockaddr_in& to) {
  if (!active_ || rtcpSocket_ < 0) return ERR_NOT_CREATED;
  if (packet.size() > maxPacketSize_) return ERR_TOO_BIG;
  const ssize_t sent =
      sendto(rtcpSocket_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return sent == static_cast<ssize_t>(packet.size()) ? 0 : ERR_SEND;
}

// The default hooks do nothing. They run on the poll thread, so slow work in an override delays
// receiving.
void RTPSession::OnRTPPacket(const RTPPacket&) {}
void RTPSession::OnRTCPCompoundPacket(const uint8_t*, size_t, const sockaddr_in&) {}
void RTPSession::OnPollThreadStep() {}
