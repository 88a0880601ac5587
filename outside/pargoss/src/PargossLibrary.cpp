/*
 * Keeps the process's gateway connections: logins and streams sit in maps under one lock, each
 * with a socket of its own. A request goes out as one frame, and its answer comes back on the same
 * socket with a status in front; a failure returns -1 and leaves its reason in a per-thread error
 * value. Init must come before Login, and the last Fini ends the remaining streams before it
 * closes the logins. Each stream has a reader thread that runs the caller's callback, so a stream
 * leaves the map under the lock but is ended after the lock is released.
 */
#include "PargossLibrary.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "pargoss/PargossWire.h"

using namespace pargoss_wire;

namespace {

constexpr int kConnectMs = 5000;
// RecvFrame applies this to the header and then again to the body, so one answer may take up to
// 20000 ms.
constexpr int kAnswerMs = 10000;
constexpr int kSendMs = 5000;

// Each thread has its own value, so the error must be read on the thread whose call failed. A
// success does not reset it; it has a meaning only after a -1.
thread_local int t_lastError = 0;

std::string FieldText(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// Pads with zeros to the exact width so that the next field of a body starts at a fixed offset:
// "abc" in a width of 8 is followed by five zeros. A text that fills the width goes out without a
// terminating zero.
std::string FixedField(const char* text, size_t width) {
  std::string out(width, '\0');
  std::memcpy(out.data(), text, strnlen(text, width));
  return out;
}

// A TCP connection within the time, or -1.
int Connect(const std::string& address, int port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  // inet_pton takes only a dotted IPv4 address, so a host name fails here. The port range is
  // checked too, because the 16-bit cast above would turn 65536 into 0.
  if (port <= 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) return -1;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // The socket is non-blocking, so EINPROGRESS is the normal answer; the poll below is what limits
  // the wait.
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  pollfd p{fd, POLLOUT, 0};
  int error = 0;
  socklen_t length = sizeof error;
  // A refused connection also makes the socket ready, so only SO_ERROR tells success from failure.
  if (poll(&p, 1, kConnectMs) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// One request and its answer; the status is the answer's first int.
int Exchange(int fd, uint32_t kind, const std::string& body, std::string* answer) {
  uint32_t answerKind = 0;
  std::string reply;
  if (!SendFrame(fd, kind, body, kSendMs) || !RecvFrame(fd, answerKind, reply, kAnswerMs) ||
      answerKind != (kind | PGW_ANSWER) || reply.size() < 4) {
    PargossLibrary::SetLastError(PARGOSS_ERR_TRANSPORT);
    return -1;
  }
  // The first int of an answer is the gateway's status. A non-zero status becomes the last error
  // as it is, and only a zero status lets the rest of the body through to the caller.
  const int status = GetInt(reply, 0);
  if (status != 0) {
    PargossLibrary::SetLastError(status);
    return -1;
  }
  if (answer != nullptr) *answer = reply.substr(4);
  return 0;
}

}  // namespace

PargossLibrary& PargossLibrary::Instance() {
  static PargossLibrary library;
  return library;
}

void PargossLibrary::SetLastError(int error) { t_lastError = error; }
int PargossLibrary::LastError() { return t_lastError; }

int PargossLibrary::Init() {
  std::lock_guard<std::mutex> hold(m_lock);
  ++m_starts;
  return 0;
}

// Only the call that brings the start count to 0 tears down: after two Init calls the first Fini
// just returns 0.
int PargossLibrary::Fini() {
  std::vector<std::shared_ptr<STREAM>> streams;
  std::vector<std::shared_ptr<LOGIN>> logins;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_starts == 0) {
      SetLastError(PARGOSS_ERR_NOT_INIT);
      return -1;
    }
    if (--m_starts > 0) return 0;
    for (auto& [handle, stream] : m_streams) streams.push_back(stream);
    for (auto& [handle, login] : m_logins) logins.push_back(login);
    m_streams.clear();
    m_logins.clear();
  }
  // This must run without m_lock: EndStream joins the reader, and a callback running there may
  // itself be waiting for that lock.
  for (auto& stream : streams) EndStream(stream);
  for (auto& login : logins) close(login->fd);
  return 0;
}

int PargossLibrary::Login(const PARGOSS_LOGIN_INFO& request) {
  {
    // The lock is held just for this check, so a slow connect does not block the other handles.
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_starts == 0) {
      SetLastError(PARGOSS_ERR_NOT_INIT);
      return -1;
    }
  }
  auto login = std::make_shared<LOGIN>();
  login->address = FieldText(request.address, sizeof request.address);
  login->port = request.port;
  login->fd = Connect(login->address, login->port);
  if (login->fd < 0) {
    SetLastError(PARGOSS_ERR_CONNECT);
    return -1;
  }
  const std::string body =
      FixedField(request.user, sizeof request.user) + FixedField(request.password, sizeof request.password);
  if (Exchange(login->fd, PGW_LOGIN, body, nullptr) != 0) {
    // A refusal by the gateway is reported as one login error in place of its own status; a
    // transport error stays visible.
    if (LastError() != PARGOSS_ERR_TRANSPORT) SetLastError(PARGOSS_ERR_LOGIN);
    close(login->fd);
    return -1;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  // Logins and streams draw from the same counter, so a login and a stream never share a number.
  // The first handle is 0, so callers must test for below 0, not for 0.
  const int handle = m_nextHandle++;
  m_logins[handle] = login;
  return handle;
}

// The returned pointer keeps the LOGIN object and its call mutex alive even if the entry is erased
// meanwhile.
std::shared_ptr<PargossLibrary::LOGIN> PargossLibrary::FindLogin(int login) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_logins.find(login);
  if (it == m_logins.end()) return nullptr;
  return it->second;
}

// The login and its streams leave the maps in one hold of the lock, so no other call can find them
// while they are being ended.
int PargossLibrary::Logout(int login) {
  std::shared_ptr<LOGIN> found;
  std::vector<std::shared_ptr<STREAM>> streams;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_logins.find(login);
    if (it == m_logins.end()) {
      SetLastError(PARGOSS_ERR_BAD_HANDLE);
      return -1;
    }
    found = it->second;
    m_logins.erase(it);
    for (auto s = m_streams.begin(); s != m_streams.end();) {
      if (s->second->login == login) {
        streams.push_back(s->second);
        s = m_streams.erase(s);
      } else {
        ++s;
      }
    }
  }
  for (auto& stream : streams) EndStream(stream);
  {
    // Waits for a Call already running on this connection. The result of the exchange is ignored:
    // the login ends here even if the gateway does not answer.
    std::lock_guard<std::mutex> call(found->call);
    Exchange(found->fd, PGW_LOGOUT, std::string(), nullptr);
  }
  close(found->fd);
  return 0;
}

int PargossLibrary::Call(int login, uint32_t kind, const std::string& body, std::string* answer) {
  auto found = FindLogin(login);
  if (found == nullptr) {
    SetLastError(PARGOSS_ERR_BAD_HANDLE);
    return -1;
  }
  // Held over both the request and its answer, so that two threads cannot take each other's
  // answers from the shared connection.
  std::lock_guard<std::mutex> call(found->call);
  return Exchange(found->fd, kind, body, answer);
}

// Works on a fresh socket and so does not wait for the login's call mutex. The caller owns the
// returned socket and must close it.
int PargossLibrary::OpenChannel(int login, uint32_t kind, const std::string& body) {
  auto found = FindLogin(login);
  if (found == nullptr) {
    SetLastError(PARGOSS_ERR_BAD_HANDLE);
    return -1;
  }
  const int fd = Connect(found->address, found->port);
  if (fd < 0) {
    SetLastError(PARGOSS_ERR_CONNECT);
    return -1;
  }
  if (Exchange(fd, kind, body, nullptr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int PargossLibrary::StartStream(int login, const PARGOSS_STREAM_INFO& request) {
  auto found = FindLogin(login);
  if (found == nullptr) {
    SetLastError(PARGOSS_ERR_BAD_HANDLE);
    return -1;
  }
  if (request.callback == nullptr) {
    SetLastError(PARGOSS_ERR_BAD_ARGUMENT);
    return -1;
  }
  auto stream = std::make_shared<STREAM>();
  stream->login = login;
  stream->fd = Connect(found->address, found->port);
  if (stream->fd < 0) {
    SetLastError(PARGOSS_ERR_CONNECT);
    return -1;
  }
  std::string body = FixedField(request.cameraIndexCode, sizeof request.cameraIndexCode);
  PutInt(body, request.transport);
  PutInt(body, request.subStream);
  if (Exchange(stream->fd, PGW_STREAM, body, nullptr) != 0) {
    close(stream->fd);
    return -1;
  }
  // The thread holds its own reference, so the STREAM outlives its map entry until the reader
  // returns. From here on the socket that carried the request carries the data frames.
  stream->reader = std::thread(ReadStream, stream, request.callback, request.user);
  std::lock_guard<std::mutex> hold(m_lock);
  const int handle = m_nextHandle++;
  m_streams[handle] = stream;
  return handle;
}

int PargossLibrary::StopStream(int login, int stream) {
  std::shared_ptr<STREAM> found;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_streams.find(stream);
    if (it == m_streams.end() || it->second->login != login) {
      SetLastError(PARGOSS_ERR_BAD_HANDLE);
      return -1;
    }
    found = it->second;
    // Whoever erases the entry is the one who ends the stream, so it is joined and closed once.
    m_streams.erase(it);
  }
  EndStream(found);
  return 0;
}

// The order matters. The flag goes first so that the reader does not report a lost stream, the
// shutdown then wakes it from its wait, and the close comes after the join so that the reader
// never uses a closed or reused descriptor.
void PargossLibrary::EndStream(const std::shared_ptr<STREAM>& stream) {
  stream->stopping = true;
  shutdown(stream->fd, SHUT_RDWR);
  if (stream->reader.joinable()) {
    // A callback that stops its own stream cannot wait for itself.
    if (stream->reader.get_id() == std::this_thread::get_id()) {
      stream->reader.detach();
    } else {
      stream->reader.join();
    }
  }
  close(stream->fd);
}

void PargossLibrary::ReadStream(std::shared_ptr<STREAM> stream, PARGOSS_StreamCallBack callback, int user) {
  uint32_t kind = 0;
  std::string body;
  while (!stream->stopping) {
    // A live stream that stays quiet this long is gone.
    constexpr int kQuietMs = 10000;
    if (!RecvFrame(stream->fd, kind, body, kQuietMs)) break;
    // Other frames are skipped, but they still restart the quiet time.
    if (kind != PGW_DATA || body.size() < 4) continue;
    // The first int goes to the callback as its own argument and the rest as data: a body of 100
    // bytes gives 96. The pointer is good only during the callback, as the next frame reuses the
    // body.
    callback(GetInt(body, 0), body.data() + 4, static_cast<int32_t>(body.size() - 4), user);
  }
  // Reached without a stop after a timeout or a broken connection. The entry stays in the map, so
  // the stream must still be stopped to join the thread and close the socket.
  if (!stream->stopping) {
    static const char kLost[] = "stream lost";
    callback(100, kLost, static_cast<int32_t>(sizeof kLost - 1), user);
  }
}
