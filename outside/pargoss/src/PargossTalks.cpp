/*
 * Runs two-way talks with devices, each over a socket opened through the login but separate from
 * its request connection. Start opens the channel and starts a reader thread that passes incoming
 * data to the callback, while Send writes frames to the same socket from the caller's thread. Stop
 * takes the talk out of the map, wakes the reader, waits for it and closes the socket. The map has
 * its own lock, which is not held while sending or joining.
 */
#include "PargossTalks.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "PargossLibrary.h"
#include "pargoss/PargossWire.h"

using namespace pargoss_wire;

namespace {

constexpr int kSendMs = 5000;
// A talk whose device stays quiet is still a talk: the reader only wakes to
// see a stop.
constexpr int kReadSliceMs = 200;
// Counts from the moment data is ready, first for the frame's header and then afresh for its body.
constexpr int kFrameMs = 5000;

}  // namespace

PargossTalks& PargossTalks::Instance() {
  static PargossTalks talks;
  return talks;
}

int PargossTalks::Start(int login, const PARGOSS_TALK_INFO& request) {
  if (request.callback == nullptr) {
    PargossLibrary::SetLastError(PARGOSS_ERR_BAD_ARGUMENT);
    return -1;
  }
  // The device code takes its full field width, filled up with zeros.
  std::string body(sizeof request.deviceIndexCode, '\0');
  std::memcpy(body.data(), request.deviceIndexCode, strnlen(request.deviceIndexCode, sizeof request.deviceIndexCode));
  const int fd = PargossLibrary::Instance().OpenChannel(login, PGW_TALK, body);
  if (fd < 0) return -1;
  auto talk = std::make_shared<TALK>();
  talk->login = login;
  talk->fd = fd;
  talk->reader = std::thread(Read, talk, request.callback, request.user);
  std::lock_guard<std::mutex> hold(m_lock);
  // Talk handles have a counter of their own, so a talk may carry the same number as a login or a
  // stream.
  const int handle = m_next++;
  m_talks[handle] = talk;
  return handle;
}

int PargossTalks::Send(int login, const PARGOSS_TALK_DATA& data) {
  std::shared_ptr<TALK> talk;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_talks.find(data.talk);
    // A talk of another login is treated like an unknown handle. The copied pointer keeps the talk
    // object alive after the lock is released.
    if (it != m_talks.end() && it->second->login == login) talk = it->second;
  }
  if (talk == nullptr) {
    PargossLibrary::SetLastError(PARGOSS_ERR_BAD_HANDLE);
    return -1;
  }
  // The upper limit is the one RecvFrame sets for a body; a longer block must be split by the
  // caller.
  if (data.data == nullptr || data.length <= 0 || static_cast<uint32_t>(data.length) > kMaxBody) {
    PargossLibrary::SetLastError(PARGOSS_ERR_BAD_ARGUMENT);
    return -1;
  }
  // A frame may need several writes, so without this lock two senders could mix their bytes.
  std::lock_guard<std::mutex> sending(talk->send);
  if (!SendFrame(talk->fd, PGW_TALK_DATA, std::string(static_cast<const char*>(data.data), static_cast<size_t>(data.length)),
                 kSendMs)) {
    PargossLibrary::SetLastError(PARGOSS_ERR_TRANSPORT);
    return -1;
  }
  return 0;
}

int PargossTalks::Stop(int login, int handle) {
  std::shared_ptr<TALK> talk;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_talks.find(handle);
    if (it == m_talks.end() || it->second->login != login) {
      PargossLibrary::SetLastError(PARGOSS_ERR_BAD_HANDLE);
      return -1;
    }
    talk = it->second;
    // Only the call that erases the entry goes on to join and close, so neither happens twice.
    m_talks.erase(it);
  }
  talk->stopping = true;
  shutdown(talk->fd, SHUT_RDWR);
  // A callback that stops its own talk cannot wait for itself.
  if (talk->reader.get_id() == std::this_thread::get_id()) {
    talk->reader.detach();
  } else {
    talk->reader.join();
  }
  close(talk->fd);
  return 0;
}

void PargossTalks::Read(std::shared_ptr<TALK> talk, PARGOSS_TalkDataCallBack callback, void* user) {
  uint32_t kind = 0;
  std::string body;
  while (!talk->stopping) {
    pollfd ready{talk->fd, POLLIN, 0};
    const int n = poll(&ready, 1, kReadSliceMs);
    if (n < 0) break;
    // Silence is no error here: the loop looks at the stop flag again and goes on waiting.
    if (n == 0) continue;
    // The stop's shutdown ends a read at once.
    if (!RecvFrame(talk->fd, kind, body, kFrameMs)) break;
    if (kind != PGW_DATA || body.size() < 4) continue;
    callback(GetInt(body, 0), body.data() + 4, static_cast<int32_t>(body.size() - 4), user);
  }
}
