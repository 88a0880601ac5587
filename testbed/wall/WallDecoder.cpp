/*
 * Plays a wall decoder on the loopback address and records what clients do to it. The acceptor
 * thread gives each connection a thread running Serve, which picks the raw link, the beat link or
 * the SDK from the first eight bytes. Handlers and pulls record into state_ under mutex_ and
 * signal changed_, which Snapshot and WaitUntil read. Pulls report through Note on their own
 * threads, so ending one while holding mutex_ could deadlock.
 */
#include "WallDecoder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "druvex/DruvexWire.h"

namespace testbed {

namespace {

// Enough to tell the protocols apart, and exactly an SDK request's header: kind, then body length,
// four bytes each.
constexpr size_t kPeek = 8;

}  // namespace

WallDecoder::WallDecoder(std::string file, std::string password, int port)
    : file_(std::move(file)), password_(std::move(password)) {
  // Creates or empties the file, so a reader never meets bytes of an earlier run.
  std::ofstream(file_, std::ios::binary | std::ios::trunc);
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int reuse = 1;
  // Lets a fixed port be bound again while old connections on it still linger.
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof addr;
  // getsockname tells which port was given when 0 was asked for; if a step fails, port_ stays 0.
  if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(listen_, 16) == 0 &&
      getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port_ = ntohs(addr.sin_port);
  }
  // Started even without a port: accept then fails at once and the thread ends, ready to be
  // joined.
  acceptor_ = std::thread([this] { Accept(); });
}

WallDecoder::~WallDecoder() {
  std::map<int, std::unique_ptr<StreamPull>> pulls;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Moved out under the lock but destroyed after it, since a pull's last report may be waiting
    // for mutex_.
    pulls.swap(pulls_);
  }
  pulls.clear();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Accept tests this under the same lock, so a connection is either in clients_ and shut down
    // here, or closed by Accept itself.
    closing_ = true;
    for (int fd : clients_) shutdown(fd, SHUT_RDWR);
  }
  // Wakes the acceptor from accept4. Once it is joined, threads_ and clients_ no longer grow and
  // can be walked without the lock.
  shutdown(listen_, SHUT_RDWR);
  acceptor_.join();
  close(listen_);
  for (std::thread& t : threads_) t.join();
  // Closed only after the threads are joined, so no handler is left using a descriptor.
  for (int fd : clients_) close(fd);
}

void WallDecoder::SetStatus(int status) {
  std::lock_guard<std::mutex> guard(mutex_);
  status_ = status;
}

WallDecoder::State WallDecoder::Snapshot() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return state_;
}

bool WallDecoder::WaitUntil(const std::function<bool(const State&)>& done, int timeoutMs) const {
  std::unique_lock<std::mutex> guard(mutex_);
  // `done` runs with mutex_ held, so it must look only at the state it is given; calling
  // Snapshot() from it would deadlock.
  return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return done(state_); });
}

void WallDecoder::Accept() {
  for (;;) {
    const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard<std::mutex> guard(mutex_);
    if (closing_) {
      close(fd);
      return;
    }
    clients_.push_back(fd);
    threads_.emplace_back([this, fd] { Serve(fd); });
  }
}

void WallDecoder::Append(const std::string& bytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Memory and file are written under one lock, so both hold the bytes in the same order. The file
  // is closed again before the signal, so a woken waiter finds the bytes there.
  state_.stream += bytes;
  std::ofstream(file_, std::ios::binary | std::ios::app) << bytes;
  changed_.notify_all();
}

void WallDecoder::Serve(int fd) {
  std::string first(kPeek, '\0');
  if (druvex_wire::ReadAll(fd, first.data(), first.size())) {
    const std::string tag = first.substr(0, 4);
    if (tag == "head") ServeRaw(fd, first);
    else if (tag == "beat" || tag == "stop") ServeKeepAlive(fd, first);
    else ServeSdk(fd, first);
  }
  std::lock_guard<std::mutex> guard(mutex_);
  // Ends the talk but leaves the descriptor open until the destructor, so its number cannot pass
  // to a later connection while it is in clients_.
  shutdown(fd, SHUT_RDWR);
}

void WallDecoder::ServeRaw(int fd, const std::string& first) {
  std::string head = first;
  // Keeps the 8 bytes already read and makes room for the other 120.
  head.resize(128);
  if (!druvex_wire::ReadAll(fd, head.data() + kPeek, head.size() - kPeek)) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    state_.heads.emplace_back(druvex_wire::GetInt(head, 4), druvex_wire::GetInt(head, 8));
    changed_.notify_all();
  }
  if (!druvex_wire::WriteAll(fd, "o", 1)) return;
  char chunk[4096];
  for (;;) {
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    // The peer's close, an error and the destructor's shutdown all end here and count as one
    // closed stream.
    if (got <= 0) break;
    Append(std::string(chunk, static_cast<size_t>(got)));
  }
  std::lock_guard<std::mutex> guard(mutex_);
  ++state_.streamsClosed;
  changed_.notify_all();
}

void WallDecoder::ServeKeepAlive(int fd, std::string packet) {
  packet.resize(64);
  // The first packet lacks only 56 of its 64 bytes; later ones are read whole. A stop is counted
  // but does not end the loop, only a failed read does.
  bool whole = druvex_wire::ReadAll(fd, packet.data() + kPeek, packet.size() - kPeek);
  while (whole) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (packet.compare(0, 4, "beat") == 0) ++state_.beats;
      if (packet.compare(0, 4, "stop") == 0) ++state_.stops;
      changed_.notify_all();
    }
    whole = druvex_wire::ReadAll(fd, packet.data(), packet.size());
  }
}

void WallDecoder::ServeSdk(int fd, const std::string& first) {
  uint32_t kind = static_cast<uint32_t>(druvex_wire::GetInt(first, 0));
  const uint32_t length = static_cast<uint32_t>(druvex_wire::GetInt(first, 4));
  // Checked before the body is allocated, because the length comes from the peer.
  if (length > druvex_wire::kMaxBody) return;
  std::string body(length, '\0');
  bool ok = druvex_wire::ReadAll(fd, body.data(), length);
  // Belongs to this connection: a login on one does not open another.
  bool loggedIn = false;
  while (ok && AnswerSdk(fd, kind, body, loggedIn)) ok = druvex_wire::ReadRequest(fd, kind, body);
}

void WallDecoder::Note(const std::string& line) {
  std::lock_guard<std::mutex> guard(mutex_);
  state_.shown.push_back(line);
  changed_.notify_all();
}

// A channel shows one stream at a time: a new one replaces what it showed.
// The pulls are ended and made outside the lock their reports take.
uint32_t WallDecoder::Show(int channel, const std::string& url) {
  std::unique_ptr<StreamPull> earlier;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = pulls_.find(channel);
    if (found != pulls_.end()) {
      earlier = std::move(found->second);
      pulls_.erase(found);
      // A pull that ended by itself stays in the map, so replacing or stopping it still adds this
      // line.
      state_.shown.push_back("channel " + std::to_string(channel) + " stops");
      changed_.notify_all();
    }
  }
  // Waits for the old pull's thread, so its reports are all in before the new stream's lines.
  earlier.reset();
  if (url.empty()) return 0;
  const std::string name = "channel " + std::to_string(channel);
  if (!StreamPull::Pullable(url)) {
    Note(name + " refuses " + url);
    return 17;
  }
  Note(name + " shows " + url);
  auto pull = std::make_unique<StreamPull>(
      url, [this, name](int width, int height) {
        Note(name + " picture " + std::to_string(width) + "x" + std::to_string(height));
      },
      [this, name](const std::string& why) { Note(name + " ended: " + why); });
  std::lock_guard<std::mutex> guard(mutex_);
  pulls_[channel] = std::move(pull);
  return 0;
}

bool WallDecoder::AnswerSdk(int fd, uint32_t kind, const std::string& body, bool& loggedIn) {
  uint32_t status = 0;
  int32_t value = 0;
  if (kind == druvex_wire::SEND_DATA) {
    // The first four bytes of the body are not part of the stream.
    Append(body.substr(4));
    return druvex_wire::SendAnswer(fd, 0, 0);
  }
  if (kind == druvex_wire::DYNAMIC_START || kind == druvex_wire::DYNAMIC_STOP) {
    const int channel = druvex_wire::GetInt(body, 0);
    if (!loggedIn) return druvex_wire::SendAnswer(fd, 1, 0);
    // A start without a url is refused here, as Show would take the empty url for a stop.
    if (kind == druvex_wire::DYNAMIC_START && body.size() <= 4) return druvex_wire::SendAnswer(fd, 17, 0);
    return druvex_wire::SendAnswer(fd, Show(channel, kind == druvex_wire::DYNAMIC_START ? body.substr(4) : ""), 0);
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    switch (kind) {
      case druvex_wire::LOGIN: {
        // Two 64-byte fields padded with zeros; c_str() cuts each at its first zero.
        const std::string user = body.substr(0, 64).c_str();
        const std::string password = body.substr(64, 64).c_str();
        // Recorded before the check, so refused logins appear too.
        state_.logins.push_back(user + ":" + password);
        if (password != password_) status = 1;
        loggedIn = status == 0;
        break;
      }
      case druvex_wire::LOGOUT:
        ++state_.logouts;
        loggedIn = false;
        break;
      case druvex_wire::START_PUSH:
        state_.pushChannels.push_back(druvex_wire::GetInt(body, 0));
        // Byte 148 of the record behind the 4-byte channel, so the body needs at least 153 bytes;
        // a shorter one is noted as -1.
        state_.pushModes.push_back(body.size() > 4 + 148 ? static_cast<uint8_t>(body[4 + 148]) : -1);
        value = 7;
        break;
      case druvex_wire::CONTROL:
        // Channel 2 with command 5 is noted as 205, also when the request is then refused.
        state_.controls.push_back(druvex_wire::GetInt(body, 0) * 100 + druvex_wire::GetInt(body, 8));
        if (druvex_wire::GetInt(body, 4) != 28) status = 17;
        break;
      case druvex_wire::PUSH_STATUS:
        ++state_.statusQueries;
        value = status_;
        break;
      case druvex_wire::STOP_PUSH: ++state_.pushesStopped; break;
      default: status = 17;
    }
    changed_.notify_all();
  }
  // Sent after the lock is released, so a slow client does not hold up the other threads.
  return druvex_wire::SendAnswer(fd, status, value);
}

}  // namespace testbed
