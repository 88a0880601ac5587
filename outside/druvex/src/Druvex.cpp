// Logins are kept in a table under one lock; each login's requests are
// serialised on its own connection so a pushing thread and a steering
// thread never interleave their frames.
#include "druvex/Druvex.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "druvex/DruvexWire.h"

namespace {

// Held through shared_ptr, so a call that has looked a login up keeps the object and its mutex
// alive after the table drops it.
struct Login {
  int fd = -1;
  // Held from the sending of a request until its answer is read. An answer carries no request
  // number, so order alone ties the two together.
  std::mutex wire;
};

// Guards the start flag, the wait, both tables and both counters. It is not held while waiting for
// a decoder, so a slow one does not hold up calls on other logins.
std::mutex g_lock;
bool g_started = false;
// Milliseconds. A login reads it once for its own socket, so a change reaches later logins only.
uint32_t g_waitMs = 5000;
// Counts on across DRUVEX_Cleanup, as g_nextPush does, so a number kept from before is unknown
// afterwards instead of naming a new login.
int32_t g_nextLogin = 0;
std::map<int32_t, std::shared_ptr<Login>> g_logins;
// A passive handle names its login and its decoder-side handle.
std::map<int32_t, std::pair<int32_t, int32_t>> g_pushes;
int32_t g_nextPush = 1;
thread_local uint32_t t_error = DRUVEX_NOERROR;

// Returns 0 so that one expression can set the error and form the result: as it stands for a
// failed call, "- 1" for a failed id or handle, "!= 0" for false.
int Fail(uint32_t error) {
  t_error = error;
  return 0;
}

// Takes g_lock itself, so the caller must not hold it. Null means not started or unknown; the
// thread's error is left for the caller to set.
std::shared_ptr<Login> FindLogin(int32_t login) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_started) return nullptr;
  auto it = g_logins.find(login);
  return it == g_logins.end() ? nullptr : it->second;
}

// One request and its answer; false with the thread's error set.
bool Call(Login& login, uint32_t kind, const std::string& body, int32_t& value) {
  std::lock_guard<std::mutex> guard(login.wire);
  uint32_t status = 0;
  if (!druvex_wire::SendRequest(login.fd, kind, body)) return Fail(DRUVEX_NETWORK_SEND_ERROR) != 0;
  if (!druvex_wire::ReadAnswer(login.fd, status, value)) return Fail(DRUVEX_NETWORK_RECV_ERROR) != 0;
  // A refusal by the decoder passes its own status on as the thread's error.
  if (status != 0) return Fail(status) != 0;
  t_error = DRUVEX_NOERROR;
  return true;
}

// Accepts a dotted IPv4 address only; names are not looked up. Answers -1 on failure and leaves
// the error to the caller.
int ConnectTo(const char* address, uint16_t port, uint32_t waitMs) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  if (address == nullptr || inet_pton(AF_INET, address, &peer.sin_addr) != 1) return -1;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Splits the wait into seconds and microseconds: 5500 ms becomes 5 s and 500000 us. The options
  // are set before connect because the send time-out bounds the connect too.
  timeval tv{static_cast<time_t>(waitMs / 1000), static_cast<suseconds_t>((waitMs % 1000) * 1000)};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A fixed-width, zero-filled text field. At most size - 1 bytes are copied, so a zero always ends
// it: a 70-character name in a 64-byte field keeps its first 63. Null gives all zeros.
std::string Field(const char* text, size_t size) {
  std::string out(size, '\0');
  if (text != nullptr) std::memcpy(out.data(), text, std::min(size - 1, std::strlen(text)));
  return out;
}

// The login and decoder-side handle of a passive handle.
bool FindPush(int32_t handle, std::shared_ptr<Login>& login, int32_t& remote) {
  int32_t loginId = -1;
  {
    // The inner block releases g_lock before FindLogin takes it again; the mutex is not recursive.
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_pushes.find(handle);
    if (it == g_pushes.end()) return Fail(DRUVEX_PARAMETER_ERROR) != 0;
    loginId = it->second.first;
    remote = it->second.second;
  }
  login = FindLogin(loginId);
  // DRUVEX_Logout leaves the push table alone, so a handle whose login is gone is turned down
  // here.
  return login != nullptr || Fail(DRUVEX_PARAMETER_ERROR) != 0;
}

}  // namespace

extern "C" {

int DRUVEX_Init(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  // A flag and not a count: after several calls, a single DRUVEX_Cleanup still ends the library's
  // use.
  g_started = true;
  return 1;
}

int DRUVEX_Cleanup(void) {
  std::lock_guard<std::mutex> guard(g_lock);
  // The connections are closed without a LOGOUT request, so this does not wait for any decoder.
  for (auto& [id, login] : g_logins) close(login->fd);
  g_logins.clear();
  g_pushes.clear();
  g_started = false;
  return 1;
}

int DRUVEX_SetConnectTime(uint32_t waitMs, uint32_t) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Zero selects the default, since a zero socket time-out would mean waiting without limit.
  g_waitMs = waitMs == 0 ? 5000 : waitMs;
  return 1;
}

int DRUVEX_SetLogToFile(int32_t, const char*, int) { return 1; }

int32_t DRUVEX_LoginEx(const char* address, uint16_t port, const char* user, const char* password,
                       DRUVEX_DEVICEINFO* info) {
  uint32_t waitMs = 0;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_started) return Fail(DRUVEX_NOT_INIT) - 1;
    // Copied out so that the connect and the login request run without the table lock.
    waitMs = g_waitMs;
  }
  auto login = std::make_shared<Login>();
  login->fd = ConnectTo(address, port, waitMs);
  if (login->fd < 0) return Fail(DRUVEX_NETWORK_FAIL_CONNECT) - 1;
  int32_t value = 0;
  // The login enters the table only once the decoder has accepted it, so on refusal the socket is
  // all there is to undo.
  if (!Call(*login, druvex_wire::LOGIN, Field(user, 64) + Field(password, 64), value)) {
    close(login->fd);
    return -1;
  }
  if (info != nullptr) std::memset(info, 0, sizeof *info);
  std::lock_guard<std::mutex> guard(g_lock);
  const int32_t id = g_nextLogin++;
  g_logins[id] = login;
  return id;
}

int DRUVEX_Logout(int32_t login) {
  std::shared_ptr<Login> found = FindLogin(login);
  if (found == nullptr) return Fail(DRUVEX_PARAMETER_ERROR);
  int32_t value = 0;
  // The outcome is not looked at: the login is removed and its socket closed even when the decoder
  // no longer answers.
  Call(*found, druvex_wire::LOGOUT, {}, value);
  std::lock_guard<std::mutex> guard(g_lock);
  g_logins.erase(login);
  close(found->fd);
  return 1;
}

int32_t DRUVEX_WallStartPushDecode(int32_t login, int32_t channel, const DRUVEX_PASSIVEMODE* mode) {
  std::shared_ptr<Login> found = FindLogin(login);
  if (found == nullptr || mode == nullptr) return Fail(DRUVEX_PARAMETER_ERROR) - 1;
  std::string body;
  druvex_wire::PutInt(body, channel);
  body.append(reinterpret_cast<const char*>(mode->bytes), sizeof mode->bytes);
  int32_t remote = 0;
  if (!Call(*found, druvex_wire::START_PUSH, body, remote)) return -1;
  std::lock_guard<std::mutex> guard(g_lock);
  // The caller gets a number of this library and not the decoder's, because two decoders may hand
  // out the same one.
  const int32_t handle = g_nextPush++;
  g_pushes[handle] = {login, remote};
  return handle;
}

int DRUVEX_WallSendData(int32_t handle, const uint8_t* data, uint32_t length) {
  std::shared_ptr<Login> login;
  int32_t remote = 0;
  // A zero length passes and sends the handle alone. The four handle bytes count towards the body,
  // so 1000 data bytes make a body of 1004.
  if (data == nullptr || !FindPush(handle, login, remote)) return Fail(DRUVEX_PARAMETER_ERROR);
  std::string body;
  druvex_wire::PutInt(body, remote);
  body.append(reinterpret_cast<const char*>(data), length);
  int32_t value = 0;
  return Call(*login, druvex_wire::SEND_DATA, body, value) ? 1 : 0;
}

// Addressed by login and channel, not by a passive handle, so it does not consult the push table.
int DRUVEX_WallPushDecodeControl(int32_t login, int32_t channel, const DRUVEX_PUSHCONTROL* control) {
  std::shared_ptr<Login> found = FindLogin(login);
  if (found == nullptr || control == nullptr) return Fail(DRUVEX_PARAMETER_ERROR);
  std::string body;
  druvex_wire::PutInt(body, channel);
  body.append(reinterpret_cast<const char*>(control), sizeof *control);
  int32_t value = 0;
  return Call(*found, druvex_wire::CONTROL, body, value) ? 1 : 0;
}

int32_t DRUVEX_WallGetPushDecodeStatus(int32_t handle) {
  std::shared_ptr<Login> login;
  int32_t remote = 0;
  if (!FindPush(handle, login, remote)) return -1;
  std::string body;
  druvex_wire::PutInt(body, remote);
  int32_t status = 0;
  return Call(*login, druvex_wire::PUSH_STATUS, body, status) ? status : -1;
}

int DRUVEX_WallStopPushDecode(int32_t handle) {
  std::shared_ptr<Login> login;
  int32_t remote = 0;
  if (!FindPush(handle, login, remote)) return 0;
  std::string body;
  druvex_wire::PutInt(body, remote);
  int32_t value = 0;
  // The handle is forgotten whatever the decoder answers. A second stop therefore fails with
  // DRUVEX_PARAMETER_ERROR, while this one still reports the decoder's result.
  const bool done = Call(*login, druvex_wire::STOP_PUSH, body, value);
  std::lock_guard<std::mutex> guard(g_lock);
  g_pushes.erase(handle);
  return done ? 1 : 0;
}

uint32_t DRUVEX_GetLastError(void) { return t_error; }

}  // extern "C"
