/*
 * Serves two protocols on one loopback port, with a thread for each connection that picks the
 * protocol from the first four bytes. Ordinary requests are answered one by one from settings and
 * records kept under one mutex, while a stream or talk request takes its connection over. Stopping
 * shuts the sockets down to wake blocked threads and then joins them. Waiting tests are woken
 * through a condition variable, with a short poll as a backstop.
 */
#include "testbed/AccessGatewayServer.h"

#include <arpa/inet.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "pargoss/PargossWire.h"

using namespace pargoss_wire;

namespace testbed {

namespace {

constexpr int kFrameSize = 512;
constexpr int kIdleMs = 60000;

// Returns the text between the first `open` and the next `close` after it, or an empty string when
// either is absent.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  const size_t a = text.find(open);
  if (a == std::string::npos) return std::string();
  const size_t b = text.find(close, a + open.size());
  if (b == std::string::npos) return std::string();
  return text.substr(a + open.size(), b - a - open.size());
}

// Reads a fixed-width text field that ends at its first NUL or fills the whole width. A body too
// short for the full field gives an empty string.
std::string Field(const std::string& body, size_t offset, size_t width) {
  if (body.size() < offset + width) return std::string();
  const char* p = body.data() + offset;
  return std::string(p, strnlen(p, width));
}

// Copies the body's bytes into a zeroed record: a short body leaves the remaining fields 0, and
// surplus bytes are ignored. T must be trivially copyable.
template <typename T>
T Record(const std::string& body) {
  T record{};
  std::memcpy(&record, body.data(), body.size() < sizeof record ? body.size() : sizeof record);
  return record;
}

std::string Status(int status) {
  std::string out;
  PutInt(out, status);
  return out;
}

// Builds the 16-byte head (magic, length, sequence, zero) and the XML. The length counts the head
// as well: 200 bytes of XML give 216, or 4216 for the long-length mode.
std::string PreviewAnswer(AccessGatewayServer::Preview mode, uint32_t sequence) {
  int status = 200;
  if (mode == AccessGatewayServer::Preview::Status201) status = 201;
  if (mode == AccessGatewayServer::Preview::Status400) status = 400;
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Message><Pack type=\"QVPSP\"><QVPSPMessage>"
                          "<CommandType>RESPONSE</CommandType><Status>" +
                          std::to_string(status) + "</Status></QVPSPMessage></Pack></Message>";
  std::string frame(mode == AccessGatewayServer::Preview::NoMagic ? "QVPX" : "QVP$");
  // The long-length answer claims more bytes than it carries.
  const int length = static_cast<int>(xml.size()) + 16 + (mode == AccessGatewayServer::Preview::LongLength ? 4000 : 0);
  PutInt(frame, length);
  PutInt(frame, static_cast<int32_t>(sequence));
  PutInt(frame, 0);
  return frame + xml;
}

// Repeats after partial sends and gives up silently on an error. MSG_NOSIGNAL keeps a client that
// has hung up from killing the process with SIGPIPE.
void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

AccessGatewayServer::AccessGatewayServer() = default;

// The threads use this object's members, so they have to be joined before it goes away.
AccessGatewayServer::~AccessGatewayServer() { Stop(); }

void AccessGatewayServer::Start(int port) {
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int reuse = 1;
  if (listen_ >= 0) setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof at;
  // With port 0 the system picks the port during bind, so getsockname has to follow to learn which
  // one it was.
  if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listen_, 64) != 0 ||
      getsockname(listen_, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
    if (listen_ >= 0) close(listen_);
    listen_ = -1;
    throw std::runtime_error("access gateway stand-in cannot listen");
  }
  port_ = ntohs(at.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The order matters. The flag is set before the shutdown so that the woken accept loop sees it and
// ends, and joining that loop first means no new worker can appear. Calling this when nothing is
// listening does nothing.
void AccessGatewayServer::Stop() {
  if (listen_ < 0) return;
  stopping_ = true;
  shutdown(listen_, SHUT_RDWR);
  acceptor_.join();
  close(listen_);
  listen_ = -1;
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Only shuts the connections down, which wakes their blocked reads; each worker closes its own
    // descriptor.
    for (int fd : open_) shutdown(fd, SHUT_RDWR);
    workers.swap(workers_);
  }
  // Joined outside the lock, because every worker takes it on its way out and would otherwise
  // block for ever.
  for (auto& worker : workers) worker.join();
}

void AccessGatewayServer::AcceptLoop() {
  while (!stopping_) {
    const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    // Registers the descriptor and its thread under one lock. Finished threads stay in the list
    // until they are joined at the stop.
    std::lock_guard<std::mutex> hold(lock_);
    open_.push_back(fd);
    workers_.emplace_back([this, fd] {
      Serve(fd);
      std::lock_guard<std::mutex> gone(lock_);
      // Removed and closed under the same lock, so a stop cannot shut down a descriptor number the
      // system has already given to something else.
      std::erase(open_, fd);
      close(fd);
    });
  }
}

void AccessGatewayServer::Serve(int fd) {
  char magic[4];
  pollfd p{fd, POLLIN, 0};
  // Peeks, so the four bytes stay in the socket and the chosen handler reads its first frame
  // whole. An unknown magic simply ends the connection.
  if (poll(&p, 1, kIdleMs) != 1 || recv(fd, magic, 4, MSG_PEEK | MSG_WAITALL) != 4) return;
  if (std::memcmp(magic, "QVP$", 4) == 0) return ServeNotice(fd);
  if (std::memcmp(magic, kMagic, 4) == 0) return ServeProtocol(fd);
}

void AccessGatewayServer::ServeNotice(int fd) {
  char frame[kFrameSize];
  while (!stopping_ && RecvAll(fd, frame, kFrameSize, kIdleMs)) {
    const std::string head(frame, 16);
    const int length = GetInt(head, 4);
    const uint32_t sequence = static_cast<uint32_t>(GetInt(head, 8));
    // The length includes the 16-byte head: 216 means 200 bytes of XML. A length of 16 or less, or
    // above the 512-byte frame, gives empty XML, and the notice is still recorded.
    const size_t xmlLength = length > 16 && length <= kFrameSize ? static_cast<size_t>(length - 16) : 0;
    const std::string xml(frame + 16, xmlLength);
    Preview mode;
    {
      std::lock_guard<std::mutex> hold(lock_);
      notices_.push_back(xml);
      // Copies the mode so that the answer is sent without holding the lock.
      mode = preview_;
    }
    changed_.notify_all();
    // A notice that does not enable the preview is recorded but gets no answer; the connection
    // stays open for the next one.
    if (Between(xml, "<IsEnable>", "</IsEnable>") != "1" || mode == Preview::Silence) continue;
    SendAll(fd, PreviewAnswer(mode, sequence));
  }
}

void AccessGatewayServer::ServeProtocol(int fd) {
  bool loggedIn = false;
  uint32_t kind = 0;
  std::string body;
  while (!stopping_ && RecvFrame(fd, kind, body, kIdleMs)) {
    if (kind == PGW_STREAM) {
      // The body is a 128-byte camera field followed by two integers at offsets 128 and 132.
      STREAM_REQUEST request{Field(body, 0, 128), GetInt(body, 128), GetInt(body, 132)};
      {
        std::lock_guard<std::mutex> hold(lock_);
        streams_.push_back(request);
      }
      // The request is recorded before this answer, but the active count rises only afterwards in
      // the relay. A test should therefore wait for the count instead of reading it right after
      // the client's start.
      if (!SendFrame(fd, kind | PGW_ANSWER, Status(0), 5000)) return;
      return Relay(fd);
    }
    if (kind == PGW_TALK) return ServeTalk(fd, body);
    if (!SendFrame(fd, kind | PGW_ANSWER, Answer(kind, body, loggedIn), 5000)) break;
    changed_.notify_all();
  }
  // A connection that ends without its logout ends its login too.
  if (loggedIn) {
    std::lock_guard<std::mutex> hold(lock_);
    --openLogins_;
  }
  changed_.notify_all();
}

// Runs under the lock and leaves the sending to its caller. `loggedIn` belongs to the connection
// and is changed here by login and logout; requests handled here other than a login get status 4
// while it is false.
std::string AccessGatewayServer::Answer(uint32_t kind, const std::string& body, bool& loggedIn) {
  std::lock_guard<std::mutex> hold(lock_);
  if (kind == PGW_LOGIN) {
    loggedIn = Field(body, 0, 64) == user_ && Field(body, 64, 64) == password_;
    if (loggedIn) {
      ++logins_;
      ++openLogins_;
    }
    return Status(loggedIn ? 0 : 4);
  }
  if (!loggedIn) return Status(4);
  switch (kind) {
    case PGW_LOGOUT:
      loggedIn = false;
      --openLogins_;
      return Status(0);
    // PTZ calls are recorded even when an error is set, whereas a cruise write answered with an
    // error is neither recorded nor stored.
    case PGW_PTZ: ptz_.push_back(Record<PARGOSS_PTZ_INFO>(body)); return Status(ptzError_);
    case PGW_SET_CRUISE: {
      if (ptzError_ != 0) return Status(ptzError_);
      const auto path = Record<PARGOSS_CRUISE_CONFIG>(body);
      cruiseWrites_.push_back(path);
      // The key is the 128-byte field plus the path number. That field starts at offset 4 in a
      // write but at offset 0 in a read.
      cruises_[{Field(body, 4, 128), path.cruiseNumber}] = path;
      return Status(0);
    }
    case PGW_GET_CRUISE: {
      if (ptzError_ != 0) return Status(ptzError_);
      const auto query = Record<PARGOSS_CRUISE_QUERY>(body);
      PARGOSS_CRUISE_ANSWER answer{};
      auto it = cruises_.find({Field(body, 0, 128), query.cruiseNumber});
      // A path that was not stored is answered with success and an all-zero record.
      if (it != cruises_.end()) {
        answer.pointCount = it->second.pointCount;
        std::memcpy(answer.points, it->second.points, sizeof answer.points);
      }
      // Replaces the count alone and leaves the points as stored: 3 stored points with an override
      // of 500 read as 500, with the same point data.
      if (cruiseCount_ >= 0) answer.pointCount = cruiseCount_;
      return Status(0) + std::string(reinterpret_cast<const char*>(&answer), sizeof answer);
    }
    case PGW_SEARCH_START:
    case PGW_SEARCH_NEXT:
    case PGW_SEARCH_CLOSE:
    case PGW_DETECT:
    // The searches take their own lock while this one is held. They do not call back into the
    // server, so the two locks are taken in one order.
    case PGW_PICTURE: return searches_.Answer(kind, body);
    default: return Status(6);
  }
}

void AccessGatewayServer::Relay(int fd) {
  std::string description;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The description is copied when the stream begins, so a later change applies to streams
    // opened after it.
    description = pipeline_;
    ++activeStreams_;
  }
  // A counter lets one cut end the running streams without touching later ones. A stream that
  // began at 2 ends when the counter becomes 3; one opened afterwards begins at 3 and runs on.
  const int cutsAtStart = cuts_;
  // GStreamer starts with the first relayed stream, so a gateway without streams runs without it.
  static std::once_flag gst;
  if (!description.empty()) std::call_once(gst, [] { gst_init(nullptr, nullptr); });
  GError* error = nullptr;
  GstElement* pipeline = description.empty() ? nullptr : gst_parse_launch(description.c_str(), &error);
  if (error != nullptr) g_error_free(error);
  GstElement* sink = pipeline != nullptr ? gst_bin_get_by_name(GST_BIN(pipeline), "out") : nullptr;
  if (sink != nullptr) gst_element_set_state(pipeline, GST_STATE_PLAYING);
  bool open = true;
  while (open && !stopping_ && cuts_ == cutsAtStart) {
    pollfd p{fd, POLLIN, 0};
    // Checks without waiting whether the client has hung up. Bytes it sends during a stream are
    // read and thrown away.
    if (poll(&p, 1, 0) == 1) {
      char byte;
      if (recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) break;  // the client hung up
    }
    // The 100 ms limit bounds how long a stop, a cut or a hang-up goes unnoticed while no buffer
    // arrives.
    GstSample* sample = sink != nullptr ? gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 100 * GST_MSECOND) : nullptr;
    if (sample == nullptr) {
      // Without a sink nothing else would wait, so this pause keeps the loop from spinning. The
      // connection then stays open and carries no data.
      if (sink == nullptr) poll(nullptr, 0, 100);
      continue;
    }
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      std::string block;
      PutInt(block, 2);
      block.append(reinterpret_cast<const char*>(map.data), map.size);
      // A failed send only clears the flag, so the buffer is still unmapped and the sample
      // released before the loop ends.
      open = SendFrame(fd, PGW_DATA, block, 5000);
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
  }
  if (pipeline != nullptr) {
    // GStreamer wants an element in the NULL state before its last reference is dropped. The sink
    // has its own reference from the lookup by name and needs its own release.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    if (sink != nullptr) gst_object_unref(sink);
    gst_object_unref(pipeline);
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Lowered after the pipeline is gone, so a test that sees the count fall knows this stream's
    // pipeline has been torn down.
    --activeStreams_;
  }
  changed_.notify_all();
}

// Compared only when a login arrives; connections already logged in stay so.
void AccessGatewayServer::SetCredentials(const std::string& user, const std::string& password) {
  std::lock_guard<std::mutex> hold(lock_);
  user_ = user;
  password_ = password;
}

void AccessGatewayServer::SetPreview(Preview mode) {
  std::lock_guard<std::mutex> hold(lock_);
  preview_ = mode;
}

void AccessGatewayServer::SetPtzError(int error) {
  std::lock_guard<std::mutex> hold(lock_);
  ptzError_ = error;
}

void AccessGatewayServer::SetCruiseCountOverride(int count) {
  std::lock_guard<std::mutex> hold(lock_);
  cruiseCount_ = count;
}

void AccessGatewayServer::SetRelayPipeline(const std::string& description) {
  std::lock_guard<std::mutex> hold(lock_);
  pipeline_ = description;
}

// The counter is atomic, so no lock is needed; each relay compares it with its own starting value
// on its next pass.
void AccessGatewayServer::CutStreams() { ++cuts_; }

std::vector<std::string> AccessGatewayServer::Notices() const {
  std::lock_guard<std::mutex> hold(lock_);
  return notices_;
}

std::vector<PARGOSS_PTZ_INFO> AccessGatewayServer::PtzCalls() const {
  std::lock_guard<std::mutex> hold(lock_);
  return ptz_;
}

std::vector<PARGOSS_CRUISE_CONFIG> AccessGatewayServer::CruiseWrites() const {
  std::lock_guard<std::mutex> hold(lock_);
  return cruiseWrites_;
}

std::vector<AccessGatewayServer::STREAM_REQUEST> AccessGatewayServer::Streams() const {
  std::lock_guard<std::mutex> hold(lock_);
  return streams_;
}

int AccessGatewayServer::ActiveStreams() const {
  std::lock_guard<std::mutex> hold(lock_);
  return activeStreams_;
}

int AccessGatewayServer::OpenLogins() const {
  std::lock_guard<std::mutex> hold(lock_);
  return openLogins_;
}

int AccessGatewayServer::Logins() const {
  std::lock_guard<std::mutex> hold(lock_);
  return logins_;
}

// Calls the predicate without the lock, because the getters it uses take that lock themselves. It
// is tested at least once, even with a timeout of 0.
bool AccessGatewayServer::WaitFor(const std::function<bool()>& done, int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock<std::mutex> hold(lock_);
    // The 20 ms limit covers changes made without a notification, such as the rise of the active
    // stream count, and a wake-up that falls between the test and this wait.
    changed_.wait_for(hold, std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace testbed
